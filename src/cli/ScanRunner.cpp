#include "cli/ScanRunner.h"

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
