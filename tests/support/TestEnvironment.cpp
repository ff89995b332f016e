/*
 * Points the process at a throwaway home and XDG folders and finds optional shared material beside
 * the checkout; each lookup returns empty when its folder or file is absent, and the skip macros
 * turn that empty value into a skipped test.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

void isolateUserFolders() {
    // Static, so the whole process shares one temporary home, created on the first call and
    // removed at exit.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-test-home-XXXXXX"));
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    // Owner-only, as the XDG rules require of XDG_RUNTIME_DIR.
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Unset so values from the calling shell never reach the tests.
    for (const char *name : {"ORVANE_PHOTOS_LIBRARY", "ORVANE_OSXPHOTOS"})
        qunsetenv(name);
}

QString sharedDirectory() {
    const QString dir = QStringLiteral(ORVANE_SHARED_DIR);
    // Empty when the configured folder is not a directory; realOsxphotos and sharedLibrary then
    // return empty too.
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString realOsxphotos() {
    const QString dir = sharedDirectory();
    if (dir.isEmpty())
        return {};
    const QString path = dir + QStringLiteral("/osxphotos-0.67.10/osxphotos.sh");
    return QFileInfo(path).isExecutable() ? path : QString();
}

QString sharedLibrary(const QString &name) {
    const QString dir = sharedDirectory();
    if (dir.isEmpty())
        return {};
    const QString path = dir + QStringLiteral("/libraries/") + name;
    return QFileInfo(path).isDir() ? path : QString();
}
