/*
 * Builds one PKCE authorization attempt. fresh() draws the state, verifier and start token from
 * the system generator and derives the challenge with s256Challenge. url() then places the state
 * and challenge into the browser address for an endpoint.
 */
#include "google/AuthorizationRequest.h"

#include "platform/HttpExchange.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

QString randomUrlSafeText(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    // The buffer is filled in 32-bit words, bytes / 4 of them; 16 bytes encode to 22 unpadded
    // base64url characters and 32 bytes to 43.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

AuthorizationRequest AuthorizationRequest::fresh() {
    AuthorizationRequest request;
    request.state = randomUrlSafeText(16);
    request.codeVerifier = randomUrlSafeText(32); // 43 characters, as PKCE asks
    request.codeChallenge = s256Challenge(request.codeVerifier);
    request.startToken = randomUrlSafeText(16);
    return request;
}

QUrl AuthorizationRequest::url(const QUrl &endpoint, const QString &clientID, const QString &redirectURI,
                               const QString &scope) const {
    // An endpoint that fails isTrustedEndpoint, or an empty client id, yields an empty QUrl
    // instead of an address.
    if (!isTrustedEndpoint(endpoint) || clientID.isEmpty())
        return {};
    QUrlQuery query;
    const QList<QPair<QString, QString>> items{
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), codeChallenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
    };
    // Each value is percent-encoded before it is added, and the query is set fully encoded, so an
    // '&' or '=' inside a value cannot start a new item.
    for (const auto &[name, value] : items)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QUrl url = endpoint;
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QString s256Challenge(const QString &codeVerifier) {
    const QByteArray digest = QCryptographicHash::hash(codeVerifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
