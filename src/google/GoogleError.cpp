/*
 * Maps each GoogleError to its user-facing message and a fixed code, 1 to 3, in domain
 * "GoogleError".
 */
#include "google/GoogleError.h"

Error googleError(GoogleError kind) {
    const QString domain = QStringLiteral("GoogleError");
    switch (kind) {
    case GoogleError::NotAuthenticated:
        return Error(QStringLiteral("Not signed in to Google"), 1, domain);
    case GoogleError::TokenExchangeFailed:
        return Error(QStringLiteral("Failed to exchange auth code"), 2, domain);
    case GoogleError::TokenRefreshFailed:
        return Error(QStringLiteral("Failed to refresh token — please reconnect"), 3, domain);
    }
    // This is reached only for a value outside the enum, such as one cast from an integer, and it
    // gets code 0.
    return Error(QStringLiteral("Google error"), 0, domain);
}
