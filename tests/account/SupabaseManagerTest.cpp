/*
 * Exercises the Supabase account client against a fake HTTP server, through an AccountFixture
 * whose secret store holds the tokens. The tests cover restoring a stored session at start, the
 * answers to sign in, sign up, password reset and the Apple token exchange, requests refused
 * before sending, and sign out. Most tests store tokens and set routes first, then call
 * makeManager, which starts the restore and waits for it. The checks then read the requests the
 * server recorded, the client's state and what remains in the secret store. The final test builds
 * the client directly instead, so that sign out begins while the restore is still running.
 */
#include "support/TestEnvironment.h"

#include "AccountFixture.h"
#include "platform/Config.h"

#include "support/AwaitTask.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Invalid JSON or a non-object body gives an empty object, which fails any comparison with an
// expected body.
QJsonObject jsonOf(const RecordedRequest &request) {
    return QJsonDocument::fromJson(request.body).object();
}

using Message = std::optional<QString>;

} // namespace

// Lets FakeResponse be used as a QTest data column.
Q_DECLARE_METATYPE(FakeResponse)

class SupabaseManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoreSessionAtStart_data();
    void restoreSessionAtStart();
    void signInAnswers_data();
    void signInAnswers();
    void signUpAnswers_data();
    void signUpAnswers();
    void resetPasswordAnswers_data();
    void resetPasswordAnswers();
    void requestsThatCannotBeSent_data();
    void requestsThatCannotBeSent();
    void appleTokenExchange_data();
    void appleTokenExchange();
    void signOutNeedsNoNetwork();
    void signOutEndsTheSessionAtTheService();
    void signOutDuringTheRestoreRefreshesNothing();
};

void SupabaseManagerTest::restoreSessionAtStart_data() {
    QTest::addColumn<bool>("hasAccess");
    QTest::addColumn<bool>("hasRefresh");
    QTest::addColumn<int>("userStatus");
    QTest::addColumn<QByteArray>("userBody");
    QTest::addColumn<FakeResponse>("refreshAnswer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<std::optional<QString>>("accessAfter");
    QTest::addColumn<std::optional<QString>>("refreshAfter");
    QTest::addColumn<QString>("problem");

    const QByteArray user = R"({"id":"user-1","email":"ann@example.com"})";
    const QByteArray rejected = R"({"code":401,"msg":"invalid JWT"})";
    const auto text = [](const char *t) {
        return std::optional<QString>(QString::fromLatin1(t));
    };
    // Used where the test expects no refresh request, so its content does not matter.
    const FakeResponse none{200, {}};
    // %1 is filled with the service's own message when its answer carries one, and otherwise with
    // "HTTP" and the status code.
    const QString kept = QStringLiteral("The account service cannot be reached (%1); the session is kept");
    // With no tokens stored, the client sends nothing and stays signed out.
    QTest::newRow("nothing stored") << false << false << 200 << user << none << 0 << false << Message()
                                    << Message() << QString();
    // An accepted access token means one user lookup, and both tokens are left as they were.
    QTest::newRow("valid access token")
        << true << true << 200 << user << none << 1 << true << text("a1") << text("r1") << QString();
    // Rejected with no refresh token to try: signed out, yet the stored access token stays, and no
    // refresh is sent.
    QTest::newRow("rejected, no refresh token")
        << true << false << 401 << rejected << none << 1 << false << text("a1") << Message() << QString();
    // Two requests, the lookup and the refresh, after which the new pair replaces the old in the
    // store.
    QTest::newRow("rejected, refreshed")
        << true << true << 401 << rejected << FakeResponse{200, sessionBody("a2", "r2")} << 2 << true
        << text("a2") << text("r2") << QString();
    // Only an answer that the refresh token is no longer valid ends the session.
    QTest::newRow("refresh token invalid (older service)")
        << true << true << 401 << rejected
        << FakeResponse{400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})"} << 2
        << false << Message() << Message() << QString();
    // Both invalid-refresh answers erase the two stored tokens, whichever error field names the
    // cause.
    QTest::newRow("refresh token already used")
        << true << true << 401 << rejected
        << FakeResponse{400,
                        R"({"code":400,"error_code":"refresh_token_already_used","msg":"Invalid Refresh Token: Already Used"})"}
        << 2 << false << Message() << Message() << QString();
    // A server error keeps both tokens and reports the service's msg text in the session problem.
    QTest::newRow("refresh answers a JSON 500")
        << true << true << 401 << rejected << FakeResponse{500, R"({"code":500,"msg":"Database error"})"} << 2
        << false << text("a1") << text("r1") << kept.arg(QStringLiteral("Database error"));
    // A body that is not JSON gives no message, so the problem names the status instead.
    QTest::newRow("refresh answers an HTML 502")
        << true << true << 401 << rejected << FakeResponse{502, "<html>Bad gateway</html>", "text/html"} << 2
        << false << text("a1") << text("r1") << kept.arg(QStringLiteral("HTTP 502"));
    // Even an invalid_grant error is not taken as a dead refresh token when the status is 200: the
    // session is kept.
    QTest::newRow("refresh answers an error object with 200")
        << true << true << 401 << rejected << FakeResponse{200, R"({"error":"invalid_grant"})"} << 2 << false
        << text("a1") << text("r1") << kept.arg(QStringLiteral("HTTP 200"));
    QTest::newRow("refresh answers no JSON")
        << true << true << 401 << rejected << FakeResponse{200, "oops"} << 2 << false << text("a1")
        << text("r1") << kept.arg(QStringLiteral("HTTP 200"));
}

// The route lambda captures the fetched row values by reference; they outlive the requests, which
// are all sent during makeManager.
void SupabaseManagerTest::restoreSessionAtStart() {
    QFETCH(bool, hasAccess);
    QFETCH(bool, hasRefresh);
    QFETCH(int, userStatus);
    QFETCH(QByteArray, userBody);
    QFETCH(FakeResponse, refreshAnswer);
    QFETCH(int, requests);
    QFETCH(bool, signedIn);
    QFETCH(std::optional<QString>, accessAfter);
    QFETCH(std::optional<QString>, refreshAfter);
    QFETCH(QString, problem);

    AccountFixture f;
    f.server.route("GET", QStringLiteral("/auth/v1/user"), [&](const RecordedRequest &) {
        return FakeResponse{userStatus, userBody};
    });
    f.answerToken(QStringLiteral("refresh_token"), refreshAnswer);
    f.storeTokens(hasAccess ? Message(QStringLiteral("a1")) : Message(),
                  hasRefresh ? Message(QStringLiteral("r1")) : Message());
    // The restore runs inside makeManager, so every request counted below has already been sent.
    SupabaseManager &manager = f.makeManager();

    QCOMPARE(f.server.requests.size(), requests);
    QCOMPARE(manager.isAuthenticated(), signedIn);
    QCOMPARE(f.stored(SupabaseManager::accessTokenKey), accessAfter);
    QCOMPARE(f.stored(SupabaseManager::refreshTokenKey), refreshAfter);
    QCOMPARE(manager.sessionProblem(), problem);
    // The first request is always the user lookup, made with the stored access token and the anon
    // key.
    if (requests > 0) {
        const RecordedRequest lookup = f.server.requests.first();
        QCOMPARE(lookup.path, QStringLiteral("/auth/v1/user"));
        QCOMPARE(lookup.header("Authorization"), QByteArray("Bearer a1"));
        QCOMPARE(lookup.header("apikey"), QByteArray("anon-key"));
    }
    // The refresh body holds only the stored refresh token.
    if (requests > 1)
        QCOMPARE(jsonOf(f.tokenRequests(QStringLiteral("refresh_token")).first()),
                 QJsonObject({{QStringLiteral("refresh_token"), QStringLiteral("r1")}}));
    // Email and id come from the user lookup's answer.
    if (signedIn) {
        QCOMPARE(manager.userEmail(), QStringLiteral("ann@example.com"));
        QCOMPARE(manager.userId(), QStringLiteral("user-1"));
    }
}

void SupabaseManagerTest::signInAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QString>>("message");

    QTest::newRow("session") << 200 << sessionBody("a", "r") << Message();
    QTest::newRow("refused with message") << 400 << QByteArray(R"({"message":"Invalid login credentials"})")
                                          << Message(QStringLiteral("Invalid login credentials"));
    // Without a message in the body, the fallback text "Sign in failed" is used.
    QTest::newRow("refused, empty body") << 400 << QByteArray() << Message(QStringLiteral("Sign in failed"));
    QTest::newRow("200 but not JSON")
        << 200 << QByteArray("<html>") << Message(QStringLiteral("Sign in failed"));
    // An answer whose user has no id is a failure even though it carries an access token.
    QTest::newRow("200, user without id") << 200 << QByteArray(R"({"access_token":"a","user":{"email":"x"}})")
                                          << Message(QStringLiteral("Sign in failed"));
    // The service's own words, however it spells them, so that a person can tell the cases apart.
    QTest::newRow("refused, msg")
        << 400
        << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
        << Message(QStringLiteral("Invalid login credentials"));
    // error_description is read as well as message and msg.
    QTest::newRow("refused, error_description")
        << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Email not confirmed"})")
        << Message(QStringLiteral("Email not confirmed"));
    // A user but no tokens gets a message of its own, distinct from the generic failure.
    QTest::newRow("200 without a session")
        << 200 << QByteArray(R"({"user":{"id":"user-1"}})")
        << Message(QStringLiteral("Sign in failed: the account service answered "
                                  "without a session"));
    // The newline becomes a space and the text is cut to 199 characters plus an ellipsis: "Too
    // many " is 9, plus 190 x's, plus "…" makes 200.
    const QString longText = QStringLiteral("Too\nmany ") + QString(300000, QLatin1Char('x'));
    QTest::newRow("refused with a long message")
        << 400 << QJsonDocument(QJsonObject{{QStringLiteral("msg"), longText}}).toJson()
        << Message(QStringLiteral("Too many ") + QString(190, QLatin1Char('x')) + QStringLiteral("…"));
    // 5 << 20 x's is 5 MiB of text, above the 4 MiB cap, so the body is refused before it is
    // parsed.
    QTest::newRow("answer beyond the size cap")
        << 400
        << QJsonDocument(QJsonObject{{QStringLiteral("msg"), QString(5 << 20, QLatin1Char('x'))}}).toJson()
        << Message(QStringLiteral("The answer was larger than 4 MiB"));
}

void SupabaseManagerTest::signInAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QString>, message);

    AccountFixture f;
    f.answerToken(QStringLiteral("password"), {status, body});
    SupabaseManager &manager = f.makeManager();
    // signIn yields no value on success and the message to show on failure.
    QCOMPARE(awaitTask(manager.signIn(QStringLiteral("ann@example.com"), QStringLiteral("pa55 word"))),
             message);
    QCOMPARE(manager.isAuthenticated(), !message);
    // The access token reaches the store only on success.
    QCOMPARE(f.stored(SupabaseManager::accessTokenKey), message ? Message() : Message(QStringLiteral("a")));
    if (!message)
        QCOMPARE(manager.userEmail(), QStringLiteral("ann@example.com"));

    // Sign in carries the anon key and a JSON body but no bearer token, and the password is sent
    // as typed, space included.
    const RecordedRequest request = f.tokenRequests(QStringLiteral("password")).first();
    QCOMPARE(request.header("apikey"), QByteArray("anon-key"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!request.hasHeader("Authorization"));
    QCOMPARE(jsonOf(request), QJsonObject({{QStringLiteral("email"), QStringLiteral("ann@example.com")},
                                           {QStringLiteral("password"), QStringLiteral("pa55 word")}}));
}

void SupabaseManagerTest::signUpAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<bool>("signedIn");

    // A user object without tokens means the address must be confirmed: no message, not signed in.
    QTest::newRow("confirmation needed")
        << 200 << QByteArray(R"({"id":"user-1","email":"ann@example.com"})") << Message() << false;
    QTest::newRow("signed in at once") << 200 << sessionBody("a", "r") << Message() << true;
    // A 200 answer that is not JSON still counts as success, without signing in.
    QTest::newRow("200, not JSON") << 200 << QByteArray("ok") << Message() << false;
    QTest::newRow("refused with message") << 422 << QByteArray(R"({"message":"User already registered"})")
                                          << Message(QStringLiteral("User already registered")) << false;
    QTest::newRow("refused, msg")
        << 422
        << QByteArray(
               R"({"code":422,"error_code":"weak_password","msg":"Password should be at least 20 characters."})")
        << Message(QStringLiteral("Password should be at least 20 characters.")) << false;
    // A JSON body with no message text falls back to "Sign up failed".
    QTest::newRow("refused, no message")
        << 500 << QByteArray(R"({"code":500})") << Message(QStringLiteral("Sign up failed")) << false;
}

void SupabaseManagerTest::signUpAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QString>, message);
    QFETCH(bool, signedIn);

    AccountFixture f;
    f.server.route("POST", QStringLiteral("/auth/v1/signup"), [&](const RecordedRequest &) {
        return FakeResponse{status, body};
    });
    SupabaseManager &manager = f.makeManager();
    QCOMPARE(awaitTask(manager.signUp(QStringLiteral("ann@example.com"), QStringLiteral("Pw!12345"))),
             message);
    QCOMPARE(manager.isAuthenticated(), signedIn);
    QCOMPARE(jsonOf(f.server.requestsTo(QStringLiteral("/auth/v1/signup")).first()),
             QJsonObject({{QStringLiteral("email"), QStringLiteral("ann@example.com")},
                          {QStringLiteral("password"), QStringLiteral("Pw!12345")}}));
}

void SupabaseManagerTest::resetPasswordAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::newRow("sent") << 200 << Message();
    // A refused reset gets a fixed message; the body is the same "{}" in both rows.
    QTest::newRow("rate limited") << 429 << Message(QStringLiteral("Failed to send reset email"));
}

void SupabaseManagerTest::resetPasswordAnswers() {
    QFETCH(int, status);
    QFETCH(std::optional<QString>, message);
    AccountFixture f;
    f.server.route("POST", QStringLiteral("/auth/v1/recover"), [&](const RecordedRequest &) {
        return FakeResponse{status, "{}"};
    });
    QCOMPARE(awaitTask(f.makeManager().resetPassword(QStringLiteral("ann@example.com"))), message);
    // The recover request carries only the email.
    QCOMPARE(jsonOf(f.server.requestsTo(QStringLiteral("/auth/v1/recover")).first()),
             QJsonObject({{QStringLiteral("email"), QStringLiteral("ann@example.com")}}));
}

void SupabaseManagerTest::requestsThatCannotBeSent_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("anonKey");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("configured");
    // A missing URL or a missing anon key both leave the client unconfigured and give "Invalid
    // URL".
    QTest::newRow("no project configured")
        << QString() << QString() << QStringLiteral("Invalid URL") << false;
    QTest::newRow("no anon key") << QStringLiteral("https://example.supabase.co") << QString()
                                 << QStringLiteral("Invalid URL") << false;
    // The client is configured, but plain http to a remote host is refused before anything is
    // sent.
    QTest::newRow("plain http to another machine")
        << QStringLiteral("http://example.supabase.co") << QStringLiteral("key")
        << QStringLiteral("The account service must use https") << true;
    // The space makes the host invalid, so even a configured client gives "Invalid URL".
    QTest::newRow("not an address") << QStringLiteral("https://exa mple") << QStringLiteral("key")
                                    << QStringLiteral("Invalid URL") << true;
    QTest::newRow("nothing listens") << FakeHttpServer::unreachableUrl().toString() << QStringLiteral("key")
                                     << QStringLiteral("Network error") << true;
    // This machine by name is as good as by address (nothing listens there either).
    QUrl localhost = FakeHttpServer::unreachableUrl();
    localhost.setHost(QStringLiteral("localhost"));
    QTest::newRow("localhost") << localhost.toString() << QStringLiteral("key")
                               << QStringLiteral("Network error") << true;
}

void SupabaseManagerTest::requestsThatCannotBeSent() {
    QFETCH(QString, url);
    QFETCH(QString, anonKey);
    QFETCH(QString, message);
    QFETCH(bool, configured);

    AccountFixture f;
    // These overrides replace the ones the fixture's constructor set, and must come before
    // makeManager builds the client.
    Config::setOverride(QStringLiteral("ov.supabaseURL"), url);
    Config::setOverride(QStringLiteral("ov.supabaseAnonKey"), anonKey);
    SupabaseManager &manager = f.makeManager();
    QCOMPARE(manager.isConfigured(), configured);
    const QString email = QStringLiteral("ann@example.com");
    // All three operations fail the same way, with the same message.
    QCOMPARE(awaitTask(manager.signIn(email, QStringLiteral("pw"))), Message(message));
    QCOMPARE(awaitTask(manager.signUp(email, QStringLiteral("pw"))), Message(message));
    QCOMPARE(awaitTask(manager.resetPassword(email)), Message(message));
}

void SupabaseManagerTest::appleTokenExchange_data() {
    QTest::addColumn<std::optional<QByteArray>>("identityToken");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("signedIn");
    // A token leads to one id_token exchange and a session.
    QTest::newRow("token") << std::optional<QByteArray>("apple.jwt.token") << 1 << true;
    QTest::newRow("no token") << std::optional<QByteArray>() << 0 << false;
    // These bytes are not valid UTF-8, so the token is dropped and nothing is sent.
    QTest::newRow("token not UTF-8") << std::optional<QByteArray>("\xff\xfe") << 0 << false;
}

void SupabaseManagerTest::appleTokenExchange() {
    QFETCH(std::optional<QByteArray>, identityToken);
    QFETCH(int, requests);
    QFETCH(bool, signedIn);

    AccountFixture f;
    // The answer is decoded whatever its status.
    f.answerToken(QStringLiteral("id_token"), {400, sessionBody("a", "r")});
    SupabaseManager &manager = f.makeManager();
    QCoro::waitFor(manager.signInWithApple(AppleIDCredential{identityToken}));
    QCOMPARE(f.server.requests.size(), requests);
    QCOMPARE(manager.isAuthenticated(), signedIn);
    // The exchange body names the provider and passes the identity token as text.
    if (requests > 0)
        QCOMPARE(jsonOf(f.tokenRequests(QStringLiteral("id_token")).first()),
                 QJsonObject({{QStringLiteral("provider"), QStringLiteral("apple")},
                              {QStringLiteral("id_token"), QStringLiteral("apple.jwt.token")}}));
}

// Signing out is local at once; ending the session at the service is best effort.
void SupabaseManagerTest::signOutNeedsNoNetwork() {
    // Sign in first, then check that sign out needs nothing from the service.
    AccountFixture f;
    f.answerToken(QStringLiteral("password"), {200, sessionBody("a", "r")});
    SupabaseManager &manager = f.makeManager();
    QCOMPARE(awaitTask(manager.signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw"))), Message());
    QVERIFY(manager.isAuthenticated());
    // Pointing the client at an address where nothing listens means the logout call cannot reach
    // the fake server.
    Config::setOverride(QStringLiteral("ov.supabaseURL"), FakeHttpServer::unreachableUrl().toString());
    const qsizetype requestsBefore = f.server.requests.size();

    // Not awaited yet: state and both stored tokens are cleared before the coroutine's first
    // suspension returns control.
    QCoro::Task<> signingOut = manager.signOut();
    QVERIFY(!manager.isAuthenticated());
    QCOMPARE(manager.userEmail(), QString());
    QCOMPARE(manager.userId(), QString());
    QCOMPARE(f.stored(SupabaseManager::accessTokenKey), Message());
    QCOMPARE(f.stored(SupabaseManager::refreshTokenKey), Message());
    QCoro::waitFor(std::move(signingOut));
    // The fake server saw no new request, so ending the session at the service did not reach it.
    QCOMPARE(f.server.requests.size(), requestsBefore);
}

void SupabaseManagerTest::signOutEndsTheSessionAtTheService() {
    AccountFixture f;
    f.answerToken(QStringLiteral("password"), {200, sessionBody("a", "r")});
    SupabaseManager &manager = f.makeManager();
    QCOMPARE(awaitTask(manager.signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw"))), Message());
    QCoro::waitFor(manager.signOut());

    // Exactly one POST to logout, with the session's access token as bearer and the anon key.
    const QList<RecordedRequest> logouts = f.server.requestsTo(QStringLiteral("/auth/v1/logout"));
    QCOMPARE(logouts.size(), 1);
    QCOMPARE(logouts.first().method, QByteArray("POST"));
    QCOMPARE(logouts.first().header("Authorization"), QByteArray("Bearer a"));
    QCOMPARE(logouts.first().header("apikey"), QByteArray("anon-key"));
}

// A stored session whose access token has expired is not refreshed just to be signed out.
void SupabaseManagerTest::signOutDuringTheRestoreRefreshesNothing() {
    AccountFixture f;
    f.server.route("GET", QStringLiteral("/auth/v1/user"), [](const RecordedRequest &) {
        return FakeResponse{401, R"({"msg":"invalid JWT"})"};
    });
    f.answerToken(QStringLiteral("refresh_token"), {200, sessionBody("a2", "r2")});
    f.storeTokens(QStringLiteral("a1"), QStringLiteral("r1"));
    // Built directly rather than through makeManager, so the restore is still pending when signOut
    // starts.
    f.manager = std::make_unique<SupabaseManager>(f.secrets);
    QCoro::waitFor(f.manager->signOut());
    // Waits for the interrupted restore to end before checking what it did.
    QTRY_VERIFY(!f.manager->isRestoring());

    // The expired session was not refreshed, even though a refresh answer was ready.
    QCOMPARE(f.tokenRequests(QStringLiteral("refresh_token")).size(), 0);
    QVERIFY(!f.manager->isAuthenticated());
    QCOMPARE(f.stored(SupabaseManager::accessTokenKey), Message());
    QCOMPARE(f.stored(SupabaseManager::refreshTokenKey), Message());
    // Logout used the stored access token a1, the one the service had rejected.
    QCOMPARE(f.server.requestsTo(QStringLiteral("/auth/v1/logout")).first().header("Authorization"),
             QByteArray("Bearer a1"));
}

ORVANE_TEST_MAIN(SupabaseManagerTest)
#include "SupabaseManagerTest.moc"
