#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;

// What a server answered: any HTTP status counts as an answer.
struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// The answer's body as JSON; an Error with the parser's message when it is not.
Result<QJsonDocument> jsonBody(const HttpResponse &response);

// Sends one request (60-second time-out) and waits for the answer. Only failures to
// get an answer at all (connection, time-out, TLS) are Errors. `bodyDevice`, when
// given, is streamed as the body and must stay open until the task ends.
QCoro::Task<Result<HttpResponse>> sendHttpRequest(QNetworkAccessManager &network, QNetworkRequest request,
                                                  QByteArray verb, QByteArray body = {},
                                                  QIODevice *bodyDevice = nullptr);

// Addresses that tokens and passwords may be sent to: https, or plain http to this
// machine (local test servers).
bool isTrustedEndpoint(const QUrl &url);
