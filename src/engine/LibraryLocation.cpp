#include "engine/LibraryLocation.h"

#include "platform/Config.h"
#include "platform/PreferenceKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// A stored value may be a file URL rather than a plain path.
QString asPath(const QString &value) {
    if (value.isEmpty() || value.startsWith(QLatin1Char('/')))
        return value;
    const QUrl url(value);
    return url.isValid() && url.isLocalFile() ? url.toLocalFile() : value;
}

// A named library is a folder that is there.
Status checkFolder(const QString &path) {
    const QFileInfo library(path);
    if (!library.exists())
        return Error(QStringLiteral("no Photos library at %1").arg(path));
    if (!library.isDir())
        return Error(QStringLiteral("%1 is a file, not a Photos library").arg(path));
    return {};
}

} // namespace

// Absolute, so that every part (the export tool runs in a folder of its own) and every later
// run means the same library by it.
QString namedPhotosLibraryPath() {
    const QString path = asPath(Config::value(PreferenceKeys::photosLibraryPath, "ORVANE_PHOTOS_LIBRARY"));
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

Status checkPhotosLibraryBundle(const QString &path) {
    if (const Status folder = checkFolder(path); !folder)
        return folder;
    if (!path.endsWith(QStringLiteral(".photoslibrary"), Qt::CaseInsensitive))
        return Error(
            QStringLiteral("%1 is not a Photos library (its name does not end in .photoslibrary)").arg(path));
    return {};
}

Result<QString> photosLibraryPath() {
    const QString named = namedPhotosLibraryPath();
    if (!named.isEmpty()) {
        if (const Status folder = checkFolder(named); !folder)
            return folder.error();
        return named;
    }
    for (const QString &name : {QStringLiteral("Photos Library"), QStringLiteral("Photo Library")}) {
        const QString candidate =
            QDir::homePath() + QStringLiteral("/Pictures/") + name + QStringLiteral(".photoslibrary");
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return Error(QStringLiteral("no Photos library found; pass --library PATH or set ORVANE_PHOTOS_LIBRARY"));
}
