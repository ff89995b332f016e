/*
 * Resolves an exported file to its asset uuid from two hashes, one keyed by NFC absolute path and
 * one by fileNameKey() of an original's name; assetUUID() tries the path, then the name, then
 * falls back to the file name itself.
 */
#include "google/UploadAssetMap.h"

#include "platform/FileNames.h"

#include <QFileInfo>

namespace {

// Paths are compared in NFC, so a decomposed path from the file system finds the composed one that
// was added.
QString composed(const QString &path) {
    return path.normalized(QString::NormalizationForm_C);
}

} // namespace

void UploadAssetMap::addFile(const QString &absolutePath, const QString &uuid) {
    m_uuidByPath.insert(composed(absolutePath), uuid);
}

bool UploadAssetMap::addOriginalName(const QString &name, const QString &uuid) {
    const QString key = fileNameKey(name);
    const auto known = m_uuidByFileName.constFind(key);
    // True when the name is new or already maps to this uuid; the insert happens either way, so
    // the later uuid replaces the earlier one.
    const bool unique = known == m_uuidByFileName.constEnd() || known.value() == uuid;
    m_uuidByFileName.insert(key, uuid);
    return unique;
}

void UploadAssetMap::removeOriginalName(const QString &name) {
    m_uuidByFileName.remove(fileNameKey(name));
}

QString UploadAssetMap::assetUUID(const QFileInfo &file) const {
    if (auto it = m_uuidByPath.constFind(composed(file.absoluteFilePath())); it != m_uuidByPath.constEnd())
        return it.value();
    return m_uuidByFileName.value(fileNameKey(file.fileName()), file.fileName());
}
