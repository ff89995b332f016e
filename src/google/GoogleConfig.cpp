#include "google/GoogleConfig.h"

#include "platform/Config.h"

namespace {

// A base address (scheme, host, port) from its setting, with the fixed path appended.
QUrl endpoint(const QString &key, const char *envVar, const QString &defaultBase, const QString &path) {
    QString base = Config::value(key, envVar, defaultBase);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path, QUrl::StrictMode);
}

const QString photosApiKey = QStringLiteral("ov.googlePhotosApiURL");
const char *const photosApiEnv = "ORVANE_GOOGLE_PHOTOS_API_URL";
const QString photosApiDefault = QStringLiteral("https://photoslibrary.googleapis.com");

} // namespace

namespace GoogleConfig {

QUrl authorizationEndpoint() {
    return endpoint(QStringLiteral("ov.googleAuthURL"), "ORVANE_GOOGLE_AUTH_URL",
                    QStringLiteral("https://accounts.google.com"), QStringLiteral("/o/oauth2/v2/auth"));
}

QUrl tokenEndpoint() {
    return endpoint(QStringLiteral("ov.googleTokenURL"), "ORVANE_GOOGLE_TOKEN_URL",
                    QStringLiteral("https://oauth2.googleapis.com"), QStringLiteral("/token"));
}

QUrl uploadsEndpoint() {
    return endpoint(photosApiKey, photosApiEnv, photosApiDefault, QStringLiteral("/v1/uploads"));
}

QUrl batchCreateEndpoint() {
    return endpoint(photosApiKey, photosApiEnv, photosApiDefault,
                    QStringLiteral("/v1/mediaItems:batchCreate"));
}

QString clientID() {
    return Config::value(QStringLiteral("ov.googleClientID"), "ORVANE_GOOGLE_CLIENT_ID");
}

QString clientSecret() {
    return Config::value(QStringLiteral("ov.googleClientSecret"), "ORVANE_GOOGLE_CLIENT_SECRET",
                         QStringLiteral("UQTDEH-Ng0BbNa9ZdHb7LjYm8KqCb9PxOd5"));
}

} // namespace GoogleConfig
