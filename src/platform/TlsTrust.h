#pragma once

// Adds the certificates in the file SSL_CERT_FILE names (PEM) to those HTTPS trusts,
// as OpenSSL's own tools and curl do; Qt itself reads only the system's folders.
// Returns false when the variable names a file with no certificate in it.
bool trustCertificatesFromEnvironment();
