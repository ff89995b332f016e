#pragma once

#include "google/GoogleError.h"
#include "platform/Error.h"
#include "platform/HttpExchange.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// What Google's endpoints answered, read from the bytes alone, so anything a server
// (or something posing as one) sends ends as a value or a readable error.

// Errors made from an HTTP answer that is not a success carry this domain and the status.
inline const QString googleStatusDomain = QStringLiteral("HTTP");

// The token endpoint's JSON object when it holds an "access_token" text. Whatever the
// HTTP status, the body decides: not JSON fails with the parser's description, JSON
// without an access token with `whenNoToken`.
Result<QJsonObject> readTokenAnswer(const HttpResponse &response, GoogleError whenNoToken);

// A Photos Library answer that is not a success, in words a person understands, then
// the status and Google's own message.
Error photosAnswerError(const HttpResponse &response);

// The upload endpoint's answer: with a success status, the whole body, as UTF-8 text,
// is the upload token.
Result<QString> readUploadToken(const HttpResponse &response);

// One entry of a batch-create answer.
struct MediaItemResult {
    QString uploadToken; // empty when the entry names none
    bool created = true;
    QString message; // the status's message, when it has one
};

// The "newMediaItemResults" of a successful batch-create answer, in their order; none
// when those are not all objects.
Result<QList<MediaItemResult>> readBatchCreateAnswer(const HttpResponse &response);
