#pragma once

#include "platform/JsonRecordCodec.h"
#include "platform/PhotoLibrary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class SSDExportDB;
struct SSDExportRecord;
class GooglePhotosUploadDB;

// How far the proof of a copy on the drive goes before deletion: the bytes of every file
// against the digest recorded at export ("content", the default), or the recorded size
// alone ("size", quick). Setting "ov.deletionCheck".
enum class DeletionCheck { Content, Size };
DeletionCheck deletionCheckSetting();

// A file whose bytes must match the digest recorded for a copy: the copy on the drive, or
// the library's own file the copy was made from.
struct FileToCheck {
    QString path;
    qint64 size = 0;
    QString sha256;
    bool inLibrary = false;
};

// What a deletion judges the records against.
struct DeletionScope {
    // The folder the last export went to; empty when unknown.
    QString archiveFolder;
    // Every archive folder the history names; a recorded copy must lie in one of them
    // (or in the folder above) when any is known.
    QStringList knownArchives;
    QString libraryPath;
    // The library's identity: a record made from another library proves nothing here.
    QString libraryIdentity;
    DeletionCheck check = DeletionCheck::Content;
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
// the asset has (its main original and a RAW beside it), a record made from this library,
// of the same size, naming a copy of that original by an absolute path inside the
// archive, AND the recorded file still lying there with that size, outside the library: a
// record alone never justifies deleting what may be the only copy. Google Photos proves
// the main original only, so an asset with a RAW also needs the RAW on the drive.
class DeletionVerifier {
public:
    DeletionVerifier(const SSDExportDB &drive, const GooglePhotosUploadDB &google, DeletionScope scope);

    Verdict verify(const PhotoAsset &asset, qint64 size, const QList<AssetResource> &resources) const;

    // False when an archive folder is known but cannot be reached (drive not mounted).
    bool archiveFolderAvailable() const { return m_archiveAvailable; }
    // True when the archive folder is the library or lies inside it.
    bool archiveInsideLibrary() const;
    const QString &archiveFolder() const { return m_scope.archiveFolder; }

private:
    struct DriveCopies;
    DriveCopies driveCopies(const PhotoAsset &asset, qint64 size,
                            const QList<AssetResource> &resources) const;
    bool insideAnArchive(const QString &path) const;
    QString currentRootOf(const SSDExportRecord &record) const;
    SSDExportRecord located(const SSDExportRecord &record) const;
    bool fileStillThere(const RecordFile &file) const;

    const SSDExportDB &m_drive;
    const GooglePhotosUploadDB &m_google;
    DeletionScope m_scope;
    bool m_archiveAvailable = true;
    // Where each archive, by its id, is now: among the folders known, or where its records
    // say it was; empty when it is nowhere to be found.
    mutable QHash<QString, QString> m_archiveRoots;
};
