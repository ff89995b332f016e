#include "engine/DeletionVerifier.h"

#include "engine/EngineTypes.h"
#include "export/ArchiveIdentity.h"
#include "export/MainOriginalFile.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/AssetResources.h"
#include "platform/Config.h"
#include "platform/PathNesting.h"
#include "platform/PreferenceKeys.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <optional>

DeletionCheck deletionCheckSetting() {
    const QString value = Config::value(PreferenceKeys::deletionCheck, "ORVANE_DELETION_CHECK");
    return value == QLatin1String("size") ? DeletionCheck::Size : DeletionCheck::Content;
}

// What the drive record of an asset proves, original by original.
struct DeletionVerifier::DriveCopies {
    bool recorded = false;
    bool mainProven = false;
    bool rawsProven = false;
    bool editsProven = false;
    bool recordedBeforeDigests = false;
    QList<FileToCheck> mainCheck;
    QList<FileToCheck> rawChecks;
    QList<FileToCheck> editChecks;
    QString reason;
};

DeletionVerifier::DeletionVerifier(const SSDExportDB &drive, const GooglePhotosUploadDB &google,
                                   DeletionScope scope)
    : m_drive(drive)
    , m_google(google)
    , m_scope(std::move(scope)) {
    m_archiveAvailable = m_scope.archiveFolder.isEmpty() || QFileInfo(m_scope.archiveFolder).isDir();
    QStringList folders = m_scope.knownArchives;
    folders.prepend(m_scope.archiveFolder);
    for (const QString &folder : std::as_const(folders)) {
        const Result<std::optional<QString>> id = ArchiveIdentity::read(folder);
        if (!folder.isEmpty() && id && *id && !m_archiveRoots.contains(**id))
            m_archiveRoots.insert(**id, folder);
    }
}

// The folder the record's archive is in now: a known folder holding its marker, else the
// folder it was written to when that still holds it.
QString DeletionVerifier::currentRootOf(const SSDExportRecord &record) const {
    if (const auto known = m_archiveRoots.constFind(record.archiveId); known != m_archiveRoots.constEnd())
        return known.value();
    const Result<std::optional<QString>> id = ArchiveIdentity::read(record.archiveRoot);
    const QString root = id && *id == record.archiveId ? record.archiveRoot : QString();
    m_archiveRoots.insert(record.archiveId, root);
    return root;
}

// The record with its files where its archive is now.
SSDExportRecord DeletionVerifier::located(const SSDExportRecord &record) const {
    const QString root = record.archiveId.isEmpty() ? QString() : currentRootOf(record);
    if (root.isEmpty())
        return record;
    SSDExportRecord moved = record;
    moved.path = ArchiveIdentity::relocated(record.path, record.archiveRoot, root);
    for (RecordFile &file : moved.files)
        file.path = ArchiveIdentity::relocated(file.path, record.archiveRoot, root);
    return moved;
}

bool DeletionVerifier::archiveInsideLibrary() const {
    return liesWithin(m_scope.archiveFolder, m_scope.libraryPath);
}

// A record names its copy by an absolute path inside an archive: a relative one would be
// read against whatever folder the program runs in.
bool DeletionVerifier::insideAnArchive(const QString &path) const {
    if (!QDir::isAbsolutePath(path))
        return false;
    QStringList archives = m_scope.knownArchives;
    if (!m_scope.archiveFolder.isEmpty())
        archives.append(m_scope.archiveFolder);
    for (const QString &root : std::as_const(m_archiveRoots)) {
        if (!root.isEmpty())
            archives.append(root);
    }
    return archives.isEmpty() || std::any_of(archives.begin(), archives.end(), [&](const QString &archive) {
               return liesWithin(path, archive);
           });
}

// A copy inside the library proves nothing: it goes with what is deleted.
bool DeletionVerifier::fileStillThere(const RecordFile &file) const {
    if (liesWithin(file.path, m_scope.libraryPath))
        return false;
    const QFileInfo info(file.path);
    return info.isFile() && info.size() == file.fileSize;
}

namespace {

// Where a file of the library is on this machine its bytes decide: the database's size is
// only a hint, and some libraries record another.
std::optional<qint64> sizeOnDisk(const AssetResource *resource, std::optional<qint64> recordedSize) {
    const QFileInfo file(resource ? resource->localPath : QString());
    return !file.filePath().isEmpty() && file.isFile() ? std::optional(file.size()) : recordedSize;
}

qint64 originalSize(const PhotoAsset &asset, qint64 recordedSize, const QList<AssetResource> &resources) {
    return *sizeOnDisk(mainResource(asset, resources), recordedSize);
}

} // namespace

DeletionVerifier::DriveCopies DeletionVerifier::driveCopies(const PhotoAsset &asset, qint64 size,
                                                            const QList<AssetResource> &resources) const {
    DriveCopies copies;
    const QList<AssetResource> raws = rawOriginals(resources);
    const QList<AssetResource> edits = renderings(resources);
    const auto found = m_drive.records().constFind(assetUUID(asset.localIdentifier));
    const std::optional<SSDExportRecord> record =
        found == m_drive.records().constEnd() ? std::nullopt : std::optional(located(*found));
    // A record made from another library (a copy of this one, say) says nothing of these
    // files, however alike their identifiers.
    const bool otherLibrary = record && !record->library.isEmpty() && !m_scope.libraryIdentity.isEmpty() &&
                              record->library != m_scope.libraryIdentity;
    if (!record || otherLibrary) {
        copies.recorded = otherLibrary; // named with the reason, not as never exported
        copies.rawsProven = raws.isEmpty();
        copies.editsProven = edits.isEmpty();
        copies.reason = otherLibrary       ? QStringLiteral("the record was made from another Photos library")
                        : !raws.isEmpty()  ? QStringLiteral("RAW original not archived")
                        : !edits.isEmpty() ? QStringLiteral("edited version not archived")
                                           : QString();
        return copies;
    }
    copies.recorded = true;
    const bool byContent = m_scope.check == DeletionCheck::Content;
    // The copy's bytes against its digest and, where the library's own file is on this
    // machine, that file's too: a copy proves only the bytes it was made from.
    const auto needsCheck = [&](const RecordFile &file, const AssetResource *source,
                                QList<FileToCheck> &checks) {
        if (!byContent || copies.recordedBeforeDigests)
            return true;
        if (file.sha256.isEmpty()) {
            copies.reason = QStringLiteral("no content digest recorded");
            return false;
        }
        checks.append({file.path, file.fileSize, file.sha256});
        if (const QFileInfo local(source ? source->localPath : QString());
            !local.filePath().isEmpty() && local.isFile())
            checks.append({local.filePath(), local.size(), file.sha256, true});
        return true;
    };

    // Records made before every file was kept name the main original's copy only.
    copies.recordedBeforeDigests = record->files.isEmpty();
    const RecordFile main =
        copies.recordedBeforeDigests ? RecordFile{record->path, record->fileSize, {}} : record->files.first();
    const AssetResource *original = mainResource(asset, resources);
    const bool namedAsOriginal =
        !original || original->originalFilename.isEmpty() ||
        isCopyOfOriginal(QFileInfo(main.path).fileName(), original->originalFilename);
    if (record->fileSize != originalSize(asset, size, resources) || record->path.isEmpty())
        copies.reason = QStringLiteral("the record does not match the library's original");
    else if (!record->archiveId.isEmpty() && currentRootOf(*record).isEmpty())
        copies.reason = QStringLiteral("the archive holding its copy is not available");
    else if (!namedAsOriginal)
        copies.reason = QStringLiteral("the recorded copy is named after another original");
    else if (!insideAnArchive(main.path))
        copies.reason = QStringLiteral("the recorded copy lies outside the archive");
    else if (!fileStillThere(main))
        copies.reason = QStringLiteral("the copy is missing or changed on the drive");
    else
        copies.mainProven = needsCheck(main, original, copies.mainCheck);

    // The tool names a RAW after the main original's copy, with the RAW's own extension.
    const QString mainName = original && !original->originalFilename.isEmpty()
                                 ? original->originalFilename
                                 : QFileInfo(main.path).fileName();
    copies.rawsProven = true;
    for (const AssetResource &raw : raws) {
        const QString expected = QFileInfo(mainName).completeBaseName() + QLatin1Char('.') +
                                 QFileInfo(raw.originalFilename).suffix();
        const auto copy =
            std::find_if(record->files.begin(), record->files.end(), [&](const RecordFile &file) {
                return file.path != main.path && isCopyOfOriginal(QFileInfo(file.path).fileName(), expected);
            });
        if (copy == record->files.end()) {
            copies.rawsProven = false;
            copies.reason = QStringLiteral("RAW original not archived");
        } else if (!insideAnArchive(copy->path) || !fileStillThere(*copy) ||
                   (sizeOnDisk(&raw, raw.fileSize).value_or(copy->fileSize) != copy->fileSize)) {
            copies.rawsProven = false;
            copies.reason = QStringLiteral("the RAW original's copy is missing or changed on the drive");
        } else if (!needsCheck(*copy, &raw, copies.rawChecks)) {
            copies.rawsProven = false;
        }
    }

    // An edit is kept only with its rendering: the tool names it after the original, and
    // its size is the rendering's.
    copies.editsProven = true;
    for (const AssetResource &rendering : edits) {
        const auto copy =
            std::find_if(record->files.begin(), record->files.end(), [&](const RecordFile &file) {
                return file.path != main.path && isCopyOfEdit(QFileInfo(file.path).fileName(), mainName) &&
                       (!rendering.fileSize || *rendering.fileSize == file.fileSize);
            });
        if (copy == record->files.end()) {
            copies.editsProven = false;
            copies.reason = QStringLiteral("edited version not archived");
        } else if (!insideAnArchive(copy->path) || !fileStillThere(*copy)) {
            copies.editsProven = false;
            copies.reason = QStringLiteral("the edited version's copy is missing or changed on the drive");
        } else if (!needsCheck(*copy, &rendering, copies.editChecks)) {
            copies.editsProven = false;
        }
    }
    return copies;
}

Verdict DeletionVerifier::verify(const PhotoAsset &asset, qint64 size,
                                 const QList<AssetResource> &resources) const {
    const DriveCopies copies = driveCopies(asset, size, resources);
    Verdict verdict;
    if (copies.mainProven && copies.rawsProven && copies.editsProven) {
        verdict.kind = Verdict::OnDrive;
        verdict.sizeOnly = m_scope.check == DeletionCheck::Size || copies.recordedBeforeDigests;
        verdict.contentChecks = copies.mainCheck + copies.rawChecks + copies.editChecks;
    } else if (m_google.isUploaded(assetUUID(asset.localIdentifier), size)) {
        // Google Photos keeps no RAW and no edit beside the original: those must be proven
        // on the drive.
        const bool restProven = copies.rawsProven && copies.editsProven;
        verdict.kind = restProven ? Verdict::OnGoogle : Verdict::NotVerified;
        verdict.contentChecks = copies.rawChecks + copies.editChecks;
        verdict.reason = restProven ? QString() : copies.reason;
    } else if (copies.recorded) {
        verdict.reason = copies.reason;
    }
    return verdict;
}
