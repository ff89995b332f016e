/*
 * Fakes Google's OAuth and Photos endpoints on a FakeHttpServer. The constructor fills each public
 * answer member with a default. Each route calls that member through `this`, so a test can replace
 * an answer after construction. It also points the application's Google config overrides at the
 * server's address. Every request is recorded by the HTTP server, and tokenRequests, uploads and
 * batches read those records back. They split token requests by form grant type and take upload
 * tokens from batch-create JSON bodies.
 */
#include "FakeGoogleServer.h"

#include "platform/Config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Token requests are form-encoded, so the body parses as a URL query.
QUrlQuery formOf(const RecordedRequest &request) {
    return QUrlQuery(QString::fromUtf8(request.body));
}

// A missing field gives an empty string, so the list keeps one entry per item.
QStringList uploadTokensOf(const RecordedRequest &batchCreate) {
    QStringList tokens;
    const QJsonArray items =
        QJsonDocument::fromJson(batchCreate.body).object().value(QStringLiteral("newMediaItems")).toArray();
    for (const QJsonValue &item : items)
        tokens.append(item[QStringLiteral("simpleMediaItem")][QStringLiteral("uploadToken")].toString());
    return tokens;
}

} // namespace

FakeGoogleServer::FakeGoogleServer() {
    authorizationAnswer = [](const RecordedRequest &request) {
        const QUrlQuery &asked = request.query;
        // Fully decoded, so an encoded redirect address parses into its scheme and host.
        QUrl back(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        const bool wellFormed =
            back.scheme() == QLatin1String("http") && back.host() == QLatin1String("127.0.0.1") &&
            asked.queryItemValue(QStringLiteral("response_type")) == QLatin1String("code") &&
            asked.queryItemValue(QStringLiteral("code_challenge_method")) == QLatin1String("S256") &&
            !asked.queryItemValue(QStringLiteral("code_challenge")).isEmpty() &&
            !asked.queryItemValue(QStringLiteral("state")).isEmpty();
        if (!wellFormed)
            return FakeResponse{400, "Error 400: invalid_request", "text/html"};
        QUrlQuery answer;
        answer.addQueryItem(QStringLiteral("code"), QStringLiteral("4/0Abc"));
        answer.addQueryItem(QStringLiteral("state"), asked.queryItemValue(QStringLiteral("state")));
        back.setQuery(answer);
        // Echoing the state lets the client match the redirect to the request it sent.
        return FakeResponse{302, {}, "text/html", {{"Location", back.toEncoded()}}};
    };
    exchangeAnswer = [](const RecordedRequest &) {
        return FakeResponse{200,
                            R"({"access_token":"access-1","refresh_token":"refresh-1","expires_in":3600})"};
    };
    // The /token route raises refreshCount before calling this, so the first refresh answers
    // "refreshed-1".
    refreshAnswer = [this](const RecordedRequest &) {
        return FakeResponse{200, QStringLiteral(R"({"access_token":"refreshed-%1","expires_in":3600})")
                                     .arg(refreshCount)
                                     .toUtf8()};
    };
    revokeAnswer = [](const RecordedRequest &) {
        return FakeResponse{200, "{}"};
    };
    batchAnswer = [](const QStringList &tokens) {
        return batchResults(tokens);
    };

    // Routes look the member up on each request rather than copying it here, which is what makes
    // later replacement work.
    http.route("GET", QStringLiteral("/o/oauth2/v2/auth"),
               [this](const RecordedRequest &request) { return authorizationAnswer(request); });
    http.route("POST", QStringLiteral("/token"), [this](const RecordedRequest &request) {
        // Any grant type other than refresh_token, or none, gets the exchange answer.
        if (formOf(request).queryItemValue(QStringLiteral("grant_type")) == QLatin1String("refresh_token")) {
            ++refreshCount;
            return refreshAnswer(request);
        }
        return exchangeAnswer(request);
    });
    uploadAnswer = [this](const RecordedRequest &request) {
        return issueToken(request);
    };
    http.route("POST", QStringLiteral("/v1/uploads"),
               [this](const RecordedRequest &request) { return uploadAnswer(request); });
    http.route("POST", QStringLiteral("/revoke"),
               [this](const RecordedRequest &request) { return revokeAnswer(request); });
    http.route("POST", QStringLiteral("/v1/mediaItems:batchCreate"),
               [this](const RecordedRequest &request) { return batchAnswer(uploadTokensOf(request)); });

    // All four settings share one base address; the paths tell the endpoints apart.
    const QString base = http.baseUrl().toString();
    Config::setOverride(QStringLiteral("ov.googleAuthURL"), base);
    Config::setOverride(QStringLiteral("ov.googleTokenURL"), base);
    Config::setOverride(QStringLiteral("ov.googlePhotosApiURL"), base);
    Config::setOverride(QStringLiteral("ov.googleRevokeURL"), base);
    Config::setOverride(QStringLiteral("ov.googleClientID"),
                        QStringLiteral("test-client.apps.googleusercontent.com"));
}

FakeResponse FakeGoogleServer::issueToken(const RecordedRequest &upload) {
    const QByteArray name = upload.header("X-Goog-Upload-File-Name");
    // Keyed by the X-Goog-Upload-File-Name header, so every upload of that name gets an empty
    // token.
    if (emptyTokenFor.contains(QString::fromUtf8(name)))
        return FakeResponse{200, {}, "text/plain"};
    // The current request is already recorded when this runs, so the count includes it. The first
    // "a.jpg" gives 1 and "upload-a.jpg"; the second gives 2 and "upload-a.jpg#2".
    const int sent =
        int(std::count_if(http.requests.begin(), http.requests.end(), [&name](const RecordedRequest &r) {
            return r.path == QLatin1String("/v1/uploads") && r.header("X-Goog-Upload-File-Name") == name;
        }));
    const QByteArray token = "upload-" + name + (sent > 1 ? "#" + QByteArray::number(sent) : QByteArray());
    return FakeResponse{200, token, "text/plain"};
}

// Filters on the form field, so exchanges and refreshes can be counted separately.
QList<RecordedRequest> FakeGoogleServer::tokenRequests(const QString &grantType) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : http.requestsTo(QStringLiteral("/token"))) {
        if (formOf(request).queryItemValue(QStringLiteral("grant_type")) == grantType)
            matching.append(request);
    }
    return matching;
}

QList<RecordedRequest> FakeGoogleServer::uploads() const {
    return http.requestsTo(QStringLiteral("/v1/uploads"));
}

QList<QStringList> FakeGoogleServer::batches() const {
    QList<QStringList> batches;
    for (const RecordedRequest &request : http.requestsTo(QStringLiteral("/v1/mediaItems:batchCreate")))
        batches.append(uploadTokensOf(request));
    return batches;
}

// Positions in `failures` outside the token list are never read. A failure text that is not a JSON
// object yields an empty status object.
FakeResponse batchResults(const QStringList &tokens, const QHash<int, QByteArray> &failures) {
    QJsonArray results;
    for (int i = 0; i < tokens.size(); ++i) {
        QJsonObject result{{QStringLiteral("uploadToken"), tokens.at(i)}};
        if (failures.contains(i))
            result.insert(QStringLiteral("status"), QJsonDocument::fromJson(failures.value(i)).object());
        else
            result.insert(QStringLiteral("status"),
                          QJsonObject{{QStringLiteral("message"), QStringLiteral("Success")}});
        results.append(result);
    }
    return FakeResponse{
        200, QJsonDocument(QJsonObject{{QStringLiteral("newMediaItemResults"), results}}).toJson()};
}
