#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The Supabase auth interface's answers, decoded by the rules of its JSON: every
// member optional unless named required; a member of the wrong type fails the whole.

struct UserInfo {
    QString id; // required
    std::optional<QString> email;
};

struct AuthResponse {
    std::optional<QString> access_token;
    std::optional<QString> refresh_token;
    std::optional<UserInfo> user;
};

// The service answers errors as {"code","error_code","msg"}, older versions as
// {"error","error_description"}; some as {"message"}.
struct AuthError {
    std::optional<QString> message; // "msg", "error_description" or "message", the first given
    QString error;                  // "error"
    QString errorCode;              // "error_code"
};

std::optional<UserInfo> decodeUserInfo(const QByteArray &body);
std::optional<AuthResponse> decodeAuthResponse(const QByteArray &body);
std::optional<AuthError> decodeAuthError(const QByteArray &body);
