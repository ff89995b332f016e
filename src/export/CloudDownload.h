#pragma once

#include "platform/PhotoLibrary.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// Code with which the library says an original cannot be fetched at this time.
constexpr int cloudUnavailableCode = 1005;
// Code with which the library says an original is nowhere it could be fetched from: no
// copy in iCloud, a referenced file not on this machine, an asset no longer there.
constexpr int originalNowhereCode = 404;

// Whether another attempt in this run could succeed. A time-out or a copy that broke off
// may; an original that is nowhere will not, and neither will one the library cannot
// fetch at this time (1005: the export run counts those apart and asks for a later try).
bool isRetryable(const Error &error);

struct DownloadOutcome {
    bool success = false;
    std::optional<Error> error;
};

struct DownloadTiming {
    std::chrono::milliseconds attemptLimit{std::chrono::seconds(120)};
    // The wait after failed attempt a is a × this.
    std::chrono::milliseconds retryStep{std::chrono::seconds(2)};
};

// Has the library fetch one asset's original, racing each attempt against the time
// limit; a failure that is not retryable ends the asset at once.
QCoro::Task<DownloadOutcome> downloadWithRetry(PhotoLibrary &library, PhotoAsset asset, int maxAttempts,
                                               DownloadTiming timing);
