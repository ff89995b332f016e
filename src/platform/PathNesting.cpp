/*
 * Decides whether one path lies inside a folder. It first compares the resolved real paths as text
 * and, failing that, walks up from the path comparing each folder's device and inode with the
 * folder's. resolved() lets a path that does not exist yet be judged by its nearest existing
 * parent.
 */
#include "platform/PathNesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <optional>
#include <utility>

namespace {

using Identity = std::pair<dev_t, ino_t>;

// stat follows symbolic links; it gives nothing when the path is missing or cannot be examined.
std::optional<Identity> identityOf(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

// The real location of `path`: its nearest existing parent resolved, the rest appended.
QString resolved(const QString &path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // Example: with /a existing but not /a/b, "/a/b/c" gives the canonical form of "/a" followed
    // by "/b/c".
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest.prepend(existing.sliced(slash));
        existing.truncate(slash);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

} // namespace

bool hasAncestorIdentity(const QString &path, const QString &folder) {
    const std::optional<Identity> wanted = identityOf(folder);
    if (!wanted)
        return false;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!current.isEmpty()) {
        // A missing folder on the way has no identity and never matches.
        if (identityOf(current) == wanted)
            return true;
        if (current == QLatin1String("/"))
            break;
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
    }
    return false;
}

bool liesWithin(const QString &path, const QString &folder) {
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString inner = resolved(path);
    QString outer = resolved(folder);
    if (inner == outer)
        return true;
    // The trailing slash keeps "/a/bc" from counting as inside "/a/b".
    if (!outer.endsWith(QLatin1Char('/')))
        outer += QLatin1Char('/');
    return inner.startsWith(outer) || hasAncestorIdentity(inner, folder);
}
