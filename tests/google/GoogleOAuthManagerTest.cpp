/*
 * Runs the Google sign-in manager against a fake Google server, a file-only secret store in a
 * temporary folder and a scripted browser. Each test builds an OAuthFixture, optionally stores
 * tokens or scripts the fake's answers, and then calls makeManager. makeManager creates the
 * manager, installs playBrowser as its browser opener and waits until stored state has been
 * restored. playBrowser opens the start address without following redirects and passes the
 * resulting authorization address to signIn, which calls the redirect address with whatever
 * browserAnswer returns. Tests then await connect, validAccessToken or disconnect and check
 * messages, stored secrets, expiry and the requests the fake recorded.
 */
#include "support/TestEnvironment.h"

#include "google/AuthorizationRequest.h"
#include "google/GoogleOAuthManager.h"
#include "platform/Config.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"

#include "support/AwaitTask.h"
#include "support/FakeGoogleServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// What the browser sends back to the redirect address, given the authorization request's
// query; nothing when the user never finishes in the browser.
using BrowserAnswer = std::function<std::optional<QString>(const QUrlQuery &authorization)>;

// Builds a browser answer that always finishes the sign-in. The authorization request's own state
// is appended so the callback matches what the manager sent; for example "code=abc" with state
// "xyz" becomes "code=abc&state=xyz".
BrowserAnswer answerWith(const QString &parameters) {
    return [parameters](const QUrlQuery &authorization) -> std::optional<QString> {
        return parameters + QStringLiteral("&state=") + authorization.queryItemValue(QStringLiteral("state"));
    };
}

// A Google connection over a private secret store, a fake Google and a test browser.
struct OAuthFixture {
    // Preferences and setting overrides left by earlier tests are cleared before the fake server
    // is started, so values such as a stored token expiry or an overridden service address do not
    // carry over.
    OAuthFixture() {
        Preferences().clear();
        Config::clearOverrides();
        google = std::make_unique<FakeGoogleServer>();
    }

    // The test browser signs in at once: its code is not held unless a test asks.
    GoogleOAuthManager &makeManager(std::chrono::milliseconds callbackTimeout = 5s,
                                    std::chrono::milliseconds codeHold = 0ms) {
        // A port of 0 leaves the callback port to the system. callbackTimeout bounds how long
        // connect waits for the browser.
        const GoogleOAuthOptions options{0, callbackTimeout, {.codeHold = codeHold}};
        // Replacing the manager destroys the previous one, so a reference returned by an earlier
        // makeManager call must not be used afterwards.
        manager = std::make_unique<GoogleOAuthManager>(secrets, options);
        manager->setBrowserOpener([this](const QUrl &url) { playBrowser(url); });
        // isConnected only reflects stored tokens once restoring has ended. The result of qWaitFor
        // is ignored, so a restore that never ends only costs its default timeout instead of
        // failing here.
        Q_UNUSED(QTest::qWaitFor([this] { return !manager->isRestoring(); }));
        return *manager;
    }

    // The browser is handed the one-time start address; it goes on where that leads.
    void playBrowser(const QUrl &start) {
        startAddress = start;
        QNetworkRequest request(start);
        // The start address answers with a redirect to the authorization request. Manual policy
        // keeps that redirect as a Location header, and signIn then plays the user's part at
        // Google.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = browser.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            // Without a Location header, the start address answered with a page of its own instead
            // of sending the browser on, for example when the sign-in was cancelled. That page is
            // kept for the test to inspect.
            if (reply->hasRawHeader("Location"))
                signIn(QUrl::fromEncoded(reply->rawHeader("Location")));
            else
                browserPage = reply->readAll();
        });
    }

    // Records the authorization address and builds the callback from browserAnswer. An empty
    // answer stops here and no callback is made, which is how a user who never finishes in the
    // browser is modelled.
    void signIn(const QUrl &url) {
        authorizationURL = url;
        const QUrlQuery authorization(url);
        const std::optional<QString> answer = browserAnswer(authorization);
        if (!answer)
            return;
        QUrl redirect(authorization.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        // Tolerant mode keeps an already encoded value such as "4%2F0Abc" exactly as written, so
        // the manager receives the code in the form Google would send it.
        redirect.setQuery(*answer, QUrl::TolerantMode);
        // The reply to the callback is the page the manager shows once the code has been
        // exchanged, for example one containing "Connected!".
        QNetworkReply *reply = browser.get(QNetworkRequest(redirect));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            browserPage = reply->readAll();
            reply->deleteLater();
        });
    }

    // Reads a secret synchronously by awaiting the store's task; an empty result means the key is
    // absent.
    std::optional<QString> stored(const QString &key) { return awaitTask(secrets.read(key)); }

    // Writes only the tokens that are given and leaves absent ones untouched. Tests call this
    // before makeManager so that restoring finds them.
    void storeTokens(std::optional<QString> access, std::optional<QString> refresh) {
        if (access)
            secrets.write(GoogleOAuthManager::accessTokenKey, *access);
        if (refresh)
            secrets.write(GoogleOAuthManager::refreshTokenKey, *refresh);
    }

    // Declared before secrets, so the folder exists when the store's file path is built from it.
    QTemporaryDir dir;
    // The file-only backend keeps every secret in this temporary file, so each fixture starts with
    // an empty store.
    SecretStore secrets{{.fallbackPath = dir.filePath(QStringLiteral("secrets.json")),
                         .backend = SecretStore::Backend::FileOnly}};
    std::unique_ptr<FakeGoogleServer> google;
    QNetworkAccessManager browser;
    // The default callback carries a percent-encoded code and an extra scope item.
    BrowserAnswer browserAnswer = answerWith(QStringLiteral("code=4%2F0Abc&scope=x"));
    QUrl startAddress;
    QUrl authorizationURL;
    QByteArray browserPage;
    // Declared last, so it is destroyed first, before the browser, server and store it uses.
    std::unique_ptr<GoogleOAuthManager> manager;
};

// Parses a recorded form body as a query. Values stay percent-encoded unless they are read with
// FullyDecoded.
QUrlQuery formOf(const RecordedRequest &request) {
    return QUrlQuery(QString::fromUtf8(request.body));
}

// Returns the seconds from now until the given time; for example, an expiry one hour ahead gives
// about 3600. An absent expiry gives -1e9, so no window check can pass.
double secondsUntil(const std::optional<QDateTime> &when) {
    return when ? QDateTime::currentDateTimeUtc().msecsTo(*when) / 1000.0 : -1e9;
}

} // namespace

class GoogleOAuthManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connectStoresTokensFromTheCodeExchange();
    void eachConnectionHasItsOwnState();
    void launcherArgumentsGiveAnotherAccountNothing();
    void failedConnectionSaysWhy_data();
    void failedConnectionSaysWhy();
    void unreachableTokenServiceFailsTheConnection();
    void connectionThatCannotStart_data();
    void connectionThatCannotStart();
    void waitForTheBrowserEndsByTimeOutOrCancel();
    void validAccessTokenRefreshesOnlyWhenDue_data();
    void validAccessTokenRefreshesOnlyWhenDue();
    void tokenAnswerWithoutExpiryOrRefreshToken();
    void disconnectForgetsTokensButNotUploads_data();
    void disconnectForgetsTokensButNotUploads();
    void connectedAtStartWhenAnAccessTokenIsStored();
};

// The checks below show that the fake's default exchange answer is access-1 and refresh-1, valid
// for one hour.
void GoogleOAuthManagerTest::connectStoresTokensFromTheCodeExchange() {
    OAuthFixture f;
    GoogleOAuthManager &manager = f.makeManager();
    QCoro::waitFor(manager.connect());

    QCOMPARE(manager.errorMessage(), QString());
    QVERIFY(manager.isConnected());
    QVERIFY(!manager.isConnecting());
    QCOMPARE(f.stored(GoogleOAuthManager::accessTokenKey), QStringLiteral("access-1"));
    QCOMPARE(f.stored(GoogleOAuthManager::refreshTokenKey), QStringLiteral("refresh-1"));
    // Allows 60 seconds of slack around the hour for the time the test itself takes.
    QVERIFY(qAbs(secondsUntil(manager.tokenExpiry()) - 3600) < 60);
    // The browser's page arrives asynchronously after connect has returned, so it is polled.
    QTRY_VERIFY(f.browserPage.contains("Connected!"));

    // The authorization request: the fixed parameters, a state and an S256 challenge.
    QCOMPARE(f.authorizationURL.path(), QStringLiteral("/o/oauth2/v2/auth"));
    const QUrlQuery authorization(f.authorizationURL);
    const auto param = [&](const char *name) {
        return authorization.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    QCOMPARE(param("client_id"), QStringLiteral("test-client.apps.googleusercontent.com"));
    QCOMPARE(param("redirect_uri"), manager.redirectURI());
    QVERIFY(manager.redirectURI().startsWith(QStringLiteral("http://127.0.0.1:")));
    QVERIFY(manager.redirectURI().endsWith(QStringLiteral("/oauth/callback")));
    QCOMPARE(param("response_type"), QStringLiteral("code"));
    QCOMPARE(param("scope"), QStringLiteral("https://www.googleapis.com/auth/photoslibrary.appendonly"));
    QCOMPARE(param("access_type"), QStringLiteral("offline"));
    QCOMPARE(param("prompt"), QStringLiteral("consent"));
    QCOMPARE(param("code_challenge_method"), QStringLiteral("S256"));
    QVERIFY(param("state").size() >= 16);

    // The exchange: the code as it stood in the redirect, and the verifier of that challenge.
    const QList<RecordedRequest> exchanges = f.google->tokenRequests(QStringLiteral("authorization_code"));
    // Exactly one code exchange reached the fake.
    QCOMPARE(exchanges.size(), 1);
    // The raw body must carry the code as the redirect wrote it, with the slash still encoded, and
    // not decoded and encoded again in some other form.
    QVERIFY2(exchanges.first().body.contains("code=4%2F0Abc&"), exchanges.first().body.constData());
    QCOMPARE(exchanges.first().header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    const QUrlQuery form = formOf(exchanges.first());
    // Hashing the verifier sent in the exchange must give the challenge sent in the authorization
    // request; this ties the exchange to that request.
    QCOMPARE(s256Challenge(form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded)),
             param("code_challenge"));
    QCOMPARE(form.queryItemValue(QStringLiteral("client_secret")),
             QStringLiteral("UQTDEH-Ng0BbNa9ZdHb7LjYm8KqCb9PxOd5"));
    // The exchange repeats the same redirect address that the authorization request used.
    QCOMPARE(form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), manager.redirectURI());
}

// Two sign-ins on one manager must each get a fresh state. The second connect overwrites
// authorizationURL through the test browser.
void GoogleOAuthManagerTest::eachConnectionHasItsOwnState() {
    OAuthFixture f;
    GoogleOAuthManager &manager = f.makeManager();
    QCoro::waitFor(manager.connect());
    const QString first = QUrlQuery(f.authorizationURL).queryItemValue(QStringLiteral("state"));
    QCoro::waitFor(manager.connect());
    QVERIFY(QUrlQuery(f.authorizationURL).queryItemValue(QStringLiteral("state")) != first);
}

// Another account on this machine reads the address the browser is started with (a
// launcher's command line is public in /proc). It holds no state, no challenge and no
// client. Opening it before the user's browser does, and bringing back a code at once
// with the state it led to, gets that code held; the user's browser, coming second, cancels
// the sign-in, and the other account's code is never exchanged.
void GoogleOAuthManagerTest::launcherArgumentsGiveAnotherAccountNothing() {
    OAuthFixture f;
    // A code hold of 2 s keeps an early callback waiting long enough for the user's browser to
    // arrive within the test.
    GoogleOAuthManager &manager = f.makeManager(5s, 2s);
    QUrl launched;
    // This opener only records the address, so nothing visits it until the test does so itself.
    manager.setBrowserOpener([&launched](const QUrl &url) { launched = url; });
    QCoro::Task<> connecting = manager.connect();
    QTRY_VERIFY(launched.isValid());
    QCOMPARE(launched.scheme(), QStringLiteral("http"));
    QCOMPARE(launched.host(), QStringLiteral("127.0.0.1"));
    QVERIFY(launched.path().startsWith(QStringLiteral("/oauth/start/")));
    // The address is a bare path with no query or fragment, so reading it from the command line
    // reveals neither the state nor the challenge.
    QVERIFY2(!launched.hasQuery() && !launched.hasFragment(), qPrintable(launched.toString()));

    // The other account comes first, is led to Google with the state, and is back at once.
    QNetworkAccessManager other;
    QNetworkRequest peek(launched);
    peek.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *peeked = other.get(peek);
    QTRY_VERIFY(peeked->isFinished());
    const QUrlQuery stolen(QUrl::fromEncoded(peeked->rawHeader("Location")));
    peeked->deleteLater();
    QVERIFY(stolen.hasQueryItem(QStringLiteral("state")));
    QUrl redirect(stolen.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    // The forged callback uses the other account's own code together with the genuine state it was
    // led to.
    redirect.setQuery(QStringLiteral("code=theirs&state=") + stolen.queryItemValue(QStringLiteral("state")));
    QNetworkReply *delivered = other.get(QNetworkRequest(redirect));
    // 300 ms is well inside the 2 s hold, so the forged callback must still be waiting for its
    // answer.
    QTest::qWait(300);
    QVERIFY(!delivered->isFinished()); // held

    // The user's browser arrives: the sign-in is cancelled, and both it and the page say why.
    f.playBrowser(launched);
    // The second opening of the start address ends the sign-in; connect returns with the reason.
    QCoro::waitFor(connecting);
    const QString why =
        QStringLiteral("The sign-in address was opened twice, perhaps by another program on this "
                       "computer, so the sign-in was cancelled to keep your Google account safe. "
                       "Please try again.");
    QCOMPARE(manager.errorMessage(), QStringLiteral("Sign in failed: ") + why);
    QVERIFY(!manager.isConnecting());
    // An empty authorization address means playBrowser got no redirect and signIn never ran.
    QVERIFY(f.authorizationURL.isEmpty()); // the user's browser was not sent on
    QTRY_VERIFY2(f.browserPage.contains(why.toHtmlEscaped().toUtf8()), f.browserPage.constData());
    // The held callback is answered only after the cancellation, and not with the success page.
    QTRY_VERIFY(delivered->isFinished());
    QVERIFY(!delivered->readAll().contains("Connected!"));
    delivered->deleteLater();
    // No code exchange was made, so the forged code was never exchanged.
    QVERIFY(f.google->tokenRequests(QStringLiteral("authorization_code")).isEmpty());
    QVERIFY(!manager.isConnected());
    QCOMPARE(f.stored(GoogleOAuthManager::accessTokenKey), std::nullopt);
}

// Each row gives the callback query, the body the fake returns with status 400 to any exchange,
// and the expected message.
void GoogleOAuthManagerTest::failedConnectionSaysWhy_data() {
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QByteArray>("tokenAnswer");
    QTest::addColumn<QString>("message");

    const QString code = QStringLiteral("code=abc");
    QTest::newRow("access denied at Google") << QStringLiteral("error=access_denied") << QByteArray()
                                             << QStringLiteral("Sign in failed: Access was denied at Google");
    QTest::newRow("redirect without code")
        << QStringLiteral("scope=x") << QByteArray() << QStringLiteral("Sign in failed: No code in callback");
    // The expected text comes from Qt's own parse error for the same input, so the row follows
    // Qt's wording.
    QJsonParseError parseError;
    QJsonDocument::fromJson("<html>oops</html>", &parseError);
    QTest::newRow("token answer not JSON") << code << QByteArray("<html>oops</html>")
                                           << QStringLiteral("Sign in failed: ") + parseError.errorString();
    // The body is valid JSON but holds no access token.
    QTest::newRow("token answer without access token")
        << code << QByteArray(R"({"error":"invalid_grant"})")
        << QStringLiteral("Sign in failed: Failed to exchange auth code");
}

void GoogleOAuthManagerTest::failedConnectionSaysWhy() {
    QFETCH(QString, browser);
    QFETCH(QByteArray, tokenAnswer);
    QFETCH(QString, message);

    OAuthFixture f;
    f.browserAnswer = answerWith(browser);
    // Every code exchange gets status 400 with the row's body.
    f.google->exchangeAnswer = [tokenAnswer](const RecordedRequest &) {
        return FakeResponse{400, tokenAnswer};
    };
    GoogleOAuthManager &manager = f.makeManager();
    QCoro::waitFor(manager.connect());

    QCOMPARE(manager.errorMessage(), message);
    QVERIFY(!manager.isConnected());
    QVERIFY(!manager.isConnecting());
    QCOMPARE(f.stored(GoogleOAuthManager::accessTokenKey), std::nullopt);
    // The browser's page is sent once the code has been exchanged, and tells how that went.
    QTRY_VERIFY(!f.browserPage.isEmpty());
    QVERIFY(!f.browserPage.contains("Connected!"));
    // The page shows the message without its "Sign in failed: " prefix and HTML-escaped, for
    // example the JSON parse error text.
    QVERIFY2(f.browserPage.contains(
                 message.mid(QStringLiteral("Sign in failed: ").size()).toHtmlEscaped().toUtf8()),
             f.browserPage.constData());
}

void GoogleOAuthManagerTest::unreachableTokenServiceFailsTheConnection() {
    OAuthFixture f;
    // Points the token exchange at an address where nothing listens.
    Config::setOverride(QStringLiteral("ov.googleTokenURL"), FakeHttpServer::unreachableUrl().toString());
    GoogleOAuthManager &manager = f.makeManager();
    QCoro::waitFor(manager.connect());
    // Only the start of the message is fixed; the rest is the network error's own text.
    QVERIFY2(manager.errorMessage().startsWith(QStringLiteral("Sign in failed: Connection refused")),
             qPrintable(manager.errorMessage()));
    QVERIFY(!manager.isConnected());
}

void GoogleOAuthManagerTest::connectionThatCannotStart_data() {
    QTest::addColumn<bool>("portBusy");
    QTest::addColumn<QString>("clientID");
    QTest::addColumn<QString>("message");
    QTest::newRow("callback port busy")
        << true << QStringLiteral("id")
        << QStringLiteral("Could not start local server: Could not bind port %1");
    QTest::newRow("no client id configured")
        << false << QString()
        << QStringLiteral("Google Photos is not configured: set the preference ov.googleClientID or the "
                          "environment variable ORVANE_GOOGLE_CLIENT_ID to the application's Google "
                          "client ID");
}

void GoogleOAuthManagerTest::connectionThatCannotStart() {
    QFETCH(bool, portBusy);
    QFETCH(QString, clientID);
    QFETCH(QString, message);

    OAuthFixture f;
    // The second row's empty override gives the "not configured" message, so an empty client ID
    // counts as none.
    Config::setOverride(QStringLiteral("ov.googleClientID"), clientID);
    // The occupant holds a local port for the rest of the test, so the manager cannot bind it. In
    // the other row, port 0 lets the manager choose a free port.
    QTcpServer occupant;
    quint16 port = 0;
    if (portBusy) {
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        port = occupant.serverPort();
    }
    GoogleOAuthManager manager(f.secrets, GoogleOAuthOptions{port, 5s});
    // If connect gets as far as opening a browser, the test fails.
    manager.setBrowserOpener([](const QUrl &) { QFAIL("no browser may open"); });
    QCoro::waitFor(manager.connect());
    // Fills in the busy port, so a port of 40000 gives "Could not bind port 40000".
    QCOMPARE(manager.errorMessage(), message.contains(QLatin1String("%1")) ? message.arg(port) : message);
    QVERIFY(!manager.isConnecting());
}

void GoogleOAuthManagerTest::waitForTheBrowserEndsByTimeOutOrCancel() {
    OAuthFixture f;
    // The browser never calls back, so only the timeout or a cancel can end the wait.
    f.browserAnswer = [](const QUrlQuery &) {
        return std::nullopt;
    };
    GoogleOAuthManager &impatient = f.makeManager(100ms);
    QCoro::waitFor(impatient.connect());
    QCOMPARE(impatient.errorMessage(), QStringLiteral("Sign in failed: Timed out waiting for the browser"));
    QVERIFY(!impatient.isConnecting());

    // Making a new manager destroys the impatient one, which is not touched again.
    GoogleOAuthManager &manager = f.makeManager();
    // The cancel is posted to the event loop so that it runs after connect has begun waiting. A
    // cancelled sign-in leaves no error message.
    manager.setBrowserOpener(
        [&manager](const QUrl &) { QTimer::singleShot(0, &manager, [&] { manager.cancelConnect(); }); });
    QCoro::waitFor(manager.connect());
    QCOMPARE(manager.errorMessage(), QString());
    QVERIFY(!manager.isConnecting());
    QVERIFY(!manager.isConnected());
}

// With the fake granting "fresh", the rows place the refresh threshold somewhere between 30 s and
// 120 s of remaining validity. A missing expiry or a missing access token also forces a refresh.
// Without a refresh token, no request is made. A 200 answer carrying an error counts as a refused
// refresh.
void GoogleOAuthManagerTest::validAccessTokenRefreshesOnlyWhenDue_data() {
    QTest::addColumn<std::optional<int>>("expiresInSeconds");
    QTest::addColumn<bool>("hasAccessToken");
    QTest::addColumn<bool>("hasRefreshToken");
    QTest::addColumn<QByteArray>("refreshAnswer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("refreshes");

    const QByteArray granted = R"({"access_token":"fresh","expires_in":3600})";
    QTest::newRow("valid for 2 more minutes")
        << std::optional<int>(120) << true << true << granted << QStringLiteral("stored") << 0;
    QTest::newRow("expires in 30 s") << std::optional<int>(30) << true << true << granted
                                     << QStringLiteral("fresh") << 1;
    QTest::newRow("no expiry stored")
        << std::optional<int>() << true << true << granted << QStringLiteral("fresh") << 1;
    QTest::newRow("no access token") << std::optional<int>(3600) << false << true << granted
                                     << QStringLiteral("fresh") << 1;
    QTest::newRow("expired, no refresh token") << std::optional<int>(-10) << true << false << granted
                                               << QStringLiteral("Not signed in to Google") << 0;
    QTest::newRow("refresh refused") << std::optional<int>(30) << true << true
                                     << QByteArray(R"({"error":"invalid_grant"})")
                                     << QStringLiteral("Failed to refresh token — please reconnect") << 1;
}

void GoogleOAuthManagerTest::validAccessTokenRefreshesOnlyWhenDue() {
    QFETCH(std::optional<int>, expiresInSeconds);
    QFETCH(bool, hasAccessToken);
    QFETCH(bool, hasRefreshToken);
    QFETCH(QByteArray, refreshAnswer);
    QFETCH(QString, result);
    QFETCH(int, refreshes);

    OAuthFixture f;
    f.google->refreshAnswer = [refreshAnswer](const RecordedRequest &) {
        return FakeResponse{200, refreshAnswer};
    };
    // Tokens are stored before the manager is made, so restoring loads them.
    f.storeTokens(hasAccessToken ? std::optional<QString>(QStringLiteral("stored")) : std::nullopt,
                  hasRefreshToken ? std::optional<QString>(QStringLiteral("refresh-1")) : std::nullopt);
    GoogleOAuthManager &manager = f.makeManager();
    // Rows without an expiry leave it unset; the fixture has cleared any stored value.
    if (expiresInSeconds)
        manager.setTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(*expiresInSeconds));
    // Getting a token, or failing to, must not change the connection state.
    const bool wasConnected = manager.isConnected();

    const Result<QString> token = awaitTask(manager.validAccessToken());
    // Success and failure are compared against one column: either the token or the error message.
    QCOMPARE(token.ok() ? token.value() : token.error().message, result);
    QCOMPARE(f.google->refreshCount, refreshes);
    QCOMPARE(manager.isConnected(), wasConnected);
    // A refresh keeps the stored refresh token even though the granted answer carries none, unlike
    // a code exchange (see the next test).
    QCOMPARE(f.stored(GoogleOAuthManager::refreshTokenKey),
             hasRefreshToken ? std::optional<QString>(QStringLiteral("refresh-1")) : std::nullopt);
    if (refreshes > 0) {
        // The refresh request sends the stored refresh token together with the client's
        // credentials.
        const QUrlQuery form = formOf(f.google->tokenRequests(QStringLiteral("refresh_token")).first());
        QCOMPARE(form.queryItemValue(QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
        QCOMPARE(form.queryItemValue(QStringLiteral("client_id")),
                 QStringLiteral("test-client.apps.googleusercontent.com"));
        QCOMPARE(form.queryItemValue(QStringLiteral("client_secret")),
                 QStringLiteral("UQTDEH-Ng0BbNa9ZdHb7LjYm8KqCb9PxOd5"));
    }
}

void GoogleOAuthManagerTest::tokenAnswerWithoutExpiryOrRefreshToken() {
    OAuthFixture f;
    f.google->exchangeAnswer = [](const RecordedRequest &) {
        return FakeResponse{200, R"({"access_token":"a"})"};
    };
    f.google->refreshAnswer = [](const RecordedRequest &) {
        return FakeResponse{200, R"({"access_token":"b"})"};
    };
    // Only a refresh token is stored; the exchange in connect is expected to remove it.
    f.storeTokens(std::nullopt, QStringLiteral("old-refresh"));
    GoogleOAuthManager &manager = f.makeManager();
    const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(30);
    // With 30 s left, the expiry falls inside the refresh window, so the later validAccessToken
    // call refreshes.
    manager.setTokenExpiry(expiry);

    // An exchange without "refresh_token" removes the stored one; without "expires_in" the expiry stays.
    QCoro::waitFor(manager.connect());
    QVERIFY(manager.isConnected());
    QCOMPARE(f.stored(GoogleOAuthManager::refreshTokenKey), std::nullopt);
    // The expiry is compared in whole seconds because only an unchanged value is being checked.
    QCOMPARE(manager.tokenExpiry()->toSecsSinceEpoch(), expiry.toSecsSinceEpoch());

    // A refresh token is put back so that the refresh can run; its answer also lacks "expires_in",
    // and the expiry again stays.
    f.storeTokens(std::nullopt, QStringLiteral("refresh-2"));
    QCOMPARE(awaitTask(manager.validAccessToken()).value(), QStringLiteral("b"));
    QCOMPARE(manager.tokenExpiry()->toSecsSinceEpoch(), expiry.toSecsSinceEpoch());
}

// Status 0 points the revoke address at nothing listening. revokedToken is the token the revoke
// request must carry: the refresh token when one is stored, otherwise the access token. An empty
// value means no request reaches the fake. revokeError is the expected start of the error message.
void GoogleOAuthManagerTest::disconnectForgetsTokensButNotUploads_data() {
    QTest::addColumn<bool>("refreshStored");
    QTest::addColumn<int>("revokeStatus"); // 0: nothing listens
    QTest::addColumn<QString>("revokedToken");
    QTest::addColumn<QString>("revokeError");
    QTest::newRow("grant revoked") << true << 200 << "r" << QString();
    QTest::newRow("only an access token") << false << 200 << "a" << QString();
    QTest::newRow("revocation refused") << true << 400 << "r"
                                        << "Google answered HTTP 400";
    QTest::newRow("revocation unreachable") << true << 0 << QString() << "Connection refused";
}

// Disconnecting is local at once; revoking the grant at Google is best effort.
void GoogleOAuthManagerTest::disconnectForgetsTokensButNotUploads() {
    QFETCH(bool, refreshStored);
    QFETCH(int, revokeStatus);
    QFETCH(QString, revokedToken);
    QFETCH(QString, revokeError);
    OAuthFixture f;
    // An upload record file in the same folder must survive the disconnect.
    const QString uploads = f.dir.filePath(QStringLiteral("google-uploads.json"));
    QFile file(uploads);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    f.storeTokens(QStringLiteral("a"),
                  refreshStored ? std::optional<QString>(QStringLiteral("r")) : std::nullopt);
    f.google->revokeAnswer = [revokeStatus](const RecordedRequest &) {
        return FakeResponse{revokeStatus, "{}"};
    };
    if (revokeStatus == 0)
        Config::setOverride(QStringLiteral("ov.googleRevokeURL"),
                            FakeHttpServer::unreachableUrl().toString());
    GoogleOAuthManager &manager = f.makeManager();
    // An expiry ten minutes ahead makes the manager connected before the disconnect.
    manager.setTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(600));
    QVERIFY(manager.isConnected());

    QCoro::Task<Status> disconnecting = manager.disconnect();
    // The connection state and expiry are cleared synchronously, before the revoke task is
    // awaited.
    QVERIFY(!manager.isConnected());
    QCOMPARE(manager.tokenExpiry(), std::nullopt);
    const Status revoked = QCoro::waitFor(disconnecting);
    // An empty expected prefix matches any message; the ok check on the next line is what requires
    // success in those rows.
    QCOMPARE(revoked.error().message.startsWith(revokeError), true);
    QCOMPARE(revoked.ok(), revokeError.isEmpty());
    const QList<RecordedRequest> revocations = f.google->http.requestsTo(QStringLiteral("/revoke"));
    QCOMPARE(revocations.size(), revokedToken.isEmpty() ? 0 : 1);
    if (!revokedToken.isEmpty())
        QCOMPARE(
            QUrlQuery(QString::fromUtf8(revocations.first().body)).queryItemValue(QStringLiteral("token")),
            revokedToken);
    QCOMPARE(f.stored(GoogleOAuthManager::accessTokenKey), std::nullopt);
    QCOMPARE(f.stored(GoogleOAuthManager::refreshTokenKey), std::nullopt);
    QVERIFY(QFile::exists(uploads));
    // The store is flushed so that a new manager reads what was written to disk.
    QCoro::waitFor(f.secrets.flush());
    // A fresh manager over the same store finds no tokens to restore.
    GoogleOAuthManager nextStart(f.secrets, GoogleOAuthOptions{0, 5s});
    QTRY_VERIFY(!nextStart.isRestoring());
    QVERIFY(!nextStart.isConnected());
}

void GoogleOAuthManagerTest::connectedAtStartWhenAnAccessTokenIsStored() {
    OAuthFixture f;
    f.storeTokens(QStringLiteral("expired"), std::nullopt);
    // A stored access token, with an expiry preference set, is enough to count as connected at
    // start.
    Preferences().setValue(GoogleOAuthManager::tokenExpiryKey, 1000.0);
    QVERIFY(f.makeManager().isConnected());
    // Starting makes no request to check or refresh the token.
    QCOMPARE(f.google->http.requests.size(), 0);
}

ORVANE_TEST_MAIN(GoogleOAuthManagerTest)
#include "GoogleOAuthManagerTest.moc"
