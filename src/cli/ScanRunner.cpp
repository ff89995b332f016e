#include "cli/ScanRunner.h"

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/RuleOptions.h"
#include "engine/OrvaneViewModel.h"

#include <QCoro/QCoroSignal>

QCoro::Task<Status> scanThroughEngine(OrvaneViewModel &engine) {
    engine.startScan();
    if (engine.phase() != AppPhase::Ready)
        co_await qCoro(&engine, &OrvaneViewModel::scanFinished);
    const Authorization &authorization = engine.authorization();
    if (!authorization.granted()) {
        co_return Error(authorization.reason.isEmpty() ? QStringLiteral("Photos access denied")
                                                       : authorization.reason);
    }
    co_return Status{};
}

QCoro::Task<ScannedSession> openAndScan(const QCommandLineParser &parser) {
    ScannedSession result;
    const Result<RuleOptions::Rules> rules = RuleOptions::read(parser);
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
    OrvaneViewModel &engine = *result.session->engine;
    RuleOptions::apply(*rules, engine);
    if (const Status scanned = co_await scanThroughEngine(engine); !scanned) {
        Console::error(scanned.error.message);
        result.exitStatus = ExitFailure;
    }
    co_return result;
}
