/*
 * Exercises CallbackServer, the local HTTP listener that takes the browser's OAuth redirect. Each
 * test starts a server on port 0, lets a Waiting run waitForCode as a coroutine, and sends raw
 * requests with exchange, which returns all the server wrote before closing. The checks cover the
 * status and page sent back, the code or error the wait yields, and that stray, forged, idle or
 * repeated requests neither end the wait early nor keep the real redirect out. The outcome is read
 * only after QTRY_VERIFY sees it set, because the coroutine finishes on the event loop.
 */
#include "support/TestEnvironment.h"

#include "google/CallbackServer.h"

#include "support/AwaitTask.h"

#include <QCoro/QCoroAbstractSocket>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The state every server here is built with. A redirect carrying any other state, or none, is
// refused without ending the wait.
const QString state = QStringLiteral("st4te");

// What a browser gets back for one raw request.
QCoro::Task<QByteArray> exchange(quint16 port, QByteArray request) {
    // An empty array means no connection within five seconds. Otherwise the reply is read once the
    // server disconnects, or after five seconds, so a server that keeps the socket open yields
    // whatever arrived by then.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!co_await qCoro(socket).waitForConnected(5s))
        co_return QByteArray();
    socket.write(request);
    co_await qCoro(socket).waitForDisconnected(5s);
    co_return socket.readAll();
}

// A minimal GET request for the given path and query, ended by the blank line that closes the
// headers.
QByteArray get(const QByteArray &target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The exact reply to a good redirect. It is compared whole, so any change to its headers or body
// must be made here too.
const QByteArray connectedPage = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
                                 "<html><body><h2>Connected! You can close this window.</h2></body></html>";

// Runs the wait in the background so a test can talk to the server meanwhile; a code
// that arrives is exchanged with the outcome given.
struct Waiting {
    // The lambda coroutine starts at once and is resumed by the event loop; it writes into
    // outcome, so a Waiting must outlive its wait. The given status is reported after any outcome,
    // an error included.
    Waiting(CallbackServer &server, std::chrono::milliseconds timeout, Status exchange = {}) {
        [](CallbackServer &s, std::chrono::milliseconds t, Status exchanged,
           std::optional<Result<QString>> &out) -> QCoro::Task<> {
            out.emplace(co_await s.waitForCode(t));
            s.reportConnection(exchanged);
        }(server, timeout, exchange, outcome);
    }
    // Empty until the wait finishes; tests poll it rather than read it straight after a request.
    std::optional<Result<QString>> outcome;
};

} // namespace

class CallbackServerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void redirectGivesCodeOrError_data();
    void redirectGivesCodeOrError();
    void strayRequestsAreAnsweredAndWaitGoesOn();
    void waitEndsOnTimeOutOrCancel();
    void listensOnLoopbackOnly();
    void busyPortIsReported();
    void idleConnectionsNeitherStallNorPileUp();
    void startAddressLeadsOnOnce();
};

void CallbackServerTest::redirectGivesCodeOrError_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QByteArray>("statusLine");

    // The %2F in the query must come back decoded as a slash in the code.
    QTest::newRow("code followed by more parameters")
        << QByteArray("/oauth/callback?code=4%2F0Abc&scope=x&state=st4te") << QStringLiteral("4/0Abc")
        << QString() << 0 << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("code last, before the protocol version")
        << QByteArray("/oauth/callback?state=st4te&code=xyz") << QStringLiteral("xyz") << QString() << 0
        << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("access denied, no code")
        << QByteArray("/oauth/callback?error=access_denied&state=st4te") << QString()
        << QStringLiteral("Access was denied at Google") << int(CallbackServer::AccessDenied)
        << QByteArray("HTTP/1.1 400 Bad Request");
    // An empty code parameter is treated like a missing code: a 400 page and NoCode.
    QTest::newRow("empty code") << QByteArray("/oauth/callback?code=&state=st4te") << QString()
                                << QStringLiteral("No code in callback") << int(CallbackServer::NoCode)
                                << QByteArray("HTTP/1.1 400 Bad Request");
}

void CallbackServerTest::redirectGivesCodeOrError() {
    QFETCH(QByteArray, target);
    QFETCH(QString, code);
    QFETCH(QString, error);
    QFETCH(int, errorCode);
    QFETCH(QByteArray, statusLine);

    // Port 0 lets the system pick a free port; server.port() then reports the one in use.
    CallbackServer server(0, state);
    QVERIFY(server.start().ok());
    Waiting waiting(server, 5s);
    const QByteArray page = QCoro::waitFor(exchange(server.port(), get(target)));
    // The reply can reach the client before the coroutine has stored its result, hence the
    // polling.
    QTRY_VERIFY(waiting.outcome.has_value());

    // On failure the whole page is printed.
    QVERIFY2(page.startsWith(statusLine), page.constData());
    // The page tells the truth: "Connected!" only when a code arrived.
    if (code.isEmpty()) {
        QVERIFY(!page.contains("Connected!"));
        QVERIFY(!waiting.outcome->ok());
        QCOMPARE(waiting.outcome->error().message, error);
        QCOMPARE(waiting.outcome->error().code, errorCode);
        QVERIFY2(page.contains(error.toUtf8()), page.constData());
    } else {
        QCOMPARE(page, connectedPage);
        QVERIFY(waiting.outcome->ok());
        QCOMPARE(waiting.outcome->value(), code);
    }
}

void CallbackServerTest::strayRequestsAreAnsweredAndWaitGoesOn() {
    CallbackServer server(0, state);
    QVERIFY(server.start().ok());
    Waiting waiting(server, 5s);

    QVERIFY(QCoro::waitFor(exchange(server.port(), get("/favicon.ico"))).startsWith("HTTP/1.1 404"));
    const QByteArray forged =
        QCoro::waitFor(exchange(server.port(), get("/oauth/callback?code=evil&state=other")));
    QVERIFY(forged.startsWith("HTTP/1.1 400"));
    QVERIFY(!forged.contains("Connected!"));
    QVERIFY(QCoro::waitFor(exchange(server.port(), get("/oauth/callback?code=nostate")))
                .startsWith("HTTP/1.1 400"));
    QVERIFY(!waiting.outcome);

    QCOMPARE(QCoro::waitFor(exchange(server.port(), get("/oauth/callback?code=real&state=st4te"))),
             connectedPage);
    QTRY_VERIFY(waiting.outcome.has_value());
    QCOMPARE(waiting.outcome->value(), QStringLiteral("real"));
}

void CallbackServerTest::waitEndsOnTimeOutOrCancel() {
    CallbackServer quiet(0, state);
    QVERIFY(quiet.start().ok());
    // No request is ever sent, so the 50 ms wait can only end by timing out.
    const Result<QString> timedOut = awaitTask(quiet.waitForCode(50ms));
    QCOMPARE(timedOut.error().message, QStringLiteral("Timed out waiting for the browser"));

    CallbackServer cancelled(0, state);
    QVERIFY(cancelled.start().ok());
    Waiting waiting(cancelled, 5s);
    // Cancelling while a wait is pending ends it with the Cancelled code.
    cancelled.cancel();
    QTRY_VERIFY(waiting.outcome.has_value());
    QCOMPARE(waiting.outcome->error().code, int(CallbackServer::Cancelled));
}

void CallbackServerTest::listensOnLoopbackOnly() {
    CallbackServer server(0, state);
    QVERIFY(server.start().ok());
    QHostAddress outside;
    // Keeps the last non-loopback IPv4 address found. A machine with none skips the test.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            outside = address;
    }
    if (outside.isNull())
        QSKIP("this machine has no address besides the loopback one");
    QTcpSocket socket;
    socket.connectToHost(outside, server.port());
    // A connection to that address must fail, which shows the server listens on the loopback
    // address only.
    QVERIFY(!socket.waitForConnected(2000));
}

void CallbackServerTest::busyPortIsReported() {
    // The occupant holds a loopback port, so a server given that same port must fail to start. Its
    // error gives the port in the message, CouldNotBind as the code and CallbackServer as the
    // domain.
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    CallbackServer server(occupant.serverPort(), state);
    const Status started = server.start();
    QVERIFY(!started.ok());
    QCOMPARE(started.error().message, QStringLiteral("Could not bind port %1").arg(occupant.serverPort()));
    QCOMPARE(started.error().code, int(CallbackServer::CouldNotBind));
    QCOMPARE(started.error().domain, QStringLiteral("CallbackServer"));
}

// Another local account holding connections that never send a request (or only part of
// one) can neither keep the browser's redirect out nor pile up descriptors.
void CallbackServerTest::idleConnectionsNeitherStallNorPileUp() {
    // Forty idle sockets are opened against limits of 300 ms and 8. The wait gets 10 s so it
    // cannot time out before the real redirect is served.
    CallbackServer server(0, state, CallbackServer::Limits{300ms, 8});
    QVERIFY(server.start().ok());
    Waiting waiting(server, 10s);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 40; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket->waitForConnected(2000));
        // Odd sockets send a request line with no blank line after it; even sockets send nothing
        // at all.
        if (i % 2)
            socket->write("GET /oauth/callback?code=evil&state=st4te HTTP/1.1\r\n"); // never finished
        idle.push_back(std::move(socket));
    }

    QCOMPARE(QCoro::waitFor(exchange(server.port(), get("/oauth/callback?code=real&state=st4te"))),
             connectedPage);
    QTRY_VERIFY(waiting.outcome.has_value());
    QCOMPARE(waiting.outcome->value(), QStringLiteral("real"));
    // Each idle socket must have been closed by the server within five seconds.
    for (const auto &socket : idle)
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 5000);
}

// The one-time start address: only its own name, asked with GET, leads on to Google, and only
// once; a second visit cancels the sign-in and says why.
void CallbackServerTest::startAddressLeadsOnOnce() {
    CallbackServer server(0, state);
    QVERIFY(server.start().ok());
    // The %2F checks that the redirect's Location carries the address in its encoded form.
    const QUrl authorization(QStringLiteral("https://accounts.example/o/oauth2/v2/auth?state=st4te&x=%2F"));
    const QUrl start = server.startAddress(authorization, QStringLiteral("t0ken"));
    // The start address is the loopback address and server port, followed by /oauth/start/ and the
    // given token.
    QCOMPARE(start.toString(), QStringLiteral("http://127.0.0.1:%1/oauth/start/t0ken").arg(server.port()));
    Waiting waiting(server, 5s);

    // A wrong token and a POST to the right one both get 404, and neither ends the wait.
    QVERIFY(QCoro::waitFor(exchange(server.port(), get("/oauth/start/other"))).startsWith("HTTP/1.1 404"));
    QVERIFY(QCoro::waitFor(exchange(server.port(), "POST /oauth/start/t0ken HTTP/1.1\r\nHost: x\r\n\r\n"))
                .startsWith("HTTP/1.1 404"));
    const QByteArray first = QCoro::waitFor(exchange(server.port(), get("/oauth/start/t0ken")));
    // The first GET is sent on with a 302 to the authorization address, and the wait goes on.
    const QByteArray redirect = "HTTP/1.1 302 Found\r\nLocation: " + authorization.toEncoded() + "\r\n";
    QVERIFY2(first.startsWith(redirect), first.constData());
    QVERIFY(!waiting.outcome);

    // A second GET ends the wait with StartReused and gets a 400 without a Location header. Its
    // page carries the error message, HTML-escaped.
    const QByteArray second = QCoro::waitFor(exchange(server.port(), get("/oauth/start/t0ken")));
    QTRY_VERIFY(waiting.outcome.has_value());
    QCOMPARE(waiting.outcome->error().code, int(CallbackServer::StartReused));
    QVERIFY(second.startsWith("HTTP/1.1 400"));
    QVERIFY(!second.contains("Location"));
    QVERIFY2(second.contains(waiting.outcome->error().message.toHtmlEscaped().toUtf8()), second.constData());
}

ORVANE_TEST_MAIN(CallbackServerTest)
#include "CallbackServerTest.moc"
