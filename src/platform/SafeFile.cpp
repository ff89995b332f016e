/*
 * Writes whole files through QSaveFile and then syncs the folder that holds them, so a crash
 * leaves either the old or the new contents, durably renamed. A file that could not be read is
 * renamed to a timestamped sibling rather than overwritten.
 */
#include "platform/SafeFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The rename is only durable once the folder's entry is on disk too.
void syncFolderOf(const QString &path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, the sync is skipped; the write itself has already succeeded.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace SafeFile {

// QSaveFile syncs the data before it renames the temporary file over the target.
Status writeAtomically(const QString &path, const QByteArray &data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    if (file.write(data) != data.size() || !file.commit())
        return Error{QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    syncFolderOf(path);
    return {};
}

QString asideName(const QString &path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString name = path + QStringLiteral(".unreadable-") + stamp;
    // A second move within the same second gets "-2" after the stamp, then "-3", until the name is
    // free.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    return name;
}

Status moveAside(const QString &path, QString *keptAs) {
    if (!QFileInfo::exists(path))
        return {};
    const QString target = asideName(path);
    // On failure the original file stays where it was.
    if (!QFile::rename(path, target))
        return Error{QStringLiteral("Cannot move %1 aside to %2").arg(path, target)};
    if (keptAs)
        *keptAs = target;
    return {};
}

} // namespace SafeFile
