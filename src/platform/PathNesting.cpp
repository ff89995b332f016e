#include "platform/PathNesting.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The real location of `path`: its nearest existing parent resolved, the rest appended.
QString resolved(const QString &path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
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

bool liesWithin(const QString &path, const QString &folder) {
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString inner = resolved(path);
    QString outer = resolved(folder);
    if (inner == outer)
        return true;
    if (!outer.endsWith(QLatin1Char('/')))
        outer += QLatin1Char('/');
    return inner.startsWith(outer);
}
