/*
 * Runs the verify command. It takes the data-folder lock, opens a session, picks the archive
 * folder and awaits the engine's archive check, optionally repairing damage. Ctrl-C cancels the
 * engine through the interrupt handler. A stopped check ends with ExitStopped, a fully proven
 * archive with ExitOk, and anything else with ExitFailure.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/InterruptHandler.h"
#include "cli/NoLibrary.h"
#include "cli/ProgressLine.h"
#include "cli/ScanRunner.h"
#include "platform/RunLock.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>

namespace {

// The folder to check: the one given, else the folder of the last export, else the destination.
QString archiveFolder(const QCommandLineParser &parser, const OrvaneViewModel &engine) {
    if (parser.isSet(QStringLiteral("to")))
        return QDir::cleanPath(QFileInfo(parser.value(QStringLiteral("to"))).absoluteFilePath());
    const QUrl remembered =
        engine.exportedDestinationURL().isEmpty() ? engine.destinationURL() : engine.exportedDestinationURL();
    return remembered.toLocalFile();
}

// Reading back needs no library; a repair exports from it, so it must be found.
Result<std::unique_ptr<CliSession>> openVerifySession(const QCommandLineParser &parser, bool repair,
                                                      NoLibrary &none) {
    Result<std::unique_ptr<CliSession>> opened = openSession(parser);
    // Falls back to a session without a library only when opening failed, no repair was asked and
    // no --library was given; otherwise the opening result, error included, is returned as it is.
    if (opened || repair || parser.isSet(QStringLiteral("library")))
        return opened;
    auto session = std::make_unique<CliSession>();
    // The engine keeps a pointer to `none`, which is declared before `opened` in the caller and so
    // outlives the session.
    session->engine = std::make_unique<OrvaneViewModel>(EngineServices{.library = &none});
    QObject::connect(session->engine.get(), &OrvaneViewModel::logLineAppended, &Console::logLine);
    return session;
}

} // namespace

QCoro::Task<int> runVerifyCommand(QStringList arguments) {
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("library"), QStringLiteral("The Photos library the archive was made from."),
         QStringLiteral("PATH")},
        {QStringLiteral("to"), QStringLiteral("The archive folder (default: where the last export went)."),
         QStringLiteral("DIR")},
        {QStringLiteral("repair"),
         QStringLiteral("Move damaged copies aside, export their assets again and prove them.")},
    });
    if (!parseArguments(parser, arguments))
        co_return ExitUsage;
    const bool repair = parser.isSet(QStringLiteral("repair"));
    // The lock is held until the command returns, across the check and any repair.
    const std::unique_ptr<RunLock> lock = lockDataFolder();
    if (!lock)
        co_return ExitFailure;
    NoLibrary none;
    Result<std::unique_ptr<CliSession>> opened = openVerifySession(parser, repair, none);
    if (!opened) {
        Console::error(opened.error().message);
        co_return ExitFailure;
    }
    CliSession &session = **opened;
    OrvaneViewModel &engine = *session.engine;
    const QString folder = archiveFolder(parser, engine);
    if (folder.isEmpty()) {
        Console::error(QStringLiteral("no archive folder is known yet; name one with --to DIR"));
        co_return ExitUsage;
    }
    session.progress = ProgressLine::onTerminal(engine);

    // The handler lives until the check returns, so an interrupt during the check cancels the
    // engine, which then reports stopped.
    InterruptHandler interrupt([&engine] { engine.cancel(); });
    const ArchiveCheckResult result = co_await engine.checkArchive(folder, repair);
    if (result.stopped)
        co_return ExitStopped;
    co_return result.allProven() ? ExitOk : ExitFailure;
}
