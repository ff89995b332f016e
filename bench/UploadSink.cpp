/*
 * Runs a loopback HTTP server that reads each request and throws the body away, answering it with
 * a fixed reply. Each accepted socket gets its own parse state in m_connections, which is dropped
 * when the socket disconnects. read() gathers the head up to the blank line, takes the path and
 * Content-Length from it, then drains the body in bounded chunks. countBody adds to uploadedBytes
 * only for paths ending in /v1/uploads. answer() replies once the body is used up, and the state
 * is reset so a further request on the same connection is parsed from scratch.
 */
#include "UploadSink.h"

#include <QTcpSocket>

UploadSink::UploadSink() {
    // Port 0 lets the system choose a free port, which serverPort() then reports.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            m_connections.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_connections.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

void UploadSink::read(QTcpSocket *socket) {
    Connection &c = m_connections[socket];
    while (socket->bytesAvailable() > 0) {
        if (c.bodyLeft < 0) {
            c.head += socket->read(4096);
            const qsizetype end = c.head.indexOf("\r\n\r\n");
            // No blank line yet: keep the partial head and read more, or wait for the next
            // readyRead.
            if (end < 0)
                continue;
            // Bytes after the blank line already belong to the body; with the blank line at 296 of
            // 4096 read, 3796 body bytes arrived with the head.
            const QByteArray extra = c.head.mid(end + 4);
            c.path = c.head.left(c.head.indexOf("\r\n")).split(' ').value(1);
            // A head with no Content-Length means an empty body, answered at once.
            c.bodyLeft = 0;
            for (const QByteArray &line : c.head.left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    c.bodyLeft = line.mid(15).trimmed().toLongLong();
            }
            c.bodyLeft -= extra.size();
            countBody(c, extra.size());
        } else {
            // Reads no more than the body still owed, capped at 64 KiB, so a following request's
            // head stays in the socket.
            const qint64 chunk = socket->read(qMin<qint64>(c.bodyLeft, 1 << 16)).size();
            c.bodyLeft -= chunk;
            countBody(c, chunk);
        }
        if (c.bodyLeft == 0) {
            answer(socket, c);
            // Back to bodyLeft -1, so the next bytes are read as a new head.
            c = Connection{};
        }
    }
}

void UploadSink::countBody(const Connection &request, qint64 bytes) {
    if (request.path.endsWith("/v1/uploads"))
        uploadedBytes += bytes;
}

void UploadSink::answer(QTcpSocket *socket, const Connection &request) {
    const bool upload = request.path.endsWith("/v1/uploads");
    const QByteArray body = upload
                                ? QByteArray("upload-token")
                                : QByteArray(R"({"newMediaItemResults":[{"status":{"message":"Success"}}]})");
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: " + QByteArray(upload ? "text/plain" : "application/json") +
        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}
