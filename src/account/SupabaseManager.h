#pragma once

#include "account/AppleSignIn.h"
#include "account/AuthModels.h"
#include "platform/HttpExchange.h"
#include "platform/ObservedProperty.h"
#include "platform/PreferenceKeys.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class SecretStore;

// The account client: e-mail and password, password reset and Apple sign-in against a
// Supabase project's auth interface, and the signed-in state the interface observes.
// The session tokens live in the secret store and are restored at creation.
class SupabaseManager : public QObject {
    Q_OBJECT

    OV_OBSERVED(bool, isAuthenticated, setIsAuthenticated) = false;
    OV_OBSERVED(QString, userEmail, setUserEmail); // empty: absent
    OV_OBSERVED(QString, userId, setUserId);       // empty: absent
    // True while the stored session is being restored at creation.
    OV_OBSERVED(bool, isRestoring, setIsRestoring) = false;
    // Why a stored session could not be confirmed although it was kept (the service
    // could not be reached, say); empty: none.
    OV_OBSERVED(QString, sessionProblem, setSessionProblem);

public:
    static SupabaseManager &shared();
    explicit SupabaseManager(SecretStore &secrets, QObject *parent = nullptr);
    ~SupabaseManager() override;

    static inline const QString accessTokenKey = PreferenceKeys::accessToken;
    static inline const QString refreshTokenKey = PreferenceKeys::refreshToken;
    // Error code of a request whose address cannot be formed.
    static constexpr int invalidURL = -1;

    // The project's address and public anon key: settings, with no project built in.
    QString supabaseURL() const;
    QString supabaseAnonKey() const;
    // False when no account service is set up; every request then fails with "Invalid URL".
    bool isConfigured() const;

    QCoro::Task<> restoreSession();
    QCoro::Task<std::optional<UserInfo>> fetchUser(QString accessToken);
    QCoro::Task<> refreshSession(QString refreshToken);
    void saveSession(const AuthResponse &response);

    // Each returns a message for the user, or nothing on success.
    QCoro::Task<std::optional<QString>> signIn(QString email, QString password);
    QCoro::Task<std::optional<QString>> signUp(QString email, QString password);
    QCoro::Task<std::optional<QString>> resetPassword(QString email);
    QCoro::Task<> signInWithApple(AppleIDCredential credential);
    // Signs out here at once, then ends the session at the service too (best effort,
    // never refreshing first); the task ends when the service has answered.
    QCoro::Task<> signOut();

private:
    // The request for `path` (query included) with the project's headers; an Error
    // with code `invalidURL` when no usable address can be formed.
    Result<QNetworkRequest> request(const QString &path) const;
    QCoro::Task<Result<HttpResponse>> post(QString path, QJsonObject body);
    // Removes the tokens and the signed-in state, here only.
    void forgetSession();
    QCoro::Task<> logOut(QString accessToken);

    SecretStore &m_secrets;
    QNetworkAccessManager m_network;
    // Raised by every sign-in and sign-out: work begun for an earlier session stops.
    quint64 m_session = 0;
};
