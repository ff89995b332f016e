/*
 * Manages the Google sign-in. connect runs the authorization-code flow through a loopback
 * CallbackServer and exchanges the code for tokens. validAccessToken gives callers a current
 * access token, refreshing it when needed, and disconnect forgets the grant and revokes it. Tokens
 * live in the SecretStore, the expiry lives in preferences, and the connected flag reflects
 * whether an access token is stored. A counter that each connect bumps lets an older connect, or a
 * disconnect, notice that a newer connect began during one of its awaits and leave that newer
 * attempt's server and tokens alone.
 */
#include "google/GoogleOAuthManager.h"

#include "google/AuthorizationRequest.h"
#include "google/GoogleConfig.h"
#include "google/GoogleError.h"
#include "google/GoogleTokenRequest.h"
#include "platform/ApplicationShared.h"
#include "platform/HttpExchange.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"

#include <QJsonValue>

#include <cstdio>

namespace {

// The default way to open the browser only prints the address to standard error, fully encoded, so
// it can be copied as it is.
void printAddress(const QUrl &url) {
    std::fprintf(stderr, "Open this address in your browser to connect Google Photos:\n%s\n",
                 url.toString(QUrl::FullyEncoded).toLocal8Bit().constData());
}

} // namespace

GoogleOAuthManager &GoogleOAuthManager::shared() {
    // The instance comes from applicationShared, built on demand with the shared SecretStore.
    return applicationShared<GoogleOAuthManager>(
        [] { return new GoogleOAuthManager(SecretStore::shared()); });
}

GoogleOAuthManager::GoogleOAuthManager(SecretStore &secrets, GoogleOAuthOptions options, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_options(options)
    , m_openBrowser(printAddress) {
    // The task is not awaited here: isRestoring stays true until the stored access token has been
    // read, and only then is isConnected set.
    restoreConnectedState();
}

GoogleOAuthManager::~GoogleOAuthManager() = default;

QString GoogleOAuthManager::clientID() const {
    return GoogleConfig::clientID();
}

QString GoogleOAuthManager::clientSecret() const {
    return GoogleConfig::clientSecret();
}

QString GoogleOAuthManager::redirectURI() const {
    const quint16 port = m_callbackServer ? m_callbackServer->port() : m_options.callbackPort;
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(CallbackServer::callbackPath);
}

QCoro::Task<> GoogleOAuthManager::restoreConnectedState() {
    setIsRestoring(true);
    const std::optional<QString> accessToken = co_await m_secrets.read(accessTokenKey);
    setIsConnected(accessToken.has_value());
    setIsRestoring(false);
}

QCoro::Task<> GoogleOAuthManager::connect() {
    // Each connect gets its own number, and after each await the code compares it with m_attempt
    // and returns quietly once a newer connect has started.
    const quint64 attempt = ++m_attempt;
    setIsConnecting(true);
    setErrorMessage({});

    // A new attempt replaces one still waiting; the old listener goes once its wait has ended.
    if (m_callbackServer) {
        // The old connect resumes from its cancelled wait, finds its attempt outdated, and returns
        // without changing any state.
        m_callbackServer->cancel();
        m_callbackServer->deleteLater();
    }
    if (clientID().isEmpty()) {
        endConnect(QStringLiteral("Google Photos is not configured: set the preference ov.googleClientID or "
                                  "the environment variable ORVANE_GOOGLE_CLIENT_ID to the application's "
                                  "Google client ID"));
        co_return;
    }
    const AuthorizationRequest authorization = AuthorizationRequest::fresh();
    CallbackServer *server =
        new CallbackServer(m_options.callbackPort, authorization.state, m_options.listener, this);
    m_callbackServer = server;
    // m_callbackServer is set before starting, so a server that failed to start stays referenced,
    // and the next connect cancels and releases it.
    if (const Status started = server->start(); !started) {
        endConnect(QStringLiteral("Could not start local server: ") + started.error().message);
        co_return;
    }

    const QUrl url =
        authorization.url(GoogleConfig::authorizationEndpoint(), clientID(), redirectURI(), scope);
    // An invalid URL, such as one from a malformed authorization setting, closes the server that
    // is already listening before giving up.
    if (!url.isValid()) {
        server->close();
        endConnect(QStringLiteral("Could not build OAuth URL"));
        co_return;
    }
    // Never the authorization address itself: its state would show on a launcher's command line.
    m_openBrowser(server->startAddress(url, authorization.startToken));

    const Result<QString> code = co_await server->waitForCode(m_options.callbackTimeout);
    server->close();
    // This is checked only after closing this attempt's own server, so a superseded attempt still
    // frees its port.
    if (attempt != m_attempt)
        co_return;
    if (!code) {
        // A cancellation ends the connection attempt with an empty message rather than shown as a
        // failure.
        const bool cancelled = code.error().code == CallbackServer::Cancelled;
        endConnect(cancelled ? QString() : QStringLiteral("Sign in failed: ") + code.error().message);
        co_return;
    }

    const Status exchanged = co_await exchangeCode(*code, authorization.codeVerifier);
    if (attempt != m_attempt)
        co_return;
    // The browser left waiting by waitForCode learns how the exchange ended, failure included, so
    // its page can say so.
    server->reportConnection(exchanged);
    if (!exchanged) {
        endConnect(QStringLiteral("Sign in failed: ") + exchanged.error().message);
        co_return;
    }
    // The tokens were stored by exchangeCode before this point.
    setIsConnected(true);
    setIsConnecting(false);
}

void GoogleOAuthManager::cancelConnect() {
    if (m_callbackServer)
        m_callbackServer->cancel();
}

void GoogleOAuthManager::endConnect(const QString &error) {
    setErrorMessage(error);
    setIsConnecting(false);
}

QCoro::Task<Status> GoogleOAuthManager::disconnect() {
    // The visible state is cleared before any await, so the interface shows disconnected at once.
    const quint64 attempt = m_attempt;
    setTokenExpiry(std::nullopt);
    setUserEmail({});
    setIsConnected(false);
    const QPointer<GoogleOAuthManager> self(this);
    // Read before they go: the refresh token revokes the whole grant.
    const std::optional<QString> refreshToken = co_await m_secrets.read(refreshTokenKey);
    const std::optional<QString> accessToken = co_await m_secrets.read(accessTokenKey);
    // If the manager was destroyed during the reads, nothing more is touched and success is
    // returned.
    if (!self)
        co_return Status();
    // A connection started meanwhile keeps the tokens it stores.
    if (attempt == m_attempt) {
        m_secrets.remove(accessTokenKey);
        m_secrets.remove(refreshTokenKey);
    }
    // The access token is revoked only when no refresh token was stored; the local copies were
    // already removed unless a new connect began.
    const std::optional<QString> token = refreshToken ? refreshToken : accessToken;
    if (!token)
        co_return Status();
    co_return co_await revokeGrant(*token);
}

QCoro::Task<Status> GoogleOAuthManager::revokeGrant(QString token) {
    const QUrl endpoint = GoogleConfig::revocationEndpoint();
    // An address that fails isTrustedEndpoint is reported instead of being sent the token.
    if (!isTrustedEndpoint(endpoint))
        co_return Error(
            QStringLiteral("Google revocation address is not usable: %1").arg(endpoint.toString()));
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const FormFields fields{{QStringLiteral("token"), token}};
    const HttpLimits limits{.timeout = std::chrono::seconds(10)};
    const Result<HttpResponse> response =
        co_await sendHttpRequest(m_network, request, "POST", formBody(fields), limits);
    if (!response)
        co_return response.error();
    // Any non-success status becomes an error that carries it as its code, e.g. 400 gives "Google
    // answered HTTP 400" with code 400.
    if (!response->isSuccess())
        co_return Error(QStringLiteral("Google answered HTTP %1").arg(response->status), response->status);
    co_return Status();
}

QCoro::Task<Status> GoogleOAuthManager::exchangeCode(QString code, QString codeVerifier) {
    // The verifier comes from the same AuthorizationRequest that built the authorization address,
    // so Google can match the two as PKCE requires.
    const FormFields fields{
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), clientID()},
        {QStringLiteral("client_secret"), clientSecret()},
        {QStringLiteral("redirect_uri"), redirectURI()},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), codeVerifier},
    };
    const Result<QJsonObject> tokens =
        co_await requestGoogleTokens(m_network, fields, GoogleError::TokenExchangeFailed);
    if (!tokens)
        co_return tokens.error();
    m_secrets.write(accessTokenKey, tokens->value(QStringLiteral("access_token")).toString());
    const QJsonValue refreshToken = tokens->value(QStringLiteral("refresh_token"));
    // A missing refresh token removes any older one, so a later refresh never uses a token from an
    // earlier grant.
    if (refreshToken.isString())
        m_secrets.write(refreshTokenKey, refreshToken.toString());
    else
        m_secrets.remove(refreshTokenKey);
    storeExpiry(*tokens);
    co_return Status();
}

QCoro::Task<Status> GoogleOAuthManager::refreshAccessToken(QString refreshToken) {
    const FormFields fields{
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("client_id"), clientID()},
        {QStringLiteral("client_secret"), clientSecret()},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
    };
    const Result<QJsonObject> tokens =
        co_await requestGoogleTokens(m_network, fields, GoogleError::TokenRefreshFailed);
    if (!tokens)
        co_return tokens.error();
    // A refresh leaves the stored refresh token as it is; only the access token and its expiry
    // change.
    m_secrets.write(accessTokenKey, tokens->value(QStringLiteral("access_token")).toString());
    storeExpiry(*tokens);
    co_return Status();
}

void GoogleOAuthManager::storeExpiry(const QJsonObject &tokens) {
    const QJsonValue expiresIn = tokens.value(QStringLiteral("expires_in"));
    // Without a numeric expires_in, the previous expiry stays. For example, expires_in 3599 sets
    // the expiry 3,599,000 ms after now.
    if (expiresIn.isDouble())
        setTokenExpiry(QDateTime::currentDateTimeUtc().addMSecs(qint64(expiresIn.toDouble() * 1000)));
}

QCoro::Task<Result<QString>> GoogleOAuthManager::validAccessToken() {
    const std::optional<QDateTime> expiry = tokenExpiry();
    std::optional<QString> accessToken = co_await m_secrets.read(accessTokenKey);
    // The stored token is used only when its expiry is known and more than 60 seconds away, so it
    // cannot lapse mid-request; an unknown expiry always leads to a refresh.
    if (expiry && *expiry > QDateTime::currentDateTimeUtc().addSecs(60) && accessToken)
        co_return *accessToken;

    const std::optional<QString> refreshToken = co_await m_secrets.read(refreshTokenKey);
    // Without a refresh token the user must sign in again, even when an access token is still
    // stored.
    if (!refreshToken)
        co_return googleError(GoogleError::NotAuthenticated);
    if (const Status refreshed = co_await refreshAccessToken(*refreshToken); !refreshed)
        co_return refreshed.error();
    // The token is read again because refreshAccessToken stores the new token instead of returning
    // it.
    accessToken = co_await m_secrets.read(accessTokenKey);
    if (!accessToken)
        co_return googleError(GoogleError::NotAuthenticated);
    co_return *accessToken;
}

std::optional<QDateTime> GoogleOAuthManager::tokenExpiry() const {
    bool ok = false;
    // A missing or non-numeric preference gives no expiry.
    const double seconds = Preferences().value(tokenExpiryKey).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
}

void GoogleOAuthManager::setTokenExpiry(const std::optional<QDateTime> &expiry) {
    Preferences prefs;
    if (expiry)
        prefs.setValue(tokenExpiryKey, expiry->toMSecsSinceEpoch() / 1000.0);
    else
        prefs.remove(tokenExpiryKey);
}
