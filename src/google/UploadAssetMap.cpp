#include "google/UploadAssetMap.h"

#include <QFileInfo>

QString UploadAssetMap::assetUUID(const QFileInfo &file) const {
    if (auto it = uuidByPath.constFind(file.absoluteFilePath()); it != uuidByPath.constEnd())
        return it.value();
    return uuidByFileName.value(file.fileName(), file.fileName());
}
