/*
 * Runs the loopback HTTP listener for one Google sign-in: a one-time start path redirects the
 * browser to the authorization address, and the callback path with a matching state yields the
 * code or a refusal. Every ending goes through finish, which keeps only the first outcome, stops
 * listening and emits finished for waitForCode. The order is start, startAddress, waitForCode,
 * then reportConnection once the code has been exchanged, which answers the browser held open
 * since the callback.
 */
#include "google/CallbackServer.h"

#include "google/CallbackRequest.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Enough for any browser's request head; a longer one is judged on what came.
constexpr qint64 maxRequestHead = 16 * 1024;
constexpr std::chrono::milliseconds acceptRetryDelay(250);

// The page says what happened: "Connected!" only once the code has been exchanged.
const QByteArray connectedPage = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
                                 "<html><body><h2>Connected! You can close this window.</h2></body></html>";
const QByteArray failedPage = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\n\r\n"
                              "<html><body><h2>Google Photos was not connected. You can close this window "
                              "and try again.</h2></body></html>";

// The reason is HTML-escaped before it goes into the page.
QByteArray failedPageSaying(const QString &reason) {
    return "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
           "<html><body><h2>Google Photos was not connected: " +
           reason.toHtmlEscaped().toUtf8() +
           "</h2><p>You can close this window and try again.</p></body></html>";
}
const QByteArray notFoundPage = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n"
                                "<html><body><h2>Not found</h2></body></html>";

Error callbackError(CallbackServer::ErrorCode code, const QString &description) {
    return Error(description, code, QStringLiteral("CallbackServer"));
}

} // namespace

CallbackServer::CallbackServer(quint16 port, QString expectedState, QObject *parent)
    : CallbackServer(port, std::move(expectedState), Limits{}, parent) {}

CallbackServer::CallbackServer(quint16 port, QString expectedState, Limits limits, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_expectedState(std::move(expectedState))
    , m_limits(limits) {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &CallbackServer::acceptConnections);
    QObject::connect(&m_server, &QTcpServer::acceptError, this, &CallbackServer::pauseAccepting);
}

CallbackServer::~CallbackServer() = default;

Status CallbackServer::start() {
    // Listening is on the IPv4 loopback only; with port 0 the system picks a port, and m_port
    // takes the one actually bound.
    if (m_server.listen(QHostAddress::LocalHost, m_port)) {
        m_port = m_server.serverPort();
        return {};
    }
    if (m_server.serverError() == QAbstractSocket::SocketResourceError)
        return callbackError(CouldNotCreateSocket, QStringLiteral("Could not create socket"));
    return callbackError(CouldNotBind, QStringLiteral("Could not bind port %1").arg(m_port));
}

quint16 CallbackServer::port() const {
    return m_server.isListening() ? m_server.serverPort() : m_port;
}

QUrl CallbackServer::startAddress(const QUrl &authorization, const QString &token) {
    m_authorization = authorization;
    m_startPath = startPathPrefix + token;
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(m_startPath));
}

QCoro::Task<Result<QString>> CallbackServer::waitForCode(std::chrono::milliseconds timeout) {
    // An outcome reached earlier returns at once; otherwise a timeout ends the wait through
    // finish, so m_outcome is set whenever it is read.
    if (!m_outcome) {
        const auto signalled = co_await qCoro(this, &CallbackServer::finished, timeout);
        if (!signalled)
            finish(callbackError(TimedOut, QStringLiteral("Timed out waiting for the browser")));
    }
    co_return *m_outcome;
}

void CallbackServer::cancel() {
    finish(callbackError(Cancelled, QStringLiteral("Connection cancelled")));
}

void CallbackServer::close() {
    m_server.close();
}

void CallbackServer::acceptConnections() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        m_awaitingRequest.append(socket);
        // The deadline timer lives on the socket, so it goes with it, and it drops only a socket
        // still waiting for its request head.
        QTimer::singleShot(m_limits.requestDeadline, socket, [this, socket] {
            if (m_awaitingRequest.contains(socket))
                drop(socket);
        });
        // Connections that say nothing must not crowd out the browser's.
        while (m_awaitingRequest.size() > m_limits.openConnections)
            drop(m_awaitingRequest.first());
    }
}

// Out of descriptors, say: try again a little later rather than at once, over and over.
void CallbackServer::pauseAccepting() {
    m_server.pauseAccepting();
    QTimer::singleShot(acceptRetryDelay, this, [this] { m_server.resumeAccepting(); });
}

void CallbackServer::drop(QTcpSocket *socket) {
    m_awaitingRequest.removeOne(socket);
    // Signals are cut before abort, so the disconnected handler cannot call drop a second time on
    // this socket.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void CallbackServer::readRequest(QTcpSocket *socket) {
    // peek leaves the bytes in the socket, so each readyRead judges the whole head so far, waiting
    // for the blank line that ends it or for 16 KiB.
    const QByteArray head = socket->peek(maxRequestHead);
    if (!head.contains("\r\n\r\n") && head.size() < maxRequestHead)
        return;
    // Once judged, the socket leaves the waiting list, so neither its deadline nor the connection
    // cap drops it while its answer is written.
    QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    m_awaitingRequest.removeOne(socket);
    answer(socket, head);
}

void CallbackServer::answer(QTcpSocket *socket, const QByteArray &head) {
    const CallbackRequest request = readCallbackRequest(head);
    QByteArray page = failedPage;
    // The start path is checked first, and then any path other than the callback gets 404; a
    // callback whose state does not match gets failedPage without ending the wait.
    if (!m_startPath.isEmpty() && request.path == m_startPath && request.method == "GET") {
        page = answerStart();
    } else if (request.path != callbackPath) {
        page = notFoundPage;
    } else if (!m_expectedState.isEmpty() && request.state == m_expectedState) {
        if (!request.code.isEmpty()) {
            // The page waits for the exchange of the code, so that it tells how that went.
            m_waitingBrowser = socket;
            // After a redirect, the code is held until codeHold has passed since then: with a 2 s
            // hold and a callback at 0.5 s, finish(code) runs 1.5 s later. A second start visit
            // meanwhile finishes first, failing the held browser and making that later finish do
            // nothing.
            const std::chrono::milliseconds early =
                m_startUsed ? m_limits.codeHold - std::chrono::milliseconds(m_sinceStart.elapsed())
                            : std::chrono::milliseconds(0);
            if (early.count() > 0)
                QTimer::singleShot(early, this, [this, code = request.code] { finish(code); });
            else
                finish(request.code);
            return;
        }
        // Only 'access_denied' is told apart; any other answer without a code ends as NoCode.
        const Error refused = request.error == QLatin1String("access_denied")
                                  ? callbackError(AccessDenied, QStringLiteral("Access was denied at Google"))
                                  : callbackError(NoCode, QStringLiteral("No code in callback"));
        finish(refused);
        page = failedPageSaying(refused.message);
    }
    socket->write(page);
    socket->disconnectFromHost();
}

// The first visit goes on to Google; a second means the address is known beyond the user's
// browser, and whatever sign-in follows cannot be trusted to be the user's.
QByteArray CallbackServer::answerStart() {
    if (!m_startUsed) {
        // The clock started here is what the code hold in answer measures from.
        m_startUsed = true;
        m_sinceStart.start();
        return "HTTP/1.1 302 Found\r\nLocation: " + m_authorization.toEncoded() +
               "\r\nCache-Control: no-store\r\nContent-Length: 0\r\n\r\n";
    }
    const Error reused = callbackError(
        StartReused,
        QStringLiteral("The sign-in address was opened twice, perhaps by another program on this "
                       "computer, so the sign-in was cancelled to keep your Google account "
                       "safe. Please try again."));
    finish(reused);
    return failedPageSaying(reused.message);
}

void CallbackServer::reportConnection(const Status &outcome) {
    // Does nothing when no browser is held, as when finish has already answered it with a failure.
    if (!m_waitingBrowser)
        return;
    m_waitingBrowser->write(outcome ? connectedPage : failedPageSaying(outcome.error().message));
    m_waitingBrowser->disconnectFromHost();
    m_waitingBrowser = nullptr;
}

void CallbackServer::finish(Result<QString> outcome) {
    // Later outcomes are ignored, such as a timeout after a code, or a held code after a refusal
    // or a reused start address.
    if (m_outcome)
        return;
    m_outcome = std::move(outcome);
    m_server.close();
    // A browser whose code was held learns here that it will not be used.
    if (!m_outcome->ok() && m_waitingBrowser) {
        m_waitingBrowser->write(failedPageSaying(m_outcome->error().message));
        m_waitingBrowser->disconnectFromHost();
        m_waitingBrowser = nullptr;
    }
    Q_EMIT finished();
}
