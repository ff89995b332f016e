#include "engine/LibraryLocation.h"

#include "platform/Config.h"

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

QString configuredPhotosLibraryPath() {
    return asPath(Config::value(QStringLiteral("ov.photosLibraryPath"), "ORVANE_PHOTOS_LIBRARY"));
}

std::optional<QString> photosLibraryPath() {
    QStringList candidates{configuredPhotosLibraryPath()};
    candidates << QDir::homePath() + QStringLiteral("/Pictures/Photos Library.photoslibrary")
               << QDir::homePath() + QStringLiteral("/Pictures/Photo Library.photoslibrary");
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo::exists(candidate))
            return candidate;
    }
    return std::nullopt;
}
