/*
 * Gives an archive folder a lasting identity: a JSON marker file holding an id, read back or
 * created on demand. ensure keeps any id already present and writes a new one only when no marker
 * exists. The module also finds the marker of another archive nested above or below a folder. It
 * also moves recorded paths to a new root after the archive folder has moved.
 */
#include "export/ArchiveIdentity.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

const QString idKey = QStringLiteral("archiveId");

QString markerOf(const QString &folder) {
    return folder + QLatin1Char('/') + ArchiveIdentity::markerName;
}

} // namespace

namespace ArchiveIdentity {

// There are three outcomes. With no marker, the result is an empty optional. With an unreadable
// marker, or one without a non-empty string id, the result is an error. Malformed JSON parses as
// an empty object and so gives the no-id error.
Result<std::optional<QString>> read(const QString &folder) {
    QFile marker(markerOf(folder));
    if (!marker.exists())
        return std::optional<QString>();
    if (!marker.open(QIODevice::ReadOnly))
        return Error(QStringLiteral("%1 cannot be read: %2").arg(marker.fileName(), marker.errorString()));
    const QJsonValue id = QJsonDocument::fromJson(marker.readAll()).object().value(idKey);
    if (!id.isString() || id.toString().isEmpty())
        return Error(QStringLiteral("%1 holds no archive id").arg(marker.fileName()));
    return std::optional<QString>(id.toString());
}

Result<QString> ensure(const QString &folder) {
    const Result<std::optional<QString>> existing = read(folder);
    if (!existing)
        return existing.error();
    if (*existing)
        return **existing;
    // The new id is a brace-less, upper-case UUID. It is written atomically, so a failed write
    // leaves no half-written marker.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray text = QJsonDocument(QJsonObject{{idKey, id}}).toJson(QJsonDocument::Compact);
    if (const Status written = SafeFile::writeAtomically(markerOf(folder), text); !written)
        return written.error();
    return id;
}

// Ancestors are searched first, from the nearest up to the filesystem root. Then descendants are
// searched, including hidden files, ignoring a marker in the folder itself. An empty string means
// none was found.
QString foreignArchiveAround(const QString &folder) {
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (QDir above(root); above.cdUp();) {
        if (QFileInfo::exists(markerOf(above.path())))
            return above.path();
    }
    QDirIterator below(root, {markerName}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (below.hasNext()) {
        const QString found = QFileInfo(below.next()).path();
        if (found != root)
            return found;
    }
    return {};
}

// For example, "/V/A/x/1.jpg" with recorded root "/V/A" and current root "/V/B" gives
// "/V/B/x/1.jpg". The required slash keeps "/V/AB/…" from matching. Empty roots leave the path
// unchanged.
QString relocated(const QString &path, const QString &recordedRoot, const QString &currentRoot) {
    if (recordedRoot.isEmpty() || currentRoot.isEmpty() || !path.startsWith(recordedRoot + QLatin1Char('/')))
        return path;
    return QDir::cleanPath(currentRoot) + path.sliced(recordedRoot.size());
}

} // namespace ArchiveIdentity
