#include "platform/HttpExchange.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// A request body that can be read once only. Qt re-sends a request by itself when a
// kept-alive connection drops before the answer, rewinding its body first; this device
// cannot be rewound, so such a request fails instead of reaching the server twice.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(std::unique_ptr<QIODevice> source)
        : m_source(std::move(source)) {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override {
        return m_source->bytesAvailable() + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        // -1 at the end: a sequential device that reads 0 is waited on for more.
        return m_source->atEnd() ? -1 : m_source->read(data, maxSize);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> m_source;
};

const char *const tooLargeProperty = "orvaneAnswerTooLarge";

// Qt may still be inside the reply's own code when the waiting coroutine resumes (a
// transfer time-out aborts from within it): a reply is only ever released later.
struct ReleaseLater {
    void operator()(QNetworkReply *reply) const {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};

QString transportMessage(const QNetworkReply &reply, bool answerStarted, std::chrono::milliseconds timeout) {
    switch (reply.error()) {
    case QNetworkReply::OperationCanceledError: // the transfer time-out is the only abort
    case QNetworkReply::TimeoutError:
        return QStringLiteral("No answer within %1 seconds").arg(timeout.count() / 1000.0);
    case QNetworkReply::ContentReSendError: // closed before an answer; Qt tried to send it again
        return QStringLiteral("The connection was lost before an answer");
    case QNetworkReply::RemoteHostClosedError:
        return answerStarted
                   ? QStringLiteral("The connection was lost in the middle of the answer (%1)")
                         .arg(reply.errorString())
                   : QStringLiteral("The connection was lost before an answer (%1)").arg(reply.errorString());
    default:
        return reply.errorString();
    }
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Result<QJsonDocument> jsonBody(const HttpResponse &response) {
    QJsonParseError parseError;
    QJsonDocument json = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error(parseError.errorString());
    return json;
}

QCoro::Task<Result<HttpResponse>> sendHttpRequest(QNetworkAccessManager &network, QNetworkRequest request,
                                                  QByteArray verb, QByteArray body,
                                                  std::chrono::milliseconds timeout) {
    const bool bodiless = body.isEmpty() && (verb == "GET" || verb == "HEAD" || verb == "DELETE");
    std::unique_ptr<QIODevice> device;
    if (!bodiless) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        device = std::move(buffer);
    }
    co_return co_await sendHttpRequest(network, std::move(request), std::move(verb), std::move(device),
                                       timeout);
}

QCoro::Task<Result<HttpResponse>> sendHttpRequest(QNetworkAccessManager &network, QNetworkRequest request,
                                                  QByteArray verb, std::unique_ptr<QIODevice> body,
                                                  std::chrono::milliseconds timeout) {
    request.setTransferTimeout(int(timeout.count()));
    OneShotBody *oneShot = nullptr;
    if (body) {
        // Streamed as it is read, never buffered whole (which would let Qt send it again).
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        oneShot = new OneShotBody(std::move(body));
    }
    std::unique_ptr<QNetworkReply, ReleaseLater> reply(network.sendCustomRequest(request, verb, oneShot));
    if (oneShot)
        oneShot->setParent(reply.get()); // read by Qt until the reply itself goes
    // Every answer expected is small: one that grows beyond that is cut off, not held.
    QNetworkReply *watched = reply.get();
    QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                     [watched](qint64 received, qint64 total) {
                         if ((received > maxAnswerBytes || total > maxAnswerBytes) &&
                             !watched->property(tooLargeProperty).toBool()) {
                             watched->setProperty(tooLargeProperty, true);
                             watched->abort();
                         }
                     });
    co_await reply.get();
    if (reply->property(tooLargeProperty).toBool())
        co_return Error(
            QStringLiteral("The answer was larger than %1 MiB").arg(maxAnswerBytes / (1024 * 1024)),
            reply->error(), httpAnswerTooLargeDomain);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 200 are the connection's own: with a status, the body was cut short.
    if (!status.isValid() || (reply->error() > QNetworkReply::NoError && reply->error() < 200))
        co_return Error(transportMessage(*reply, status.isValid(), timeout), reply->error(),
                        status.isValid() ? httpAnswerCutDomain : httpNoAnswerDomain);
    co_return HttpResponse{status.toInt(), reply->readAll(), reply->rawHeaderPairs()};
}

bool mayHaveArrived(const Error &error) {
    if (error.domain == httpAnswerCutDomain || error.domain == httpAnswerTooLargeDomain)
        return true;
    if (error.domain != httpNoAnswerDomain)
        return false;
    switch (error.code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return false;
    default:
        return true;
    }
}

bool isLoopbackHost(const QString &host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

bool isTrustedEndpoint(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QString oneLine(const QString &text) {
    constexpr int longest = 200;
    const QString line = text.simplified();
    return line.size() <= longest ? line : line.left(longest - 1) + QStringLiteral("…");
}
