/*
 * Builds each Google address from a setting, with Google's own base as the default, and appends
 * the fixed path for that service. The client ID and client secret come from the same kind of
 * settings, through Config::value.
 */
#include "google/GoogleConfig.h"

#include "platform/Config.h"
#include "platform/PreferenceKeys.h"

namespace {

// A base address (scheme, host, port) from its setting, with the fixed path appended.
QUrl endpoint(const QString &key, const char *envVar, const QString &defaultBase, const QString &path) {
    QString base = Config::value(key, envVar, defaultBase);
    // Trailing slashes go first, so a base ending in "/" or "//" followed by "/token" gives
    // exactly one slash before "token".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // StrictMode makes a malformed setting give an invalid QUrl instead of a silently corrected
    // one, which callers can test with isValid.
    return QUrl(base + path, QUrl::StrictMode);
}

const char *const photosApiEnv = "ORVANE_GOOGLE_PHOTOS_API_URL";
const QString photosApiDefault = QStringLiteral("https://photoslibrary.googleapis.com");

} // namespace

namespace GoogleConfig {

QUrl authorizationEndpoint() {
    return endpoint(PreferenceKeys::googleAuthURL, "ORVANE_GOOGLE_AUTH_URL",
                    QStringLiteral("https://accounts.google.com"), QStringLiteral("/o/oauth2/v2/auth"));
}

QUrl tokenEndpoint() {
    return endpoint(PreferenceKeys::googleTokenURL, "ORVANE_GOOGLE_TOKEN_URL",
                    QStringLiteral("https://oauth2.googleapis.com"), QStringLiteral("/token"));
}

QUrl revocationEndpoint() {
    return endpoint(PreferenceKeys::googleRevokeURL, "ORVANE_GOOGLE_REVOKE_URL",
                    QStringLiteral("https://oauth2.googleapis.com"), QStringLiteral("/revoke"));
}

QUrl uploadsEndpoint() {
    return endpoint(PreferenceKeys::googlePhotosApiURL, photosApiEnv, photosApiDefault,
                    QStringLiteral("/v1/uploads"));
}

QUrl batchCreateEndpoint() {
    return endpoint(PreferenceKeys::googlePhotosApiURL, photosApiEnv, photosApiDefault,
                    QStringLiteral("/v1/mediaItems:batchCreate"));
}

QString clientID() {
    // There is no default here, so an empty result means Google Photos is not configured.
    return Config::value(PreferenceKeys::googleClientID, "ORVANE_GOOGLE_CLIENT_ID");
}

QString clientSecret() {
    return Config::value(PreferenceKeys::googleClientSecret, "ORVANE_GOOGLE_CLIENT_SECRET",
                         QStringLiteral("UQTDEH-Ng0BbNa9ZdHb7LjYm8KqCb9PxOd5"));
}

} // namespace GoogleConfig
