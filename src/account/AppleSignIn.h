#pragma once

#include "platform/Error.h"

#include <QByteArray>

#include <optional>

// What the platform's Sign in with Apple flow hands over. This platform has no native
// flow; whatever supplies an Apple identity token fills these.
struct AppleIDCredential {
    std::optional<QByteArray> identityToken;
};

// A completed Apple authorization; its credential is absent when it is not an Apple ID credential.
struct AppleAuthorization {
    std::optional<AppleIDCredential> credential;
};

// The flow's outcome: the authorization, or its error (code 1001: the user cancelled).
using AppleSignInResult = Result<AppleAuthorization>;

constexpr int appleSignInCancelledCode = 1001;
