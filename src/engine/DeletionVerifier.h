#pragma once

#include "platform/JsonRecordCodec.h"
#include "platform/PhotoLibrary.h"

#include <QList>
#include <QString>

class SSDExportDB;
class GooglePhotosUploadDB;

// How far the proof of a copy on the drive goes before deletion: the bytes of every file
// against the digest recorded at export ("content", the default), or the recorded size
// alone ("size", quick). Setting "ov.deletionCheck".
enum class DeletionCheck { Content, Size };
DeletionCheck deletionCheckSetting();

// A file on the drive whose bytes must still match the digest recorded for it.
struct FileToCheck {
    QString path;
    qint64 size = 0;
    QString sha256;
};

// What the records and the files on the drive say about one asset.
struct Verdict {
    enum Kind { OnDrive, OnGoogle, NotVerified };
    Kind kind = NotVerified;
    // Proven on the drive by a record made before content digests: size and path only.
    bool sizeOnly = false;
    // Files to read back before the asset may go (content check only).
    QList<FileToCheck> contentChecks;
    // Why a recorded asset is not verified, for the log; empty when nothing records it
    // or the reason is only a size that does not match.
    QString reason;
};

// Decides whether an asset's copy is proven. On the drive that takes, for every original
// the asset has (its main original and a RAW beside it), a record of the same size AND
// the recorded file still lying there with that size, outside the library: a record
// alone never justifies deleting what may be the only copy. Google Photos proves the
// main original only, so an asset with a RAW also needs the RAW on the drive.
class DeletionVerifier {
public:
    DeletionVerifier(const SSDExportDB &drive, const GooglePhotosUploadDB &google, QString archiveFolder,
                     QString libraryPath, DeletionCheck check);

    Verdict verify(const PhotoAsset &asset, qint64 size, const QList<AssetResource> &resources) const;

    // False when an archive folder is known but cannot be reached (drive not mounted).
    bool archiveFolderAvailable() const { return m_archiveAvailable; }
    // True when the archive folder is the library or lies inside it.
    bool archiveInsideLibrary() const;
    const QString &archiveFolder() const { return m_archiveFolder; }

private:
    struct DriveCopies;
    DriveCopies driveCopies(const PhotoAsset &asset, qint64 size,
                            const QList<AssetResource> &resources) const;
    bool fileStillThere(const RecordFile &file) const;

    const SSDExportDB &m_drive;
    const GooglePhotosUploadDB &m_google;
    QString m_archiveFolder;
    QString m_libraryPath;
    DeletionCheck m_check;
    bool m_archiveAvailable = true;
};
