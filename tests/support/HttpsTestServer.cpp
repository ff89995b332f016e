/*
 * Builds the HTTPS test server in its constructor: openssl writes a self-signed certificate and
 * unencrypted key into a temporary folder, both are loaded into the QHttpServer's TLS setup, and
 * the server listens on a free local port. Any failed step stores its reason in m_error and leaves
 * m_port at zero, which isListening() reports.
 */
#include "HttpsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

HttpsTestServer::HttpsTestServer() {
    // The address goes both into the common name and into an IP subject alternative name, which
    // clients check when connecting by address; -nodes writes the key without a pass phrase so
    // QSslKey can read it.
    const QStringList args{QStringLiteral("req"),
                           QStringLiteral("-x509"),
                           QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"),
                           QStringLiteral("-nodes"),
                           QStringLiteral("-days"),
                           QStringLiteral("2"),
                           QStringLiteral("-subj"),
                           QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-addext"),
                           QStringLiteral("subjectAltName=IP:127.0.0.1"),
                           QStringLiteral("-keyout"),
                           m_dir.filePath(QStringLiteral("key.pem")),
                           QStringLiteral("-out"),
                           caFile()};
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), args);
    // A failure to start or a timeout after 60 seconds counts like a non-zero exit; the error text
    // then carries both openssl's stderr and QProcess's own reason.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make a certificate: ") +
                  QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
        return;
    }
    QFile certificate(caFile());
    QFile key(m_dir.filePath(QStringLiteral("key.pem")));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the certificate openssl made");
        return;
    }
    m_server.sslSetup(QSslCertificate(certificate.readAll()), QSslKey(key.readAll(), QSsl::Rsa));
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    if (!m_port)
        m_error = QStringLiteral("cannot listen on 127.0.0.1");
}

QString HttpsTestServer::caFile() const {
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

QUrl HttpsTestServer::url(const QString &path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path));
}
