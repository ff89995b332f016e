/*
 * Sets up a fake Google server, a file-only secret store holding an access and a refresh token, an
 * OAuth manager, and an export folder inside the fixture's temporary directory. addFile writes
 * files into that folder for the hand-off to find.
 */
#include "GoogleFixture.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;

GoogleFixture::GoogleFixture()
    : google(std::make_unique<FakeGoogleServer>())
    , secrets({.fallbackPath = base.dir.filePath(QStringLiteral("secrets.json")),
               .backend = SecretStore::Backend::FileOnly})
    , folder(base.dir.filePath(QStringLiteral("OrvaneGoogleExport-test"))) {
    secrets.write(GoogleOAuthManager::accessTokenKey, QStringLiteral("access-1"));
    secrets.write(GoogleOAuthManager::refreshTokenKey, QStringLiteral("refresh-1"));
    oauth = std::make_unique<GoogleOAuthManager>(secrets, GoogleOAuthOptions{0, 5s});
    // An expiry an hour ahead keeps the stored access token from expiring during a test.
    oauth->setTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(3600));
    QDir().mkpath(folder);
}

// Creates any missing parent folders. If the file cannot be opened nothing is written, but the
// path is still returned.
QString GoogleFixture::addFile(const QString &relativePath, const QByteArray &content) {
    const QString path = QDir(folder).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void GoogleFixture::signOut() {
    // Blocks until the disconnect finishes and discards its result.
    std::ignore = QCoro::waitFor(oauth->disconnect()); // the revocation is not what these tests look at
}
