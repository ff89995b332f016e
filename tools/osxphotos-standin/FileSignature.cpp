/*
 * Reads a path's type bits, size and whole-second modification time with stat(2), which follows
 * symlinks.
 */
#include "FileSignature.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileSignature> fileSignature(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileSignature{qint64(info.st_mode & S_IFMT), qint64(info.st_size), qint64(info.st_mtim.tv_sec)};
}
