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
const char *const stoppedProperty = "orvaneStopped";

// Ends the exchange, marking why, so that the abort is not taken for a time-out. The first
// reason stands; it is marked even when the answer is already in, which then does not count.
void abortFor(QNetworkReply *reply, const char *reason) {
    if (reply->property(tooLargeProperty).toBool() || reply->property(stoppedProperty).toBool())
        return;
    reply->setProperty(reason, true);
    reply->abort();
}

// Qt may still be inside the reply's own code when the waiting coroutine resumes (a
// transfer time-out aborts from within it): a reply is only ever released later.
struct ReleaseLater {
    void operator()(QNetworkReply *reply) const {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};

QString answerTooLargeMessage(qint64 maxBytes) {
    if (maxBytes >= 1024 * 1024 && maxBytes % (1024 * 1024) == 0)
        return QStringLiteral("The answer was larger than %1 MiB").arg(maxBytes / (1024 * 1024));
    return QStringLiteral("The answer was larger than %1 KiB").arg(maxBytes / 1024);
}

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
                                                  QByteArray verb, QByteArray body, HttpLimits limits) {
    const bool bodiless = body.isEmpty() && (verb == "GET" || verb == "HEAD" || verb == "DELETE");
    std::unique_ptr<QIODevice> device;
    if (!bodiless) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        device = std::move(buffer);
    }
    co_return co_await sendHttpRequest(network, std::move(request), std::move(verb), std::move(device),
                                       std::move(limits));
}

QCoro::Task<Result<HttpResponse>> sendHttpRequest(QNetworkAccessManager &network, QNetworkRequest request,
                                                  QByteArray verb, std::unique_ptr<QIODevice> body,
                                                  HttpLimits limits) {
    request.setTransferTimeout(int(limits.timeout.count()));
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
    const qint64 maxBytes = limits.maxAnswerBytes;
    QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                     [watched, maxBytes](qint64 received, qint64 total) {
                         if (received > maxBytes || total > maxBytes)
                             abortFor(watched, tooLargeProperty);
                     });
    if (limits.onStop)
        limits.onStop(watched, [watched] { abortFor(watched, stoppedProperty); });
    co_await reply.get();
    if (reply->property(stoppedProperty).toBool())
        co_return Error(QStringLiteral("Stopped"), reply->error(), httpStoppedDomain);
    if (reply->property(tooLargeProperty).toBool())
        co_return Error(answerTooLargeMessage(maxBytes), reply->error(), httpAnswerTooLargeDomain);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 200 are the connection's own: with a status, the body was cut short.
    if (!status.isValid() || (reply->error() > QNetworkReply::NoError && reply->error() < 200))
        co_return Error(transportMessage(*reply, status.isValid(), limits.timeout), reply->error(),
                        status.isValid() ? httpAnswerCutDomain : httpNoAnswerDomain);
    co_return HttpResponse{status.toInt(), reply->readAll(), reply->rawHeaderPairs()};
}

bool mayHaveArrived(const Error &error) {
    if (error.domain == httpAnswerCutDomain || error.domain == httpAnswerTooLargeDomain ||
        error.domain == httpStoppedDomain)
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
