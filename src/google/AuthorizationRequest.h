#pragma once

#include <QString>
#include <QUrl>

// One attempt at Google's authorization: a fresh `state` that the redirect must bring
// back, and a PKCE verifier whose S256 challenge goes into the authorization address.
struct AuthorizationRequest {
    QString state;
    QString codeVerifier;
    QString codeChallenge;

    static AuthorizationRequest fresh();

    // The address to open in the browser; invalid when one of the parts is unusable.
    QUrl url(const QUrl &endpoint, const QString &clientID, const QString &redirectURI,
             const QString &scope) const;
};

// base64url (no padding) of the SHA-256 of the verifier.
QString s256Challenge(const QString &codeVerifier);
