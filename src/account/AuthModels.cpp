/*
 * Decodes the account service's JSON answers into UserInfo, AuthResponse and AuthError. Each
 * decoder first requires the body to be a JSON object. optionalText separates a member that is
 * absent or null (an empty inner optional) from one of the wrong type (an empty outer optional). A
 * wrong-typed member makes the whole decode fail.
 */
#include "account/AuthModels.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Absent and null are "none"; a text is a value; anything else does not decode.
std::optional<std::optional<QString>> optionalText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

std::optional<QJsonObject> jsonObject(const QByteArray &body) {
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (!json.isObject())
        return std::nullopt;
    return json.object();
}

std::optional<UserInfo> userFrom(const QJsonObject &object) {
    const QJsonValue id = object.value(QStringLiteral("id"));
    const auto email = optionalText(object, QStringLiteral("email"));
    // The id must be a string; a non-text email also fails the user, while a missing one does not.
    if (!id.isString() || !email)
        return std::nullopt;
    return UserInfo{id.toString(), *email};
}

} // namespace

std::optional<UserInfo> decodeUserInfo(const QByteArray &body) {
    const std::optional<QJsonObject> object = jsonObject(body);
    return object ? userFrom(*object) : std::nullopt;
}

std::optional<AuthResponse> decodeAuthResponse(const QByteArray &body) {
    const std::optional<QJsonObject> object = jsonObject(body);
    if (!object)
        return std::nullopt;
    const auto accessToken = optionalText(*object, QStringLiteral("access_token"));
    const auto refreshToken = optionalText(*object, QStringLiteral("refresh_token"));
    if (!accessToken || !refreshToken)
        return std::nullopt;
    // The user starts empty and is filled only from a "user" object.
    AuthResponse response{*accessToken, *refreshToken, std::nullopt};
    const QJsonValue user = object->value(QStringLiteral("user"));
    if (user.isUndefined() || user.isNull())
        return response;
    if (!user.isObject())
        return std::nullopt;
    // A user object without a string id fails the whole response, not just its user.
    response.user = userFrom(user.toObject());
    if (!response.user)
        return std::nullopt;
    return response;
}

std::optional<AuthError> decodeAuthError(const QByteArray &body) {
    const std::optional<QJsonObject> object = jsonObject(body);
    if (!object)
        return std::nullopt;
    AuthError error;
    // The first key, in this order, holding non-blank text wins; {"msg":"  ","message":"x"} gives
    // "x", and none leaves message empty.
    for (const char *key : {"msg", "error_description", "message"}) {
        const QJsonValue message = object->value(QLatin1String(key));
        if (message.isString() && !message.toString().trimmed().isEmpty()) {
            error.message = message.toString();
            break;
        }
    }
    // A missing or non-string "error" or "error_code" reads as an empty string, so these never
    // fail the decode.
    error.error = object->value(QStringLiteral("error")).toString();
    error.errorCode = object->value(QStringLiteral("error_code")).toString();
    return error;
}
