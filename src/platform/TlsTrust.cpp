/*
 * Adds the certificates from the file that SSL_CERT_FILE names, both to this process's default Qt
 * TLS configuration and, through a combined bundle file, to child processes.
 */
#include "platform/TlsTrust.h"

#include "platform/SafeFile.h"

#include <QSslCertificate>
#include <QSslConfiguration>

bool trustCertificatesFromEnvironment() {
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (file.isEmpty())
        return true;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file, QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

QHash<QString, QString> childTrustEnvironment(const QString &bundlePath) {
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (file.isEmpty())
        return {};
    QByteArray bundle;
    // The system's certificates come first and the added ones after, so a child that reads only
    // this bundle still trusts both.
    for (const QSslCertificate &certificate :
         QSslConfiguration::systemCaCertificates() + QSslCertificate::fromPath(file, QSsl::Pem))
        bundle += certificate.toPem();
    if (!SafeFile::writeAtomically(bundlePath, bundle))
        return {};
    return {{QStringLiteral("SSL_CERT_FILE"), bundlePath}, {QStringLiteral("CURL_CA_BUNDLE"), bundlePath}};
}
