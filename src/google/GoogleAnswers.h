#pragma once

#include "google/GoogleError.h"
#include "platform/Error.h"
#include "platform/HttpExchange.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// What Google's endpoints answered, read from the bytes alone, so anything a server
// (or something posing as one) sends ends as a value or a readable error.

// The token endpoint's JSON object when it holds an "access_token" text. Whatever the
// HTTP status, the body decides: not JSON fails with the parser's description, JSON
// without an access token with `whenNoToken`.
Result<QJsonObject> readTokenAnswer(const HttpResponse &response, GoogleError whenNoToken);

// The upload endpoint's answer: the whole body, as UTF-8 text, is the upload token.
Result<QString> readUploadToken(const HttpResponse &response);

// Whether each media item was created, in the order of the "newMediaItemResults";
// none when those are not all objects.
Result<QList<bool>> readBatchCreateAnswer(const HttpResponse &response);
