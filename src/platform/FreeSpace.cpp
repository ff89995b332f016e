/*
 * Divides the volume's available bytes by bytesPerGB; an invalid or unready volume gives 0.
 */
#include "platform/FreeSpace.h"

#include "platform/ByteUnits.h"

#include <QStorageInfo>

double freeSpaceGB(const QString &path) {
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady())
        return 0;
    return double(volume.bytesAvailable()) / bytesPerGB;
}
