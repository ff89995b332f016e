/*
 * Runs a local HTTP server on a free loopback port. Every request is recorded and passed to a
 * handler keyed by "METHOD path". A handler's FakeResponse is written as a normal answer, or it
 * plays a fault: no answer, a close before answering, or a close halfway through the body. Tests
 * read requests and requestsTo() afterwards to see what the client sent.
 */
#include "FakeHttpServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    // Qt's enum key, upper-cased (Get becomes "GET"), so it matches the method strings given to
    // route().
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

} // namespace

// The first header whose name matches, ignoring case; an empty result can mean absent or empty,
// which hasHeader tells apart.
QByteArray RecordedRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

FakeHttpServer::FakeHttpServer() {
    // Port 0 lets the system pick a free port.
    m_port = listen(QHostAddress::LocalHost, 0);
}

QUrl FakeHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// The probe closes when it goes out of scope, so the port it got is left with nothing listening.
QUrl FakeHttpServer::unreachableUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
}

void FakeHttpServer::route(const QByteArray &method, const QString &path, Handler handler) {
    // A second route for the same method and path replaces the first.
    m_handlers.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(handler));
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QString &path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool FakeHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    // Recorded before the handler runs, so a handler sees its own request in `requests`;
    // issueToken counts on this.
    RecordedRequest recorded{methodName(request.method()), request.url().path(), request.query(),
                             request.headers(), request.body()};
    requests.append(recorded);
    const Handler handler =
        m_handlers.value(QString::fromLatin1(recorded.method) + QLatin1Char(' ') + recorded.path);
    // An unrouted request gets 404 with body "{}".
    const FakeResponse response = handler ? handler(recorded) : FakeResponse{404, "{}"};
    switch (response.fault) {
    // Nothing is written and the socket stays open, so the client waits until its own timeout.
    case FakeResponse::Fault::NoAnswer:
        return true;
    case FakeResponse::Fault::CloseBeforeAnswer:
        socket->disconnectFromHost();
        return true;
    case FakeResponse::Fault::CloseMidBody:
        // The headers announce the full length but only half the body follows; a 10-byte body
        // sends 5 bytes.
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) +
                      " OK\r\nContent-Type: " + response.contentType +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n" +
                      response.body.left(response.body.size() / 2));
        socket->disconnectFromHost();
        return true;
    case FakeResponse::Fault::None:
        break;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    for (const auto &[name, value] : response.headers)
        responder.writeHeader(name, value);
    // The length is written explicitly so the client knows where the body ends.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
    return true;
}

void FakeHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    // Answers 404 with no body.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
