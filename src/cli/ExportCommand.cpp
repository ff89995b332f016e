#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/InterruptHandler.h"
#include "cli/JsonOutput.h"
#include "cli/RuleOptions.h"
#include "cli/ScanRunner.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int ExitStopped = 130;

QJsonObject exportResult(const OrvaneViewModel &engine, bool finished) {
    return {
        {QStringLiteral("exported"), engine.exportedCount()},
        {QStringLiteral("skipped"), engine.skippedCount()},
        {QStringLiteral("errors"), engine.errorCount()},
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
    if (google == parser.isSet(QStringLiteral("to"))) {
        Console::error(QStringLiteral("export needs exactly one of --to DIR and --google"));
        co_return ExitUsage;
    }
    QString folder;
    if (!google) {
        folder = QFileInfo(parser.value(QStringLiteral("to"))).absoluteFilePath();
        if (!QDir().mkpath(folder)) {
            Console::error(QStringLiteral("cannot create the folder %1").arg(folder));
            co_return ExitFailure;
        }
    }
    const ScannedSession scanned = co_await openAndScan(parser);
    if (scanned.exitStatus != ExitOk)
        co_return scanned.exitStatus;
    OrvaneViewModel &engine = *scanned.session->engine;

    if (google) {
        engine.setExportDestination(ExportDestination::GooglePhotos);
    } else {
        // The folder is this run's only: it does not become the window's remembered destination.
        engine.setDestinationURL(QUrl::fromLocalFile(folder));
        engine.destinationURLForDeinit = engine.destinationURL();
    }
    if (!engine.canExport()) {
        Console::out(QStringLiteral("Nothing to export.\n"));
        if (parser.isSet(QStringLiteral("json")))
            JsonOutput::print(exportResult(engine, false));
        co_return ExitOk;
    }

    bool stopped = false;
    InterruptHandler interrupt([&engine, &stopped] {
        stopped = true;
        engine.cancel();
    });
    const qsizetype historyBefore = engine.historyRuns().size();
    engine.startExport();
    if (engine.phase() == AppPhase::Running)
        co_await qCoro(&engine, &OrvaneViewModel::exportFinished);

    const bool finished = engine.historyRuns().size() > historyBefore;
    if (parser.isSet(QStringLiteral("json")))
        JsonOutput::print(exportResult(engine, finished));
    if (stopped)
        co_return ExitStopped;
    if (!finished) {
        Console::error(engine.engineStatus().kind == EngineStatus::Failed ? engine.engineStatus().message
                                                                          : engine.progressLabel());
        co_return ExitFailure;
    }
    co_return engine.errorCount() > 0 ? ExitFailure : ExitOk;
}
