#pragma once

#include "platform/Error.h"
#include "platform/StopHook.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>

class QIODevice;
class QNetworkAccessManager;

// What a server answered, whole: any HTTP status counts as an answer.
struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers = {};

    bool isSuccess() const { return status >= 200 && status < 300; }
    // The value of a header (name compared without case); empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// The answer's body as JSON; an Error with the parser's message when it is not.
Result<QJsonDocument> jsonBody(const HttpResponse &response);

// Failures to get a whole answer carry the QNetworkReply error code and one of these
// domains: nothing of an answer arrived (the server may or may not have acted on the
// request), or the answer was cut short.
inline const QString httpNoAnswerDomain = QStringLiteral("HttpNoAnswer");
inline const QString httpAnswerCutDomain = QStringLiteral("HttpAnswerCut");
// An answer longer than its limit is not read to its end: an Error in this domain.
inline const QString httpAnswerTooLargeDomain = QStringLiteral("HttpAnswerTooLarge");
// A stop request ended the exchange.
inline const QString httpStoppedDomain = QStringLiteral("HttpStopped");
constexpr qint64 maxAnswerBytes = 4 * 1024 * 1024;

// What bounds one exchange.
struct HttpLimits {
    // With no byte moving for this long, the request fails.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    qint64 maxAnswerBytes = ::maxAnswerBytes;
    // A stop request aborts the exchange at once.
    StopHook onStop = {};
};

// Sends one request and waits for the whole answer. Failures to get one (connection,
// time-out, TLS, an answer cut short or too long, a stop) are Errors in the domains above.
// A body is sent exactly once: should the connection drop, Qt may not send it again by
// itself, since the server may already have acted on it. Pass `limits` as a named value:
// GCC 12 can destroy a braced temporary holding a callback twice in a coroutine call.
QCoro::Task<Result<HttpResponse>> sendHttpRequest(QNetworkAccessManager &network, QNetworkRequest request,
                                                  QByteArray verb, QByteArray body = {},
                                                  HttpLimits limits = {});
// The same with a body read from `body` (open for reading, its size known), streamed.
QCoro::Task<Result<HttpResponse>> sendHttpRequest(QNetworkAccessManager &network, QNetworkRequest request,
                                                  QByteArray verb, std::unique_ptr<QIODevice> body,
                                                  HttpLimits limits = {});

// Whether a request that failed with `error` may have reached the server, which may
// then have acted on it: false only when the connection was never made.
bool mayHaveArrived(const Error &error);

// This machine, by name or loopback address.
bool isLoopbackHost(const QString &host);
// Addresses that tokens and passwords may be sent to: https, or plain http to this
// machine (local test servers).
bool isTrustedEndpoint(const QUrl &url);

// A server's own text as one line a person can read: white space folded, cut at about
// 200 characters.
QString oneLine(const QString &text);
