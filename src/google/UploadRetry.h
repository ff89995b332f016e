#pragma once

#include "platform/Error.h"
#include "platform/HttpExchange.h"

#include <QDateTime>

#include <chrono>
#include <optional>

// How the byte uploads wait and try again. A byte upload that failed for a passing
// reason (Google busy or failing: 429, 500, 502, 503, 504; the connection closed before
// any answer) is sent again as a new upload, after 1, 2, then 4 seconds, or after the
// wait the answer's Retry-After asks for.
struct UploadTuning {
    int retries = 3;
    std::chrono::milliseconds firstDelay = std::chrono::seconds(1);
    // A Retry-After asking for longer than this ends the retries instead.
    std::chrono::milliseconds longestDelay = std::chrono::seconds(64);
    std::chrono::milliseconds transferTimeout = std::chrono::seconds(60);

    // The wait before retry number `retry` (1 for the first) of an upload that got
    // `answer`; none when it is not to be tried again.
    std::optional<std::chrono::milliseconds> retryDelay(int retry, const Result<HttpResponse> &answer,
                                                        const QDateTime &now) const;
};
