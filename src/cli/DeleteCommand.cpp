/*
 * Runs the headless delete. It parses the rule options and the delete options, takes the
 * data-folder lock, scans the library, and then has the engine delete the eligible items from
 * iCloud. Confirmation depends on the engine's Google Photos warning: without
 * --include-google-only that case ends the run before anything is deleted, and otherwise a
 * terminal prompt is shown unless --yes is given. The deletion outcome is mapped to the exit
 * statuses of Commands.h.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/InterruptHandler.h"
#include "cli/RuleOptions.h"
#include "cli/ScanRunner.h"
#include "engine/DeletionPrompts.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "platform/RunLock.h"

#include <QCoro/QCoroTask>
#include <QTextStream>

namespace {

// Asks on the terminal; anything but yes is no.
bool confirmed(const QString &title, const QString &message, const QString &action) {
    Console::out(title + QLatin1Char('\n') + message + QStringLiteral("\n") + action +
                 QStringLiteral("? [y/N] "));
    QTextStream in(stdin);
    // An empty line, end of input, or any answer other than y or yes (after trimming and lowering
    // the case) counts as a refusal.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

// Without --include-google-only, items whose only copy is in Google Photos stop the run.
int refuseGoogleOnly(qint64 googleOnly) {
    // Used both before the prompt and when the engine itself stops the deletion for Google-only
    // items, so both cases give the same message and status 1.
    Console::error(
        DeletionPrompts::googleOnlyTitle(googleOnly) +
        QStringLiteral("; nothing deleted. Run again with --include-google-only to delete them too."));
    return ExitFailure;
}

} // namespace

QCoro::Task<int> runDeleteCommand(QStringList arguments) {
    QCommandLineParser parser;
    RuleOptions::add(parser);
    parser.addOptions({
        {QStringLiteral("yes"), QStringLiteral("Do not ask for confirmation.")},
        {QStringLiteral("include-google-only"),
         QStringLiteral("Also delete items whose only copy is in Google Photos.")},
        {QStringLiteral("check"),
         QStringLiteral("How each copy is proven before deletion: content (read back and compared with its "
                        "recorded SHA-256; the default) or size (quick)."),
         QStringLiteral("content|size")},
    });
    if (!parseArguments(parser, arguments))
        co_return ExitUsage;
    if (parser.isSet(QStringLiteral("check"))) {
        const QString check = parser.value(QStringLiteral("check"));
        if (check != QLatin1String("content") && check != QLatin1String("size")) {
            Console::error(QStringLiteral("--check must be content or size, not \"%1\"").arg(check));
            co_return ExitUsage;
        }
        // The override is set only for a valid value; without --check the stored preference
        // stands.
        Config::setOverride(PreferenceKeys::deletionCheck, check);
    }
    // The lock is held until the coroutine returns, which covers the scan and the deletion. If it
    // cannot be taken, nothing is scanned.
    const std::unique_ptr<RunLock> lock = lockDataFolder();
    if (!lock)
        co_return ExitFailure;
    const ScannedSession scanned = co_await openAndScan(parser);
    if (scanned.exitStatus != ExitOk)
        co_return scanned.exitStatus;
    OrvaneViewModel &engine = *scanned.session->engine;

    // A headless run stands in for the export's own verification: every candidate is
    // still checked against the records and the files on the drive before deletion.
    engine.setExportVerified(true);
    engine.requestDelete();
    const bool assumeYes = parser.isSet(QStringLiteral("yes"));
    const bool includeGoogleOnly = parser.isSet(QStringLiteral("include-google-only"));
    bool fromGoogleWarning = false;
    if (engine.showGooglePhotosDeleteWarning()) {
        const qint64 googleOnly = engine.googleOnlyCount();
        const qint64 hasSSD = engine.hasSSDCount();
        if (!includeGoogleOnly)
            co_return refuseGoogleOnly(googleOnly);
        if (!assumeYes && !confirmed(DeletionPrompts::googleOnlyTitle(googleOnly),
                                     DeletionPrompts::googleOnlyMessage(googleOnly, hasSSD),
                                     QStringLiteral("Delete all %1 items").arg(googleOnly + hasSSD))) {
            co_return ExitFailure;
        }
        // Tells startDeletion that the Google-only warning was accepted.
        fromGoogleWarning = true;
    } else {
        if (!assumeYes &&
            !confirmed(DeletionPrompts::confirmTitle(engine.hasSSDCount()), DeletionPrompts::confirmMessage(),
                       QStringLiteral("Delete from iCloud"))) {
            co_return ExitFailure;
        }
    }

    // Ctrl-C stops the reading back of the copies; batches already started all run.
    InterruptHandler interrupt([&engine] { engine.cancel(); });
    const DeletionOutcome outcome = co_await engine.startDeletion(fromGoogleWarning);
    // This is checked before `stopped`, so a stop for Google-only items reports the refusal with
    // status 1 rather than 130.
    if (outcome.stoppedForGoogleOnly)
        co_return refuseGoogleOnly(engine.googleOnlyCount());
    if (outcome.stopped)
        co_return ExitStopped;
    if (outcome.complete())
        co_return ExitOk;
    // A partial result reports the deleted, unverified and failed-batch counts on one line and
    // exits with status 1.
    Console::error(QStringLiteral("deleted %1; not verified %2; failed batches %3")
                       .arg(outcome.deleted)
                       .arg(outcome.notVerified)
                       .arg(outcome.failedBatches));
    co_return ExitFailure;
}
