#pragma once

#include "google/CallbackServer.h"
#include "platform/Error.h"
#include "platform/ObservedProperty.h"
#include "platform/PreferenceKeys.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class SecretStore;

struct GoogleOAuthOptions {
    quint16 callbackPort = CallbackServer::defaultPort;
    std::chrono::milliseconds callbackTimeout = std::chrono::minutes(5);
    CallbackServer::Limits listener = {};
};

// The connection to the user's Google account (OAuth 2.0 for an installed application,
// authorization code with a loopback redirect and PKCE). Tokens live in the secret store;
// the access token's expiry in the preferences.
class GoogleOAuthManager : public QObject {
    Q_OBJECT

    OV_OBSERVED(bool, isConnected, setIsConnected) = false;
    OV_OBSERVED(bool, isConnecting, setIsConnecting) = false;
    OV_OBSERVED(QString, userEmail, setUserEmail);       // empty: none
    OV_OBSERVED(QString, errorMessage, setErrorMessage); // empty: none
    // True until the stored access token has been looked up at creation.
    OV_OBSERVED(bool, isRestoring, setIsRestoring) = false;

public:
    // Opens the sign-in's one-time local start address (which leads on to Google's
    // authorization address) in the user's browser. The window sets one that uses the
    // desktop; the default prints the address for headless runs.
    using BrowserOpener = std::function<void(const QUrl &)>;

    static GoogleOAuthManager &shared();
    explicit GoogleOAuthManager(SecretStore &secrets, GoogleOAuthOptions options = {},
                                QObject *parent = nullptr);
    ~GoogleOAuthManager() override;

    static inline const QString scope =
        QStringLiteral("https://www.googleapis.com/auth/photoslibrary.appendonly");
    static inline const QString accessTokenKey = PreferenceKeys::googleAccessToken;
    static inline const QString refreshTokenKey = PreferenceKeys::googleRefreshToken;
    static inline const QString tokenExpiryKey = PreferenceKeys::googleTokenExpiry;

    QString clientID() const;
    QString clientSecret() const;
    QString redirectURI() const;

    void setBrowserOpener(BrowserOpener opener) { m_openBrowser = std::move(opener); }
    // How long a connection waits for the browser's redirect.
    std::chrono::milliseconds callbackTimeout() const { return m_options.callbackTimeout; }

    // These two keep the names callers know, and so hide QObject::connect/disconnect inside
    // this class: its own code always writes QObject::connect for signals.
    // Never fails outward: the outcome is in the observed fields.
    QCoro::Task<> connect();
    // Ends a connect() that waits for the browser, without an error message.
    void cancelConnect();
    // Forgets the connection at once, then revokes the grant at Google (best effort);
    // the task ends with the revocation's outcome.
    QCoro::Task<Status> disconnect();

    // An access token valid for at least another minute, refreshed when needed.
    QCoro::Task<Result<QString>> validAccessToken();

    std::optional<QDateTime> tokenExpiry() const;
    void setTokenExpiry(const std::optional<QDateTime> &expiry);

    CallbackServer *callbackServer() const { return m_callbackServer; }

private:
    QCoro::Task<> restoreConnectedState();
    QCoro::Task<Status> exchangeCode(QString code, QString codeVerifier);
    QCoro::Task<Status> refreshAccessToken(QString refreshToken);
    QCoro::Task<Status> revokeGrant(QString token);
    void storeExpiry(const QJsonObject &tokens);
    void endConnect(const QString &error);

    SecretStore &m_secrets;
    GoogleOAuthOptions m_options;
    BrowserOpener m_openBrowser;
    QNetworkAccessManager m_network;
    QPointer<CallbackServer> m_callbackServer;
    quint64 m_attempt = 0;
};
