#include "platform/HttpExchange.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

Result<QJsonDocument> jsonBody(const HttpResponse &response) {
    QJsonParseError parseError;
    QJsonDocument json = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error(parseError.errorString());
    return json;
}

QCoro::Task<Result<HttpResponse>> sendHttpRequest(QNetworkAccessManager &network, QNetworkRequest request,
                                                  QByteArray verb, QByteArray body, QIODevice *bodyDevice) {
    request.setTransferTimeout(60000);
    std::unique_ptr<QNetworkReply> reply(bodyDevice ? network.sendCustomRequest(request, verb, bodyDevice)
                                                    : network.sendCustomRequest(request, verb, body));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return Error(reply->errorString(), reply->error(), QStringLiteral("QNetworkReply"));
    co_return HttpResponse{status.toInt(), reply->readAll()};
}

bool isTrustedEndpoint(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}
