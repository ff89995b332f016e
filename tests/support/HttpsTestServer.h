#pragma once

#include <QHttpServer>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// A QHttpServer on 127.0.0.1 that speaks HTTPS with a throwaway self-signed certificate,
// made with openssl when the server starts. Clients trust it through caFile().
class HttpsTestServer {
public:
    HttpsTestServer();

    // False when openssl or the listening socket failed; errorString() says which.
    bool isListening() const { return m_port != 0; }
    QString errorString() const { return m_error; }

    QString caFile() const;
    QUrl url(const QString &path) const;
    QHttpServer &http() { return m_server; }

private:
    QTemporaryDir m_dir;
    QHttpServer m_server;
    quint16 m_port = 0;
    QString m_error;
};
