/*
 * Gives each account test its own environment: preferences and config overrides are cleared, the
 * client is pointed at the fake HTTP server with a fixed anon key, and secrets go to a file-only
 * store inside a temporary directory. The token endpoint is answered from a table keyed by the
 * request's grant_type, so a test sets answers only for the grants it expects, and any other grant
 * gets 404 with "{}". Tests store tokens first, then call makeManager, and then inspect what was
 * stored and sent.
 */
#include "AccountFixture.h"

#include "platform/Config.h"
#include "platform/Preferences.h"

#include "support/AwaitTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The store's file path comes from dir, which works because dir is declared before secrets and so
// is constructed first.
AccountFixture::AccountFixture()
    : secrets({.fallbackPath = dir.filePath(QStringLiteral("secrets.json")),
               .backend = SecretStore::Backend::FileOnly}) {
    Preferences().clear();
    Config::clearOverrides();
    Config::setOverride(QStringLiteral("ov.supabaseURL"), server.baseUrl().toString());
    Config::setOverride(QStringLiteral("ov.supabaseAnonKey"), QStringLiteral("anon-key"));
    // The answer is looked up when each request arrives, so answerToken can still change it after
    // the route is set.
    server.route("POST", QStringLiteral("/auth/v1/token"), [this](const RecordedRequest &request) {
        return m_tokenAnswers.value(request.query.queryItemValue(QStringLiteral("grant_type")),
                                    FakeResponse{404, "{}"});
    });
}

SupabaseManager &AccountFixture::makeManager() {
    manager = std::make_unique<SupabaseManager>(secrets);
    // The wait's result is dropped: if the restore has not finished when QTest::qWaitFor gives up,
    // the test goes on and its own checks fail.
    Q_UNUSED(QTest::qWaitFor([this] { return !manager->isRestoring(); }));
    return *manager;
}

void AccountFixture::answerToken(const QString &grantType, FakeResponse response) {
    m_tokenAnswers.insert(grantType, std::move(response));
}

// An empty optional leaves that key unwritten rather than clearing it.
void AccountFixture::storeTokens(std::optional<QString> access, std::optional<QString> refresh) {
    if (access)
        secrets.write(SupabaseManager::accessTokenKey, *access);
    if (refresh)
        secrets.write(SupabaseManager::refreshTokenKey, *refresh);
}

std::optional<QString> AccountFixture::stored(const QString &key) {
    return awaitTask(secrets.read(key));
}

// Filters the server's token requests by their grant_type query item, keeping the order in which
// they arrived.
QList<RecordedRequest> AccountFixture::tokenRequests(const QString &grantType) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : server.requestsTo(QStringLiteral("/auth/v1/token"))) {
        if (request.query.queryItemValue(QStringLiteral("grant_type")) == grantType)
            matching.append(request);
    }
    return matching;
}

// Compact JSON shaped like a session answer, with access token, refresh token and a user object.
QByteArray sessionBody(const QString &access, const QString &refresh, const QString &userId,
                       const QString &email) {
    const QJsonObject user{{QStringLiteral("id"), userId}, {QStringLiteral("email"), email}};
    return QJsonDocument(QJsonObject{{QStringLiteral("access_token"), access},
                                     {QStringLiteral("refresh_token"), refresh},
                                     {QStringLiteral("user"), user}})
        .toJson(QJsonDocument::Compact);
}
