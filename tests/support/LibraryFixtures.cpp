/*
 * Makes and inspects libraries for tests: copies a library tree with writable files, writes a
 * sample bundle, runs SQL on a bundle's Photos database and hashes every file, so a test can tell
 * whether a library changed.
 */
#include "LibraryFixtures.h"

#include "platform/SqliteDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace LibraryFixtures {

QString copyLibrary(const QString &source, const QString &parent) {
    const QString target = parent + QLatin1Char('/') + QFileInfo(source).fileName();
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The part below the source is kept: source "/a/X.photoslibrary", file
        // "/a/X.photoslibrary/db/f" and parent "/t" give "/t/X.photoslibrary/db/f".
        const QString copy = target + file.mid(source.size());
        QDir().mkpath(QFileInfo(copy).path());
        QFile::copy(file, copy);
        // Owner write is added so tests can alter the copy even when the shared source is
        // read-only.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
    }
    return target;
}

QString writeSample(const QString &parent, const SampleLibraryOptions &options) {
    const QString bundle = parent + QStringLiteral("/Sample.photoslibrary");
    const Status written = writeSampleLibrary(bundle, options);
    // A failed write only warns; the path is returned anyway.
    if (!written)
        qWarning() << "sample library:" << written.error().message;
    return bundle;
}

QString databasePath(const QString &bundle) {
    return bundle + QStringLiteral("/database/Photos.sqlite");
}

Status execute(const QString &bundle, const QString &sql) {
    Result<SqliteDatabase> db = SqliteDatabase::open(SqliteDatabase::fileUri(databasePath(bundle)), true);
    if (!db)
        return db.error();
    return db.value().exec(sql);
}

QMap<QString, QByteArray> fileHashes(const QString &folder) {
    QMap<QString, QByteArray> hashes;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // A file that cannot be opened still gets an entry, holding the hash of no bytes.
        if (f.open(QIODevice::ReadOnly))
            hash.addData(&f);
        // Keys keep the leading slash: "/database/Photos.sqlite".
        hashes.insert(file.mid(folder.size()), hash.result().toHex());
    }
    return hashes;
}

} // namespace LibraryFixtures
