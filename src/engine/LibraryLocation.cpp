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

} // namespace

Result<QString> photosLibraryPath() {
    const QString named = asPath(Config::value(PreferenceKeys::photosLibraryPath, "ORVANE_PHOTOS_LIBRARY"));
    if (!named.isEmpty()) {
        const QFileInfo library(named);
        if (!library.exists())
            return Error(QStringLiteral("no Photos library at %1").arg(named));
        if (!library.isDir())
            return Error(QStringLiteral("%1 is a file, not a Photos library").arg(named));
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
