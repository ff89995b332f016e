#pragma once

#include "FakeHttpServer.h"

#include <QSet>
#include <QStringList>

// Google's authorization, token and revocation endpoints and the Photos Library API upload and
// batch-create requests, as a local fake. Points the application's Google settings at itself.
class FakeGoogleServer {
public:
    FakeGoogleServer();

    // Answers to the authorization address a browser is sent to. The default refuses a
    // request without a code response type, a loopback redirect address, an S256 challenge
    // or a state, and otherwise plays a user who signs in and allows access at once: a
    // redirect back with the code "4/0Abc" and the state.
    FakeHttpServer::Handler authorizationAnswer;
    // Answers to the token endpoint, by grant type. The defaults grant a token valid for
    // an hour; the refresh numbers its access tokens "refreshed-1", "refreshed-2", …
    FakeHttpServer::Handler exchangeAnswer;
    FakeHttpServer::Handler refreshAnswer;
    // Answers to the revocation endpoint; the default accepts.
    FakeHttpServer::Handler revokeAnswer;
    // Upload answers; the default is `issueToken`.
    FakeHttpServer::Handler uploadAnswer;
    // Names whose uploads `issueToken` answers with an empty body.
    QSet<QString> emptyTokenFor;
    // Batch-create answers for the tokens sent; the default creates every item.
    std::function<FakeResponse(const QStringList &tokens)> batchAnswer;

    // A new upload token: "upload-<file name>", then "upload-<file name>#2", … when the
    // name comes again (as Google, every upload gets its own token).
    FakeResponse issueToken(const RecordedRequest &upload);

    QList<RecordedRequest> tokenRequests(const QString &grantType) const;
    QList<RecordedRequest> uploads() const;
    // The upload tokens of each batch-create request, in order.
    QList<QStringList> batches() const;

    FakeHttpServer http;
    int refreshCount = 0;
};

// A batch-create answer with one result per token; `failures` maps a position to the
// status object that result carries.
FakeResponse batchResults(const QStringList &tokens, const QHash<int, QByteArray> &failures = {});
