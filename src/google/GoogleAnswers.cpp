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
    const QJsonValue status = result.value(QStringLiteral("status"));
    if (!status.isObject())
        return true;
    const QJsonValue code = status.toObject().value(QStringLiteral("code"));
    const bool failingCode =
        code.isDouble() && std::trunc(code.toDouble()) == code.toDouble() && code.toDouble() != 0;
    const QJsonValue message = status.toObject().value(QStringLiteral("message"));
    const bool fineMessage = message.isString() && (message.toString() == QLatin1String("OK") ||
                                                    message.toString() == QLatin1String("Success"));
    return !(failingCode && !fineMessage);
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

Result<QString> readUploadToken(const HttpResponse &response) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString token = utf8.decode(response.body);
    if (utf8.hasError() || token.isEmpty())
        return Error(QStringLiteral("No upload token returned from Google"), 1,
                     QStringLiteral("UploadError"));
    return token;
}

Result<QList<bool>> readBatchCreateAnswer(const HttpResponse &response) {
    const Result<QJsonDocument> parsed = jsonBody(response);
    if (!parsed)
        return parsed.error();
    const QJsonArray results = parsed.value().object().value(QStringLiteral("newMediaItemResults")).toArray();
    QList<bool> succeeded;
    for (const QJsonValue &result : results) {
        if (!result.isObject())
            return QList<bool>{}; // not an array of objects: no results at all
        succeeded.append(resultSucceeded(result.toObject()));
    }
    return succeeded;
}
