/*
 * Runs the headless export to a folder or to Google Photos. It checks that exactly one destination
 * is named and that a folder path is usable, takes the data-folder lock and scans. It then creates
 * the folder outside the library and points the engine at it before starting the export. Ctrl-C
 * cancels through the engine. With --json the counters are printed whether the run finished,
 * stopped or failed, and the exit status follows the outcome, with a one-line shortfall when not
 * everything was archived.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExportShortfall.h"
#include "cli/InterruptHandler.h"
#include "cli/JsonOutput.h"
#include "cli/RuleOptions.h"
#include "cli/ScanRunner.h"
#include "platform/PathNesting.h"
#include "platform/RunLock.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>

namespace {

QJsonObject exportResult(const OrvaneViewModel &engine, const ExportOutcome &outcome) {
    // The history entry is included only when the export finished and the engine has a run; the
    // first entry of historyRuns is taken as the new one.
    const bool finished = outcome.finished && !engine.historyRuns().isEmpty();
    return {
        {QStringLiteral("exported"), engine.exportedCount()},
        {QStringLiteral("skipped"), engine.skippedCount()},
        {QStringLiteral("errors"), engine.errorCount()},
        {QStringLiteral("notArchived"), outcome.notArchived},
        {QStringLiteral("uploadFailures"), outcome.uploadFailures},
        {QStringLiteral("downloadedFromCloud"), engine.downloadedFromCloud()},
        {QStringLiteral("downloadFailures"), engine.downloadFailures()},
        {QStringLiteral("exportedBytes"), engine.actualExportedBytes},
        {QStringLiteral("uploaded"), engine.uploadedCount()},
        {QStringLiteral("alreadyInGooglePhotos"), engine.googleSkippedCount()},
        {QStringLiteral("verified"), engine.exportVerified()},
        {QStringLiteral("history"),
         finished ? QJsonValue(JsonOutput::archiveRun(engine.historyRuns().constFirst())) : QJsonValue::Null},
    };
}

// Why --to cannot name the folder, if it cannot.
std::optional<QString> destinationRefusal(const QString &to) {
    // A path made only of spaces is refused here; a fully empty --to is already caught by
    // parseArguments.
    if (to.trimmed().isEmpty())
        return QStringLiteral("--to needs a folder");
    // Bytes that are not UTF-8 arrive as replacement characters; a folder made from
    // them would carry another name than the one asked for.
    if (to.contains(QChar::ReplacementCharacter))
        return QStringLiteral("--to: the path is not valid UTF-8; choose a folder whose name is");
    return std::nullopt;
}

} // namespace

QCoro::Task<int> runExportCommand(QStringList arguments) {
    QCommandLineParser parser;
    RuleOptions::add(parser);
    parser.addOptions({
        {QStringLiteral("to"), QStringLiteral("Folder to export into (created when missing)."),
         QStringLiteral("DIR")},
        {QStringLiteral("google"), QStringLiteral("Export to Google Photos instead of a folder.")},
        {QStringLiteral("json"), QStringLiteral("Print the counters and the new history entry as JSON.")},
    });
    if (!parseArguments(parser, arguments))
        co_return ExitUsage;
    const bool google = parser.isSet(QStringLiteral("google"));
    // Equal flags mean both or neither: "--google --to x" and no destination at all are both usage
    // errors.
    if (google == parser.isSet(QStringLiteral("to"))) {
        Console::error(QStringLiteral("export needs exactly one of --to DIR and --google"));
        co_return ExitUsage;
    }
    // Empty when --google is used; the value is read only in the folder case.
    const QString to = parser.value(QStringLiteral("to"));
    if (!google) {
        if (const std::optional<QString> refusal = destinationRefusal(to)) {
            Console::error(*refusal);
            co_return ExitUsage;
        }
    }
    const std::unique_ptr<RunLock> lock = lockDataFolder();
    if (!lock)
        co_return ExitFailure;
    const ScannedSession scanned = co_await openAndScan(parser);
    if (scanned.exitStatus != ExitOk)
        co_return scanned.exitStatus;
    OrvaneViewModel &engine = *scanned.session->engine;

    // Made only now, so that a refused library or rule leaves nothing behind.
    const QString folder = google ? QString() : QFileInfo(to).absoluteFilePath();
    // This check comes after the scan because it needs the session's resolved library path.
    if (!google && liesWithin(folder, scanned.session->libraryPath)) {
        Console::error(
            QStringLiteral("--to %1 lies inside the Photos library; choose a folder outside it").arg(folder));
        co_return ExitUsage;
    }
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!google && !QDir().mkpath(folder)) {
        Console::error(QStringLiteral("cannot create the folder %1").arg(folder));
        co_return ExitFailure;
    }
    if (google) {
        engine.setExportDestination(ExportDestination::GooglePhotos);
    } else {
        // The folder is this run's only: it does not become the window's remembered destination.
        engine.setDestinationURL(QUrl::fromLocalFile(folder));
        engine.destinationURLForDeinit = engine.destinationURL();
    }
    // When nothing can be exported the run exits with status 0; with --json it prints the engine's
    // counters next to a default ExportOutcome.
    if (!engine.canExport()) {
        Console::note(QStringLiteral("Nothing to export.\n"));
        if (parser.isSet(QStringLiteral("json")))
            JsonOutput::print(exportResult(engine, ExportOutcome{}));
        co_return ExitOk;
    }

    bool stopped = false;
    // A stop is also recorded here, so the exit status is 130 when either this flag or the outcome
    // says the run stopped.
    InterruptHandler interrupt([&engine, &stopped] {
        stopped = true;
        engine.cancel();
    });
    const ExportOutcome outcome = co_await engine.startExport();
    if (parser.isSet(QStringLiteral("json")))
        JsonOutput::print(exportResult(engine, outcome));
    if (stopped || outcome.stopped)
        co_return ExitStopped;
    // An unfinished run reports the engine's failure message when its status is Failed, and
    // otherwise the current progress label.
    if (!outcome.finished) {
        Console::error(engine.engineStatus().kind == EngineStatus::Failed ? engine.engineStatus().message
                                                                          : engine.progressLabel());
        co_return ExitFailure;
    }
    if (outcome.complete())
        co_return ExitOk;
    Console::error(exportShortfall(outcome, google));
    co_return ExitFailure;
}
