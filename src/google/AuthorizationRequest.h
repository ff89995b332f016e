#pragma once

#include <QString>
#include <QUrl>

// One attempt at Google's authorization: a fresh `state` that the redirect must bring
// back, a PKCE verifier whose S256 challenge goes into the authorization address, and the
// name of the one-time local address that leads the browser there.
struct AuthorizationRequest {
    QString state;
    QString codeVerifier;
    QString codeChallenge;
    QString startToken;

    static AuthorizationRequest fresh();

    // The address to open in the browser; invalid when one of the parts is unusable.
    QUrl url(const QUrl &endpoint, const QString &clientID, const QString &redirectURI,
             const QString &scope) const;
};

// base64url (no padding) of the SHA-256 of the verifier.
QString s256Challenge(const QString &codeVerifier);
