/*
 * Decides whether a failed byte upload is retried and after what wait: isPassing() picks the
 * retryable failures, retryAfter() reads the server's requested wait, and retryDelay() weighs that
 * against a doubling back-off.
 */
#include "google/UploadRetry.h"

#include <QNetworkReply>

namespace {

bool isPassing(const Result<HttpResponse> &answer) {
    if (!answer) {
        const Error &error = answer.error();
        // Of the failures that got no answer, only these two network errors count; every other one
        // ends the upload.
        return error.domain == httpNoAnswerDomain && (error.code == QNetworkReply::RemoteHostClosedError ||
                                                      error.code == QNetworkReply::ContentReSendError);
    }
    const int status = answer->status;
    return status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

// Retry-After holds seconds or an HTTP date.
std::optional<std::chrono::milliseconds> retryAfter(const HttpResponse &response, const QDateTime &now) {
    const QByteArray value = response.header("Retry-After").trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qint64 seconds = value.toLongLong(&isNumber);
    // Negative seconds, like an HTTP date already past, give a zero wait.
    if (isNumber)
        return std::chrono::seconds(std::max<qint64>(seconds, 0));
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
    // A value that is neither an integer nor an RFC 2822 date is ignored, leaving the plain
    // back-off.
    if (!date.isValid())
        return std::nullopt;
    return std::chrono::milliseconds(std::max<qint64>(now.msecsTo(date), 0));
}

} // namespace

std::optional<std::chrono::milliseconds>
UploadTuning::retryDelay(int retry, const Result<HttpResponse> &answer, const QDateTime &now) const {
    // retry counts from 1; with retries = 3, retry 4 is refused.
    if (retry > retries || !isPassing(answer))
        return std::nullopt;
    // With firstDelay 1 s, retries 1, 2 and 3 wait 1, 2 and 4 s.
    const std::chrono::milliseconds backOff = firstDelay * (1 << (retry - 1));
    const std::optional<std::chrono::milliseconds> asked = answer ? retryAfter(*answer, now) : std::nullopt;
    // A Retry-After over longestDelay ends the retries; a shorter one never cuts the back-off, so
    // Retry-After: 1 on retry 3 still waits 4 s.
    if (asked && *asked > longestDelay)
        return std::nullopt;
    return asked ? std::max(*asked, backOff) : backOff;
}
