/*
 * Sends a URL-encoded form as a POST to the configured Google token endpoint and passes whatever
 * response arrives to readTokenAnswer(); formBody() builds that body from ordered name/value
 * pairs.
 */
#include "google/GoogleTokenRequest.h"

#include "google/GoogleAnswers.h"
#include "google/GoogleConfig.h"
#include "platform/HttpExchange.h"

#include <QNetworkRequest>

QCoro::Task<Result<QJsonObject>> requestGoogleTokens(QNetworkAccessManager &network, FormFields fields,
                                                     GoogleError whenNoToken) {
    const QUrl endpoint = GoogleConfig::tokenEndpoint();
    // An endpoint that isTrustedEndpoint() refuses ends the call before any request is made.
    if (!isTrustedEndpoint(endpoint))
        co_return Error(QStringLiteral("Google token address is not usable: %1").arg(endpoint.toString()));
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const Result<HttpResponse> response =
        co_await sendHttpRequest(network, request, "POST", formBody(fields));
    // Only a failed exchange returns here; a response of any status goes on to readTokenAnswer()
    // together with whenNoToken.
    if (!response)
        co_return response.error();

    co_return readTokenAnswer(*response, whenNoToken);
}

QByteArray formBody(const FormFields &fields) {
    QByteArray body;
    for (const auto &[name, value] : fields) {
        // Pairs keep their order and repeats stay; {("a","x y"), ("b","&")} gives a=x%20y&b=%26,
        // and an empty list gives an empty body.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}
