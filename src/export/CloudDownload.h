#pragma once

#include "platform/PhotoLibrary.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// Code with which the library says an original cannot be fetched at this time.
constexpr int cloudUnavailableCode = 1005;
inline const QString cloudErrorDomain = QStringLiteral("CloudPhotoLibraryErrorDomain");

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
// limit; code 1005 ends the asset at once.
QCoro::Task<DownloadOutcome> downloadWithRetry(PhotoLibrary &library, PhotoAsset asset, int maxAttempts,
                                               DownloadTiming timing);
