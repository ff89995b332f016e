/*
 * Holds the start shared by the scan, export and delete commands. Rule options are read, the
 * session is opened, protected album names are resolved, the engine is wired to log keyring
 * notices and show progress, the rules are applied, and the scan is awaited. Also takes the
 * data-folder lock that keeps such runs one at a time.
 */
#include "cli/ScanRunner.h"

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/KeyringNotice.h"
#include "cli/ProgressLine.h"
#include "cli/RuleOptions.h"
#include "engine/OrvaneViewModel.h"
#include "platform/AppPaths.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/RunLock.h"

#include <QCoro/QCoroSignal>

namespace {

QString deniedText(const Authorization &authorization) {
    // An authorization that gives no reason gets a generic message.
    return authorization.reason.isEmpty() ? QStringLiteral("Photos access denied") : authorization.reason;
}

// The albums the rule names, as identifiers; the exit status when they cannot be.
QCoro::Task<std::optional<int>> resolveAlbums(RuleOptions::Rules &rules, CliSession &session) {
    // With no album names there is nothing to resolve, and the caller carries on.
    if (rules.protectedAlbumNames.isEmpty())
        co_return std::nullopt;
    const Authorization access = co_await session.library->requestAuthorization(AccessLevel::ReadWrite);
    if (!access.granted()) {
        Console::error(deniedText(access));
        co_return ExitFailure;
    }
    const Result<QList<AssetCollection>> fetched = co_await session.library->fetchAlbums();
    if (!fetched) {
        Console::error(fetched.error().message);
        co_return ExitFailure;
    }
    QList<AlbumInfo> albums;
    for (const AssetCollection &album : *fetched)
        albums.append({album.localIdentifier, album.localizedTitle.value_or(QString())});
    const Result<QSet<QString>> identifiers =
        RuleOptions::albumIdentifiers(rules.protectedAlbumNames, albums);
    if (!identifiers) {
        Console::error(identifiers.error().message);
        // An unknown or ambiguous name comes from the user's input, so it ends as a usage error.
        co_return ExitUsage;
    }
    rules.protectedAlbums = *identifiers;
    co_return std::nullopt;
}

} // namespace

std::unique_ptr<RunLock> lockDataFolder() {
    Result<std::unique_ptr<RunLock>> lock = RunLock::take(AppPaths::dataDirectory());
    if (!lock) {
        Console::error(lock.error().message);
        return nullptr;
    }
    // Moves the lock out of the Result so the caller owns it.
    return std::move(lock.value());
}

QCoro::Task<Status> scanThroughEngine(OrvaneViewModel &engine) {
    engine.startScan();
    // Skips the wait when startScan has already left the phase at Ready.
    if (engine.phase() != AppPhase::Ready)
        co_await qCoro(&engine, &OrvaneViewModel::scanFinished);
    const Authorization &authorization = engine.authorization();
    if (!authorization.granted())
        co_return Error(deniedText(authorization));
    co_return Status{};
}

QCoro::Task<ScannedSession> openAndScan(const QCommandLineParser &parser) {
    ScannedSession result;
    Result<RuleOptions::Rules> rules = RuleOptions::read(parser);
    if (!rules) {
        Console::error(rules.error().message);
        result.exitStatus = ExitUsage;
        co_return result;
    }
    Result<std::unique_ptr<CliSession>> session = openSession(parser);
    if (!session) {
        Console::error(session.error().message);
        result.exitStatus = ExitFailure;
        co_return result;
    }
    result.session = std::move(session.value());
    // A refusal returns early, but the session that was opened is still handed back in the result.
    if (const std::optional<int> refused = co_await resolveAlbums(rules.value(), *result.session)) {
        result.exitStatus = *refused;
        co_return result;
    }
    OrvaneViewModel &engine = *result.session->engine;
    // Keyring notices go into the engine's log in orange rather than straight to standard error.
    forwardKeyringNotice(&engine,
                         [&engine](const QString &notice) { engine.appendLog(notice, LogColour::Orange); });
    // optionNames lists only the options given on the command line, so --json turns the progress
    // line off.
    if (!parser.optionNames().contains(QStringLiteral("json")))
        result.session->progress = ProgressLine::onTerminal(engine);
    // The rules are applied before scanning, so the scan already counts with them.
    RuleOptions::apply(*rules, engine);
    if (const Status scanned = co_await scanThroughEngine(engine); !scanned) {
        Console::error(scanned.error().message);
        result.exitStatus = ExitFailure;
    }
    co_return result;
}
