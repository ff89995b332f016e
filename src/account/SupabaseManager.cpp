/*
 * Talks to the configured service's auth endpoints. Each public request builds a QNetworkRequest
 * through request(), sends it with post() or sendHttpRequest, and turns the answer into a user
 * message or a saved session. Stored tokens are written or removed only in saveSession and
 * forgetSession, and each of them raises m_session. Coroutines that span awaits capture m_session
 * first and drop their result when it has changed, so a sign-in or sign-out that lands meanwhile
 * wins. The constructor starts restoreSession, which checks the stored access token and falls back
 * to a refresh.
 */
#include "account/SupabaseManager.h"

#include "platform/ApplicationShared.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "platform/SecretStore.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace {

// No address to send to, or no (usable) answer from it.
QString sendFailureMessage(const Error &error) {
    // An address that cannot be formed carries its own explanation, such as "The account service
    // must use https" from request().
    if (error.code == SupabaseManager::invalidURL)
        return error.message;
    // An oversized answer also keeps its own message; every other send failure collapses to the
    // generic line below.
    if (error.domain == httpAnswerTooLargeDomain)
        return error.message;
    return QStringLiteral("Network error");
}

// The server's own words for a refused request, as one short line.
std::optional<QString> serverMessage(const QByteArray &body) {
    // Gives nothing when the body is not an auth error or has no message, so each caller falls
    // back to its own wording.
    const std::optional<AuthError> error = decodeAuthError(body);
    if (!error || !error->message)
        return std::nullopt;
    return oneLine(*error->message);
}

// Only an answer that the refresh token is invalid, used or revoked ends a session.
bool endsSession(const HttpResponse &response) {
    // Only these refusals can mean the token is gone; a 5xx or any other status keeps the session.
    if (response.status != 400 && response.status != 401 && response.status != 403)
        return false;
    const std::optional<AuthError> error = decodeAuthError(response.body);
    static const QStringList sessionGone{QStringLiteral("refresh_token_not_found"),
                                         QStringLiteral("refresh_token_already_used"),
                                         QStringLiteral("session_not_found"),
                                         QStringLiteral("session_expired"), QStringLiteral("user_not_found")};
    // Either the error field says invalid_grant or the error code names a vanished token, session
    // or user; an unparsable body counts as a passing fault.
    return error &&
           (error->error == QLatin1String("invalid_grant") || sessionGone.contains(error->errorCode));
}

// A session answer is one only with an access token.
std::optional<AuthResponse> sessionFrom(const HttpResponse &response) {
    std::optional<AuthResponse> session = decodeAuthResponse(response.body);
    // A 200 without an access token, or a non-200 body that happens to parse, is not a session.
    if (response.status != 200 || !session || !session->access_token)
        return std::nullopt;
    return session;
}

} // namespace

SupabaseManager &SupabaseManager::shared() {
    // On first use the factory builds the client against the shared secret store.
    return applicationShared<SupabaseManager>([] { return new SupabaseManager(SecretStore::shared()); });
}

SupabaseManager::SupabaseManager(SecretStore &secrets, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets) {
    // The restore is not awaited here; isRestoring marks its progress for observers.
    restoreSession();
}

SupabaseManager::~SupabaseManager() = default;

QString SupabaseManager::supabaseURL() const {
    QString url = Config::value(PreferenceKeys::supabaseURL, "ORVANE_SUPABASE_URL");
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString SupabaseManager::supabaseAnonKey() const {
    return Config::value(PreferenceKeys::supabaseAnonKey, "ORVANE_SUPABASE_ANON_KEY");
}

bool SupabaseManager::isConfigured() const {
    return !supabaseURL().isEmpty() && !supabaseAnonKey().isEmpty();
}

Result<QNetworkRequest> SupabaseManager::request(const QString &path) const {
    // StrictMode makes a malformed address invalid instead of silently repairing it.
    const QUrl url(supabaseURL() + path, QUrl::StrictMode);
    // Passwords and tokens go only to an https address (or a server on this machine).
    if (isConfigured() && url.isValid() && url.scheme() == QLatin1String("http") &&
        !isLoopbackHost(url.host()))
        return Error(QStringLiteral("The account service must use https"), invalidURL);
    // After the specific https message, any other failure gets the generic text, including no
    // configuration at all; both carry code invalidURL, so sendFailureMessage shows their text.
    if (!isConfigured() || !isTrustedEndpoint(url))
        return Error(QStringLiteral("Invalid URL"), invalidURL);
    QNetworkRequest request(url);
    // Every request carries the anon key; user-scoped calls add a bearer token on top.
    request.setRawHeader("apikey", supabaseAnonKey().toUtf8());
    return request;
}

QCoro::Task<Result<HttpResponse>> SupabaseManager::post(QString path, QJsonObject body) {
    Result<QNetworkRequest> built = request(path);
    // A request that cannot be built fails without touching the network.
    if (!built)
        co_return built.error();
    built.value().setRawHeader("Content-Type", "application/json");
    co_return co_await sendHttpRequest(m_network, *built, "POST",
                                       QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QCoro::Task<> SupabaseManager::restoreSession() {
    setIsRestoring(true);
    // Captured before the first await; a later mismatch means a sign-in or sign-out happened
    // meanwhile and must not be overwritten.
    const quint64 session = m_session;
    const std::optional<QString> accessToken = co_await m_secrets.read(accessTokenKey);
    std::optional<UserInfo> user;
    // With no stored access token nothing is sent, and the user stays signed out.
    if (accessToken && session == m_session)
        user = co_await fetchUser(*accessToken);
    // A sign-in or sign-out meanwhile decides; nothing is refreshed for it.
    if (session == m_session) {
        // A confirmed user is shown directly, with no write to the secret store.
        if (user) {
            setIsAuthenticated(true);
            setUserEmail(user->email.value_or(QString()));
            setUserId(user->id);
        } else if (accessToken) {
            if (const std::optional<QString> refreshToken = co_await m_secrets.read(refreshTokenKey);
                refreshToken && session == m_session)
                co_await refreshSession(*refreshToken);
        }
    }
    // Cleared on every path, also when another session took over.
    setIsRestoring(false);
}

QCoro::Task<std::optional<UserInfo>> SupabaseManager::fetchUser(QString accessToken) {
    Result<QNetworkRequest> built = request(QStringLiteral("/auth/v1/user"));
    // Every failure, whether in building, sending or decoding, yields no user, and restoreSession
    // then tries a refresh.
    if (!built)
        co_return std::nullopt;
    built.value().setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    const Result<HttpResponse> response = co_await sendHttpRequest(m_network, *built, "GET");
    if (!response)
        co_return std::nullopt;
    co_return decodeUserInfo(response->body);
}

QCoro::Task<> SupabaseManager::refreshSession(QString refreshToken) {
    // Captured before the post so that a sign-out during the refresh is not undone by saving new
    // tokens.
    const quint64 session = m_session;
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
    const Result<HttpResponse> response =
        co_await post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), body);
    if (session != m_session)
        co_return;
    if (response) {
        if (const std::optional<AuthResponse> session = sessionFrom(*response)) {
            // Stores the rotated tokens and clears any earlier sessionProblem.
            saveSession(*session);
            co_return;
        }
        if (endsSession(*response)) {
            // The service declared the refresh token dead, so the stored tokens go too.
            forgetSession();
            co_return;
        }
    }
    // A passing fault: the tokens stay for the next try.
    const QString detail =
        !response ? response.error().message
                  : serverMessage(response->body).value_or(QStringLiteral("HTTP %1").arg(response->status));
    // Example: a 503 with no message gives "HTTP 503", and a send failure uses its error text.
    setSessionProblem(
        QStringLiteral("The account service cannot be reached (%1); the session is kept").arg(detail));
}

void SupabaseManager::saveSession(const AuthResponse &response) {
    // An absent token is removed, not left in place, so an answer without a refresh token cannot
    // leave an older one behind.
    const auto storeOrRemove = [this](const QString &key, const std::optional<QString> &token) {
        if (token)
            m_secrets.write(key, *token);
        else
            m_secrets.remove(key);
    };
    // Raised first, so a restore or refresh still in flight sees a new session and stops.
    ++m_session;
    storeOrRemove(accessTokenKey, response.access_token);
    storeOrRemove(refreshTokenKey, response.refresh_token);
    // Unlike sessionFrom, this stores an answer without an access token and shows it as signed
    // out.
    setIsAuthenticated(response.access_token.has_value());
    setSessionProblem({});
    setUserEmail(response.user ? response.user->email.value_or(QString()) : QString());
    setUserId(response.user ? response.user->id : QString());
}

QCoro::Task<std::optional<QString>> SupabaseManager::signIn(QString email, QString password) {
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    const Result<HttpResponse> response =
        co_await post(QStringLiteral("/auth/v1/token?grant_type=password"), body);
    // The send itself failed; see sendFailureMessage for which text survives.
    if (!response)
        co_return sendFailureMessage(response.error());
    if (const std::optional<AuthResponse> session = sessionFrom(*response)) {
        saveSession(*session);
        co_return std::nullopt;
    }
    // A 200 that parses but has no access token gets its own message; other refusals use the
    // server's line or a generic one.
    if (response->status == 200 && decodeAuthResponse(response->body))
        co_return QStringLiteral("Sign in failed: the account service answered without a session");
    co_return serverMessage(response->body).value_or(QStringLiteral("Sign in failed"));
}

QCoro::Task<std::optional<QString>> SupabaseManager::signUp(QString email, QString password) {
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    const Result<HttpResponse> response = co_await post(QStringLiteral("/auth/v1/signup"), body);
    if (!response)
        co_return sendFailureMessage(response.error());
    // A 200 counts as success with or without tokens; the caller tells the cases apart through
    // isAuthenticated.
    if (response->status == 200) {
        // Without tokens the project asks for an e-mail confirmation first.
        const std::optional<AuthResponse> session = decodeAuthResponse(response->body);
        if (session && session->access_token)
            saveSession(*session);
        co_return std::nullopt;
    }
    co_return serverMessage(response->body).value_or(QStringLiteral("Sign up failed"));
}

QCoro::Task<std::optional<QString>> SupabaseManager::resetPassword(QString email) {
    const QJsonObject body{{QStringLiteral("email"), email}};
    const Result<HttpResponse> response = co_await post(QStringLiteral("/auth/v1/recover"), body);
    if (!response)
        co_return sendFailureMessage(response.error());
    if (response->status == 200)
        co_return std::nullopt;
    // Any non-200 gets this fixed text; the server's reason is not shown.
    co_return QStringLiteral("Failed to send reset email");
}

QCoro::Task<> SupabaseManager::signInWithApple(AppleIDCredential credential) {
    // Without an identity token there is nothing to exchange; this and every later failure end
    // without a message.
    if (!credential.identityToken)
        co_return;
    // Stateless decoding makes hasError reflect this token alone; invalid UTF-8 ends the attempt.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString identityToken = utf8.decode(*credential.identityToken);
    if (utf8.hasError())
        co_return;
    const QJsonObject body{{QStringLiteral("provider"), QStringLiteral("apple")},
                           {QStringLiteral("id_token"), identityToken}};
    const Result<HttpResponse> response =
        co_await post(QStringLiteral("/auth/v1/token?grant_type=id_token"), body);
    if (!response)
        co_return;
    if (const std::optional<AuthResponse> session = decodeAuthResponse(response->body))
        saveSession(*session);
}

QCoro::Task<> SupabaseManager::signOut() {
    // Read before forgetSession removes it, so the logout call still has the token.
    const std::optional<QString> accessToken = co_await m_secrets.read(accessTokenKey);
    // Local state ends before the network call, so the user is signed out here even if the service
    // never answers.
    forgetSession();
    // A copied refresh token stays valid until the service ends the session.
    if (accessToken)
        co_await logOut(*accessToken);
}

void SupabaseManager::forgetSession() {
    // Raising the counter makes every coroutine begun for the old session drop its result.
    ++m_session;
    m_secrets.remove(accessTokenKey);
    m_secrets.remove(refreshTokenKey);
    setIsAuthenticated(false);
    setSessionProblem({});
    setUserEmail({});
    setUserId({});
}

QCoro::Task<> SupabaseManager::logOut(QString accessToken) {
    Result<QNetworkRequest> built = request(QStringLiteral("/auth/v1/logout"));
    if (!built)
        co_return;
    built.value().setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    // A bounded wait, so signOut's task ends within about ten seconds even when the service does
    // not answer.
    const HttpLimits limits{.timeout = std::chrono::seconds(10)};
    // The answer is discarded, because the local sign-out has already happened.
    std::ignore = co_await sendHttpRequest(m_network, *built, "POST", QByteArray(), limits);
}
