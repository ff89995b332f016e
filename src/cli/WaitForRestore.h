#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

// Waits until an online service has looked up its stored session (isRestoring false).
template <typename Service> QCoro::Task<> untilRestored(Service &service) {
    while (service.isRestoring())
        co_await qCoro(&service, &Service::isRestoringChanged);
}
