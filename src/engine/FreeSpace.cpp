/*
 * Reports the free space available to unprivileged users on the volume holding a path, as f_bavail
 * times f_frsize, in GB; it returns 0 when statvfs fails.
 */
#include "engine/FreeSpace.h"

#include "engine/EngineTypes.h"

#include <QFile>

#include <sys/statvfs.h>

double freeSpaceGB(const QString &path) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return double(info.f_bavail) * double(info.f_frsize) / bytesPerGB;
}
