#pragma once

#include <QHash>
#include <QString>

class SSDExportDB;
class GooglePhotosUploadDB;

// Decides whether an asset's copy is proven. On the drive that takes a record of the
// same size AND the recorded file still lying there with that size: a record alone
// never justifies deleting what may be the only copy.
class DeletionVerifier {
public:
    DeletionVerifier(const SSDExportDB &drive, const GooglePhotosUploadDB &google, QString archiveFolder);

    bool onDrive(const QString &localIdentifier, qint64 size);
    bool onGoogle(const QString &localIdentifier, qint64 size) const;

    // False when an archive folder is known but cannot be reached (drive not mounted).
    bool archiveFolderAvailable() const { return m_archiveAvailable; }
    const QString &archiveFolder() const { return m_archiveFolder; }

private:
    const SSDExportDB &m_drive;
    const GooglePhotosUploadDB &m_google;
    QString m_archiveFolder;
    bool m_archiveAvailable = true;
};
