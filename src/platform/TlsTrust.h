#pragma once

#include <QHash>
#include <QString>

// Adds the certificates in the file SSL_CERT_FILE names (PEM) to those HTTPS trusts,
// as OpenSSL's own tools and curl do; Qt itself reads only the system's folders.
// Returns false when the variable names a file with no certificate in it.
bool trustCertificatesFromEnvironment();

// The environment under which a child process that makes its own HTTPS requests (curl,
// wget, uv) trusts what this process does: when SSL_CERT_FILE adds certificates, the
// system's and those, written to `bundlePath` (PEM) and named by SSL_CERT_FILE and by
// CURL_CA_BUNDLE (curl reads only that). Empty when there is nothing to add, or the file
// could not be written.
QHash<QString, QString> childTrustEnvironment(const QString &bundlePath);
