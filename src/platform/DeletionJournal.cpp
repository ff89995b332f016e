/*
 * Keeps, per library, a text file of deleted asset UUIDs: the constructor derives the file name
 * from a hash of the library's canonical path, load() reads the UUIDs back, and add() merges new
 * ones and rewrites the whole file atomically.
 */
#include "platform/DeletionJournal.h"

#include "platform/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString canonicalLibraryPath(const QString &libraryPath) {
    const QFileInfo info(libraryPath);
    const QString canonical = info.canonicalFilePath();
    // A library path that does not exist has no canonical form, so the cleaned absolute path is
    // used instead.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

DeletionJournal::DeletionJournal(const QString &dataDirectory, const QString &libraryPath)
    : m_libraryPath(canonicalLibraryPath(libraryPath)) {
    const QByteArray hash =
        QCryptographicHash::hash(m_libraryPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The first 32 hex digits of the SHA-256 of that path name the file, so different spellings of
    // an existing library's path share one journal.
    m_filePath = dataDirectory + QStringLiteral("/deleted/") + QString::fromLatin1(hash.left(32)) +
                 QStringLiteral(".txt");
}

Result<QSet<QString>> DeletionJournal::load() const {
    QSet<QString> uuids;
    QFile file(m_filePath);
    // A journal not yet written is an empty list, not an error.
    if (!file.exists())
        return uuids;
    if (!file.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("Cannot read the list of deleted assets %1: %2")
                         .arg(m_filePath, file.errorString())};
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray uuid = line.trimmed();
        // Lines are trimmed; blank ones and those starting with # are skipped.
        if (!uuid.isEmpty() && !uuid.startsWith('#'))
            uuids.insert(QString::fromUtf8(uuid));
    }
    return uuids;
}

Status DeletionJournal::add(const QStringList &uuids) const {
    // A journal that cannot be read stops add() before anything is written.
    Result<QSet<QString>> existing = load();
    if (!existing)
        return existing.error();
    QStringList listed = existing.value().values();
    // Known UUIDs are written sorted, new ones after them in argument order with repeats dropped:
    // with {B, A} stored, adding [C, A, C] writes A, B, C.
    listed.sort();
    for (const QString &uuid : uuids) {
        if (!existing.value().contains(uuid)) {
            existing.value().insert(uuid);
            listed.append(uuid);
        }
    }
    if (!QDir().mkpath(QFileInfo(m_filePath).path()))
        return Error{QStringLiteral("Cannot create folder %1").arg(QFileInfo(m_filePath).path())};
    // Newlines in the path become spaces so the header stays one comment line that load() skips.
    QByteArray text = "# Assets deleted from " + m_libraryPath.toUtf8().replace('\n', ' ') + "\n";
    for (const QString &uuid : std::as_const(listed))
        text += uuid.toUtf8() + '\n';
    return SafeFile::writeAtomically(m_filePath, text);
}
