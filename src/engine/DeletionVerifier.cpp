#include "engine/DeletionVerifier.h"

#include "engine/EngineTypes.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"

#include <QFileInfo>

DeletionVerifier::DeletionVerifier(const SSDExportDB &drive, const GooglePhotosUploadDB &google,
                                   QString archiveFolder)
    : m_drive(drive)
    , m_google(google)
    , m_archiveFolder(std::move(archiveFolder)) {
    m_archiveAvailable = m_archiveFolder.isEmpty() || QFileInfo(m_archiveFolder).isDir();
}

bool DeletionVerifier::onDrive(const QString &localIdentifier, qint64 size) {
    const auto it = m_drive.records().constFind(assetUUID(localIdentifier));
    if (it == m_drive.records().constEnd() || it->fileSize != size || it->path.isEmpty())
        return false;
    const QFileInfo file(it->path);
    return file.isFile() && file.size() == it->fileSize;
}

bool DeletionVerifier::onGoogle(const QString &localIdentifier, qint64 size) const {
    return m_google.isUploaded(assetUUID(localIdentifier), size);
}
