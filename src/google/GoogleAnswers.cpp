/*
 * Turns Google's HTTP answers into values or readable errors. The token reader checks for an
 * access token. The upload-token and batch-create readers first turn any non-success status into
 * photosAnswerError, which joins a plain-language meaning of the status with Google's own message
 * from the body. JSON fields that are missing or of the wrong type read as QJsonValue defaults
 * rather than failing.
 */
#include "google/GoogleAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringDecoder>

#include <cmath>

namespace {

// A result fails only when its status carries a non-zero integer code and a message
// other than "OK" or "Success".
bool resultSucceeded(const QJsonObject &result) {
    // A result with no status object counts as a success.
    const QJsonValue status = result.value(QStringLiteral("status"));
    if (!status.isObject())
        return true;
    const QJsonValue code = status.toObject().value(QStringLiteral("code"));
    // A code fails only when it is a whole, non-zero number: 3 fails, but 0, 3.5 and the text "3"
    // do not.
    const bool failingCode =
        code.isDouble() && std::trunc(code.toDouble()) == code.toDouble() && code.toDouble() != 0;
    const QJsonValue message = status.toObject().value(QStringLiteral("message"));
    const bool fineMessage = message.isString() && (message.toString() == QLatin1String("OK") ||
                                                    message.toString() == QLatin1String("Success"));
    // So code 3 with message "Not found" fails, while code 3 with "OK" or "Success" still
    // succeeds.
    return !(failingCode && !fineMessage);
}

// Any status not listed reads as a refusal, including every 4xx other than 401 and 429.
QString meaningOf(int status) {
    switch (status) {
    case 429:
    case 503:
        return QStringLiteral("Google Photos is busy");
    case 500:
    case 502:
    case 504:
        return QStringLiteral("Google Photos had a problem on its side");
    case 401:
        return QStringLiteral("Google Photos did not accept the sign-in — please reconnect");
    default:
        return QStringLiteral("Google Photos refused the request");
    }
}

// Google's own message: {"error":{"message":…}}, or a short text answer; never a page.
QString googleMessage(const HttpResponse &response) {
    // A body that is not JSON, or not an object, gives an empty object, so the lookups below find
    // nothing.
    const QJsonObject json = QJsonDocument::fromJson(response.body).object();
    const QJsonValue error = json.value(QStringLiteral("error"));
    if (error.isObject())
        return oneLine(error.toObject().value(QStringLiteral("message")).toString());
    // Any other body, an HTML error page for one, gives an empty message, and the error then shows
    // only the status.
    if (response.header("Content-Type").startsWith("text/plain"))
        return oneLine(QString::fromUtf8(response.body));
    return {};
}

} // namespace

Result<QJsonObject> readTokenAnswer(const HttpResponse &response, GoogleError whenNoToken) {
    const Result<QJsonDocument> parsed = jsonBody(response);
    if (!parsed)
        return parsed.error();
    const QJsonDocument &json = parsed.value();
    if (!json.isObject() || !json.object().value(QStringLiteral("access_token")).isString())
        return googleError(whenNoToken);
    return json.object();
}

Error photosAnswerError(const HttpResponse &response) {
    const QString message = googleMessage(response);
    // For status 503 with message "Try later" the error reads "Google Photos is busy (HTTP 503:
    // Try later)"; without a message it ends in "(HTTP 503)".
    const QString detail = message.isEmpty()
                               ? QStringLiteral("HTTP %1").arg(response.status)
                               : QStringLiteral("HTTP %1: %2").arg(response.status).arg(message);
    return Error(QStringLiteral("%1 (%2)").arg(meaningOf(response.status), detail), response.status,
                 googleStatusDomain);
}

Result<QString> readUploadToken(const HttpResponse &response) {
    if (!response.isSuccess())
        return photosAnswerError(response);
    // A stateless decoder judges the whole body at once, and hasError catches invalid UTF-8 that
    // would otherwise turn into replacement characters inside the token.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString token = utf8.decode(response.body);
    if (utf8.hasError() || token.isEmpty())
        return Error(QStringLiteral("No upload token returned from Google"), 1,
                     QStringLiteral("UploadError"));
    return token;
}

Result<QList<MediaItemResult>> readBatchCreateAnswer(const HttpResponse &response) {
    if (!response.isSuccess())
        return photosAnswerError(response);
    const Result<QJsonDocument> parsed = jsonBody(response);
    if (!parsed)
        return Error(QStringLiteral("Google Photos sent an answer that could not be read (%1)")
                         .arg(parsed.error().message));
    // A missing or non-array field gives an empty array, so a successful answer without results
    // yields an empty list, not an error.
    const QJsonArray entries = parsed.value().object().value(QStringLiteral("newMediaItemResults")).toArray();
    QList<MediaItemResult> results;
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            return QList<MediaItemResult>{}; // not an array of objects: no results at all
        const QJsonObject result = entry.toObject();
        // Indexing a status that is not an object yields undefined, so the message is empty when
        // there is none.
        results.append({result.value(QStringLiteral("uploadToken")).toString(), resultSucceeded(result),
                        result.value(QStringLiteral("status"))[QStringLiteral("message")].toString()});
    }
    return results;
}
