#pragma once

#include <QHash>
#include <QTcpServer>

class QTcpSocket;

// A stand-in for the Photos Library API that reads request bodies and throws them
// away, so the upload's memory is measured without a server holding its bytes.
// Answers uploads with a token and batch-creates with one created item per token.
class UploadSink : public QTcpServer {
public:
    UploadSink();
    qint64 uploadedBytes = 0; // bodies of byte uploads

private:
    struct Connection {
        QByteArray head;
        qint64 bodyLeft = -1; // -1 while the head is being read
        QByteArray path;
    };
    void read(QTcpSocket *socket);
    void countBody(const Connection &request, qint64 bytes);
    void answer(QTcpSocket *socket, const Connection &request);

    QHash<QTcpSocket *, Connection> m_connections;
};
