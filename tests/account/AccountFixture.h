#pragma once

#include "account/SupabaseManager.h"
#include "platform/SecretStore.h"

#include "support/FakeHttpServer.h"

#include <QTemporaryDir>

#include <memory>

// An account client over a private secret store and a fake Supabase project.
struct AccountFixture {
    AccountFixture();

    // Builds the client (which restores the stored session) and waits for the restore.
    SupabaseManager &makeManager();
    // The answer to the token endpoint for one grant type.
    void answerToken(const QString &grantType, FakeResponse response);
    void storeTokens(std::optional<QString> access, std::optional<QString> refresh);
    std::optional<QString> stored(const QString &key);
    // The token requests received for a grant type.
    QList<RecordedRequest> tokenRequests(const QString &grantType) const;

    QTemporaryDir dir;
    SecretStore secrets;
    FakeHttpServer server;
    std::unique_ptr<SupabaseManager> manager;

private:
    QHash<QString, FakeResponse> m_tokenAnswers;
};

// {"access_token":…,"refresh_token":…,"user":{"id":…,"email":…}}
QByteArray sessionBody(const QString &access, const QString &refresh,
                       const QString &userId = QStringLiteral("user-1"),
                       const QString &email = QStringLiteral("ann@example.com"));
