/*
 * Has the photo library fetch one asset's original, retrying with a growing wait. attemptDownload
 * makes one video or image request; its callback and a timer both report to a PendingDownload,
 * which keeps whichever comes first. downloadWithRetry repeats attempts until one succeeds, one
 * fails in a way that is not retryable, or the attempts run out.
 */
#include "export/CloudDownload.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QObject>
#include <QTimer>

namespace {

// One attempt: the first of the library's final answer and the time limit wins, once.
class PendingDownload : public QObject {
    Q_OBJECT
public:
    std::optional<DownloadOutcome> outcome;

    // Later reports are ignored, whether a callback that comes after the time-out or a timer
    // firing after an answer.
    void finish(DownloadOutcome result) {
        if (outcome)
            return;
        outcome = std::move(result);
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

DownloadOutcome fromImageResult(const ImageResult &result) {
    if (result.cancelled)
        return {false, std::nullopt};
    if (result.error)
        return {false, result.error};
    return {result.hasData, std::nullopt};
}

QCoro::Task<DownloadOutcome> attemptDownload(PhotoLibrary &library, PhotoAsset asset,
                                             std::chrono::milliseconds limit) {
    PendingDownload pending;
    // The callback can arrive after the coroutine has returned and pending is gone; the QPointer
    // is null then, and the answer is dropped.
    QPointer<PendingDownload> guard(&pending);
    RequestId id = 0;
    if (asset.mediaType == MediaType::Video) {
        id = library.requestVideo(asset, VideoRequestOptions{}, [guard](const VideoResult &result) {
            if (guard)
                guard->finish(result.error ? DownloadOutcome{false, result.error}
                                           : DownloadOutcome{true, {}});
        });
    } else {
        id = library.requestImageData(asset, ImageRequestOptions{}, [guard](const ImageResult &result) {
            // Degraded (interim) images are passed over; only a final answer finishes the attempt.
            if (guard && !result.degraded)
                guard->finish(fromImageResult(result));
        });
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &pending, [&pending, &timedOut, limit] {
        // timedOut is set only when no answer came first, so only then is the request cancelled
        // afterwards.
        timedOut = !pending.outcome;
        pending.finish(
            {false, Error(QStringLiteral("The download did not finish within %1 seconds")
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()),
                          -1001, cloudErrorDomain)});
    });
    timer.start(limit);
    // The callback may already have finished the attempt, emitting finished before anything
    // listened; awaiting the signal then would never end.
    if (!pending.outcome)
        co_await qCoro(&pending, &PendingDownload::finished);
    timer.stop();
    if (timedOut)
        library.cancelRequest(id);
    co_return *pending.outcome;
}

} // namespace

bool isRetryable(const Error &error) {
    return error.code != cloudUnavailableCode && error.code != originalNowhereCode;
}

QCoro::Task<DownloadOutcome> downloadWithRetry(PhotoLibrary &library, PhotoAsset asset, int maxAttempts,
                                               DownloadTiming timing) {
    // Zero or fewer attempts return a failure with no error and make no request.
    if (maxAttempts < 1)
        co_return DownloadOutcome{};
    for (int attempt = 1;; ++attempt) {
        DownloadOutcome outcome = co_await attemptDownload(library, asset, timing.attemptLimit);
        if (outcome.success)
            co_return outcome;
        // A failure without an error (cancelled, or no data) counts as retryable.
        if (outcome.error && !isRetryable(*outcome.error))
            co_return outcome;
        if (attempt >= maxAttempts)
            co_return outcome;
        QTimer wait;
        wait.setSingleShot(true);
        wait.setTimerType(Qt::PreciseTimer);
        // The wait grows with each attempt: with a 2 s step, 2 s after the first failure and 4 s
        // after the second.
        wait.start(timing.retryStep * attempt);
        co_await wait;
    }
}

#include "CloudDownload.moc"
