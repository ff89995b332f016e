#pragma once

#include "google/GoogleOAuthManager.h"
#include "platform/SecretStore.h"

#include "support/EngineFixture.h"
#include "support/FakeGoogleServer.h"

#include <memory>

// An engine with a private upload database, a fake Google and a Google connection that
// is signed in with a token valid for an hour, plus a folder standing in for the export.
struct GoogleFixture {
    GoogleFixture();

    // Writes a file below the export folder; returns its absolute path.
    QString addFile(const QString &relativePath, const QByteArray &content = "bytes");
    void signOut();

    EngineFixture base; // first: it empties the preferences and the setting overrides
    std::unique_ptr<FakeGoogleServer> google;
    SecretStore secrets;
    std::unique_ptr<GoogleOAuthManager> oauth;
    QString folder;
};
