/*
 * Reads the method, path and the state, code and error query values from the request line of a
 * head such as 'GET /callback?state=s&code=c HTTP/1.1'; parts that are absent come back empty.
 */
#include "google/CallbackRequest.h"

#include <QList>
#include <QUrl>
#include <QUrlQuery>

CallbackRequest readCallbackRequest(const QByteArray &head) {
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target = QUrl::fromEncoded(requestLine.value(1));
    const QUrlQuery query(target);
    return {requestLine.value(0), target.path(),
            query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded)};
}
