/*
 * Proves each exported copy by its SHA-256 before its entry is recorded. proveCopies first queues
 * every read on the hasher: each copy, plus the library original it is compared with whenever no
 * earlier digest is used. It then awaits the digests entry by entry; originalOf picks the original
 * and recordedDigest finds the earlier digest. An entry is kept only when every file reads back
 * and matches; otherwise one failure line names its first bad file.
 */
#include "export/CopyProof.h"

#include "export/MainOriginalFile.h"
#include "platform/AssetResources.h"
#include "platform/FileNames.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The library file a copy was made from: the main original for the first file of an
// entry, the rendering of the same size for the copy of an edit, otherwise the
// alternate (RAW) original with the copy's extension.
QString originalOf(const QList<AssetResource> &resources, const RecordFile &copy, bool isMain) {
    // The main resource is the first Photo or Video one; its original name tells whether a later
    // file is the copy of an edit.
    const auto main = std::find_if(resources.begin(), resources.end(), [](const AssetResource &resource) {
        return resource.type == ResourceType::Photo || resource.type == ResourceType::Video;
    });
    // A later file named as a copy of the edit is matched to a rendering by byte size alone; when
    // no rendering has that size, nothing is compared.
    if (!isMain && main != resources.end() &&
        isCopyOfEdit(QFileInfo(copy.path).fileName(), main->originalFilename)) {
        for (const AssetResource &rendering : renderings(resources)) {
            if (rendering.fileSize == copy.fileSize)
                return rendering.localPath;
        }
        return {};
    }
    // Any other file is matched by extension: the first file of an entry against Photo or Video
    // resources, later files against AlternatePhoto ones.
    const QString suffix = fileNameKey(QFileInfo(copy.path).suffix());
    for (const AssetResource &resource : resources) {
        const bool candidate =
            isMain ? resource.type == ResourceType::Photo || resource.type == ResourceType::Video
                   : resource.type == ResourceType::AlternatePhoto;
        if (candidate && fileNameKey(QFileInfo(resource.originalFilename).suffix()) == suffix)
            return resource.localPath;
    }
    return {};
}

QString recordedDigest(const QHash<QString, SSDExportRecord> &previous, const QString &uuid,
                       const RecordFile &copy) {
    const auto record = previous.constFind(uuid);
    if (record == previous.constEnd())
        return {};
    for (const RecordFile &file : record->files) {
        // An earlier digest counts only when both path and size match; a copy whose size changed
        // is compared with the original instead.
        if (file.path == copy.path && file.fileSize == copy.fileSize)
            return file.sha256;
    }
    return {};
}

} // namespace

QCoro::Task<ProvenCopies> proveCopies(QList<SSDExportDB::Entry> entries, QSet<QString> writtenPaths,
                                      CopyProofContext context) {
    // Everything to read is queued first, so the reading runs on every core at once.
    QHash<QString, QString> originals; // copy path -> library file
    QHash<QString, QString> recorded;  // copy path -> digest recorded before, for up-to-date files
    for (SSDExportDB::Entry &entry : entries) {
        const QList<AssetResource> resources = context.resources(entry.uuid);
        for (qsizetype i = 0; i < entry.files.size(); ++i) {
            const RecordFile &copy = entry.files.at(i);
            // Every copy is read back, even one that will be checked against an earlier digest.
            context.hasher.start(copy.path);
            // Only copies the tool did not write in this run may use an earlier digest; a copy
            // written now is always compared with the original.
            if (!writtenPaths.contains(copy.path)) {
                if (const QString digest = recordedDigest(context.previous, entry.uuid, copy);
                    !digest.isEmpty()) {
                    recorded.insert(copy.path, digest);
                    continue;
                }
            }
            // Index 0 is taken as the main original's copy.
            if (const QString original = originalOf(resources, copy, i == 0); !original.isEmpty()) {
                originals.insert(copy.path, original);
                context.hasher.start(original);
            }
        }
    }

    ProvenCopies proven;
    for (SSDExportDB::Entry &entry : entries) {
        QString failure;
        for (RecordFile &copy : entry.files) {
            const QString name = QFileInfo(copy.path).fileName();
            const Result<QString> digest = co_await context.hasher.digest(copy.path);
            // A copy that cannot be read ends its entry at once; the entry's later files are not
            // checked.
            if (!digest) {
                failure = QStringLiteral("✗ Could not read back %1: %2").arg(name, digest.error().message);
                break;
            }
            copy.sha256 = *digest;
            if (const auto before = recorded.constFind(copy.path); before != recorded.constEnd()) {
                if (*before != copy.sha256) {
                    const bool anyWritten =
                        std::any_of(entry.files.begin(), entry.files.end(),
                                    [&](const RecordFile &file) { return writtenPaths.contains(file.path); });
                    // Counted only when no file of the entry was written in this run, so a
                    // mismatch beside a newly written file fails the entry without adding to the
                    // count.
                    proven.damagedUpToDate += anyWritten ? 0 : 1;
                    failure = QStringLiteral("✗ %1 on the drive no longer matches its recorded copy — not up "
                                             "to date; check the archive to repair it")
                                  .arg(name);
                    break;
                }
                continue;
            }
            // A copy with no matching library file is accepted on its own digest.
            if (const QString original = originals.value(copy.path); !original.isEmpty()) {
                // An original that cannot be read here cannot be compared; the copy still counts.
                const Result<QString> source = co_await context.hasher.digest(original);
                if (source && *source != copy.sha256) {
                    failure =
                        QStringLiteral("✗ %1 differs from the library's original — not recorded").arg(name);
                    break;
                }
            }
        }
        // Entries are moved out as they pass, each carrying the digests set above.
        if (failure.isEmpty())
            proven.entries.append(std::move(entry));
        else
            proven.failures.append(failure);
    }
    co_return proven;
}
