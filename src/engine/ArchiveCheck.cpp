/*
 * Checks an archive folder against the export records and can repair what it finds damaged. run
 * collects the recorded files, settles missing or resized copies by size alone, reads back hashed
 * copies, lists files no record names, optionally repairs, and then reports. Repair moves damaged
 * copies aside, exports their assets again and reads the new copies back. Logging, the export
 * records, the library and cancellation all come from m_host. After each await, a QPointer to its
 * run owner ends the work early once that owner is gone.
 */
#include "engine/ArchiveCheck.h"

#include "export/ArchiveIdentity.h"
#include "export/EngineInstaller.h"
#include "export/EngineLocations.h"
#include "export/ExportHost.h"
#include "export/OsxphotosBatch.h"
#include "platform/AssetUUID.h"
#include "platform/ByteUnits.h"
#include "platform/PhotoLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <algorithm>

// Set-aside copies go below this folder, and the scan for unrecorded files leaves it out.
const QString ArchiveCheck::setAsideFolderName = QStringLiteral("Set aside by Orvane");

namespace {

// The archive folder as given and as resolved: records name files under either.
class ArchiveRoot {
public:
    explicit ArchiveRoot(const QString &folder)
        : m_given(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
        , m_resolved(QFileInfo(m_given).canonicalFilePath()) {}

    const QString &path() const { return m_given; }

    // The part of `path` below the archive; empty when it is not below it.
    QString relative(const QString &path) const {
        // The trailing '/' keeps "/mnt/archive2/x" from counting as inside "/mnt/archive". Paths
        // under either root match: if /mnt/arch links to /data/arch, "/data/arch/2020/a.jpg" gives
        // "2020/a.jpg".
        for (const QString &root : {m_given, m_resolved}) {
            if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
                return path.sliced(root.size() + 1);
        }
        // The root itself and any path outside it give empty text, which callers treat as outside.
        return {};
    }

private:
    QString m_given;
    QString m_resolved;
};

QString damageLine(const ArchiveDamage &damage, const ArchiveRoot &root) {
    const QString name = root.relative(damage.path);
    switch (damage.kind) {
    case ArchiveDamage::Missing:
        return QStringLiteral("✗ Missing: ") + name;
    case ArchiveDamage::Changed:
        return QStringLiteral("✗ Changed: ") + name;
    case ArchiveDamage::Unreadable:
        // Unreadable falls through to the line that also carries the read failure's reason.
        break;
    }
    return QStringLiteral("✗ Unreadable: %1 (%2)").arg(name, damage.reason);
}

QString gigabytes(qint64 bytes) {
    return QString::asprintf("%.2f", double(bytes) / bytesPerGB);
}

} // namespace

ArchiveCheck::ArchiveCheck(ExportHost &host, std::function<void(const ContentCheckProgress &)> progress)
    : m_host(host)
    , m_progress(std::move(progress)) {}

QCoro::Task<ArchiveCheckResult> ArchiveCheck::run(QString archive, bool repair) {
    // Taken before any await so later checks can tell whether the run's owner was destroyed
    // meanwhile.
    const QPointer<QObject> owner(m_host.runOwner());
    const ArchiveRoot root(archive);
    ArchiveCheckResult result;
    result.archive = root.path();
    result.repairAsked = repair;
    m_host.appendLog(QStringLiteral("Checking the archive %1…").arg(root.path()), LogColour::Secondary);
    // A missing folder is reported as such, with filesChecked left at zero rather than every file
    // counted missing.
    if (!QFileInfo(root.path()).isDir()) {
        result.archiveMissing = true;
        m_host.appendLog(
            QStringLiteral("✗ The archive folder %1 is missing or not mounted — nothing was checked.")
                .arg(root.path()),
            LogColour::Red);
        co_return result;
    }

    // Sizes first: a missing or resized copy needs no reading. A link or a pipe where the copy
    // was is no copy: the bytes it leads to may be anyone's.
    const QList<RecordedFile> recorded = recordedFiles(root.path());
    result.filesChecked = recorded.size();
    QList<FileToCheck> toRead;
    QHash<QString, QString> assetOf;
    for (const RecordedFile &entry : recorded) {
        const QFileInfo info(entry.file.path);
        // isFile is also true for a link to a file, so links are refused explicitly.
        if (!info.isFile() || info.isSymLink()) {
            result.damage.append({ArchiveDamage::Missing, entry.file.path, entry.uuid, {}});
        } else if (info.size() != entry.file.size) {
            result.damage.append({ArchiveDamage::Changed, entry.file.path, entry.uuid, {}});
        } else if (entry.file.sha256.isEmpty()) {
            ++result.filesProven;
            ++result.provenBySizeOnly;
            result.bytesProven += entry.file.size;
        } else {
            toRead.append(entry.file);
            // Maps each path to its asset so damage found while reading can name its uuid.
            assetOf.insert(entry.file.path, entry.uuid);
        }
    }
    const ContentCheckResult read = co_await readBack(toRead);
    // With the owner gone, the partial result is returned without logging anything.
    if (!owner)
        co_return result;
    if (read.stopped) {
        result.stopped = true;
        m_host.appendLog(QStringLiteral("Archive check stopped."), LogColour::Orange);
        co_return result;
    }
    for (const FileToCheck &file : std::as_const(toRead)) {
        // A failed file that is also listed as differing had readable but wrong content (Changed);
        // any other failure is Unreadable and keeps its reason.
        if (const auto failure = read.failures.constFind(file.path); failure != read.failures.constEnd()) {
            const bool changed = read.differing.contains(file.path);
            result.damage.append({changed ? ArchiveDamage::Changed : ArchiveDamage::Unreadable, file.path,
                                  assetOf.value(file.path), changed ? QString() : failure.value()});
        } else {
            ++result.filesProven;
            result.bytesProven += file.size;
        }
    }
    // Damage found by size and by reading is merged into one list in path order, which is the
    // order it is logged in.
    std::sort(result.damage.begin(), result.damage.end(),
              [](const ArchiveDamage &a, const ArchiveDamage &b) { return a.path < b.path; });
    result.unrecorded = unrecordedFiles(root.path(), recorded);

    for (const ArchiveDamage &damage : std::as_const(result.damage))
        m_host.appendLog(damageLine(damage, root), LogColour::Red);
    for (const QString &file : std::as_const(result.unrecorded))
        m_host.appendLog(QStringLiteral("⚠ Not in any record: ") + file, LogColour::Orange);
    if (repair && !result.damage.isEmpty()) {
        co_await this->repair(result);
        if (!owner)
            co_return result;
    }
    // Reported after the repair, so the counts include what the repair proved.
    report(result);
    co_return result;
}

// Every file the drive records name in the archive, with the asset it belongs to: those
// of records made for this archive (by its id, wherever it was mounted then) and, for
// records older than archive ids, those below its folder.
QList<ArchiveCheck::RecordedFile> ArchiveCheck::recordedFiles(const QString &archive) const {
    const ArchiveRoot root(archive);
    const Result<std::optional<QString>> marker = ArchiveIdentity::read(root.path());
    // With no marker, or one that cannot be read, the id is empty, and only records without an
    // archive id are kept.
    const QString id = marker && *marker ? **marker : QString();
    QList<RecordedFile> files;
    for (const SSDExportRecord &record : m_host.ssdExportDB().records()) {
        // Records without an archive id are kept here and filtered by whether their path lies
        // below the folder.
        if (!record.archiveId.isEmpty() && record.archiveId != id)
            continue;
        // Records made before every file was kept name the main original's copy only.
        const QList<RecordFile> named =
            record.files.isEmpty() ? QList<RecordFile>{{record.path, record.fileSize, {}}} : record.files;
        for (const RecordFile &file : named) {
            // Rewrites the path from the root it was recorded under to the folder given now, so an
            // archive mounted elsewhere still matches.
            const QString path = ArchiveIdentity::relocated(file.path, record.archiveRoot, root.path());
            // Only absolute paths below the archive are kept; anything else does not belong to
            // this folder.
            if (QDir::isAbsolutePath(path) && !root.relative(path).isEmpty())
                files.append({{path, file.fileSize, file.sha256}, record.uuid});
        }
    }
    std::sort(files.begin(), files.end(),
              [](const RecordedFile &a, const RecordedFile &b) { return a.file.path < b.file.path; });
    return files;
}

// Files in the archive that no record names (hidden ones and those set aside left out),
// relative to the archive, in order.
QStringList ArchiveCheck::unrecordedFiles(const QString &archive, const QList<RecordedFile> &recorded) const {
    const ArchiveRoot root(archive);
    QSet<QString> named;
    for (const RecordedFile &entry : recorded)
        named.insert(root.relative(entry.file.path));
    QStringList unnamed;
    // Without QDir::Hidden the iterator skips hidden files.
    QDirIterator files(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = root.relative(files.next());
        // The trailing '/' keeps a file that merely starts with the set-aside folder's name from
        // being skipped.
        if (!named.contains(relative) && !relative.startsWith(setAsideFolderName + QLatin1Char('/')))
            unnamed.append(relative);
    }
    unnamed.sort();
    return unnamed;
}

QCoro::Task<ContentCheckResult> ArchiveCheck::readBack(QList<FileToCheck> files) {
    // Cancellation is polled through the host's isCancelled while the contents are read.
    ExportHost &host = m_host;
    ContentCheckResult read = co_await checkContents(
        files, [&host] { return host.isCancelled(); }, m_progress);
    co_return read;
}

// The damaged copies go aside, then exactly their assets are exported again, which proves
// every copy it writes or finds up to date; what it wrote is read back once more.
QCoro::Task<> ArchiveCheck::repair(ArchiveCheckResult &result) {
    const QPointer<QObject> owner(m_host.runOwner());
    const ArchiveRoot root(result.archive);
    QStringList uuids;
    // An asset with several damaged files is listed once, in the order its first damage was found.
    for (const ArchiveDamage &damage : std::as_const(result.damage)) {
        if (!uuids.contains(damage.uuid))
            uuids.append(damage.uuid);
    }
    // A failed fetch leaves the map empty, so every damaged asset is then reported as no longer in
    // the library.
    const Result<QList<PhotoAsset>> assets = co_await m_host.library().fetchAssets(true);
    if (!owner)
        co_return;
    QHash<QString, PhotoAsset> inLibrary;
    for (const PhotoAsset &asset : assets ? *assets : QList<PhotoAsset>{})
        inLibrary.insert(assetUUID(asset.localIdentifier), asset);

    const QString identity = m_host.library().libraryIdentity();
    const QString aside = setAsideFolderName + QLatin1Char('/') +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QList<PhotoAsset> toExport;
    for (const QString &uuid : std::as_const(uuids)) {
        const QString library = m_host.ssdExportDB().records().value(uuid).library;
        if (!inLibrary.contains(uuid)) {
            result.unrepaired.append({uuid, QStringLiteral("the asset is no longer in the Photos library")});
            continue;
        }
        // The check is skipped when either side does not know its library identity.
        if (!library.isEmpty() && !identity.isEmpty() && library != identity) {
            result.unrepaired.append(
                {uuid, QStringLiteral("its record was made from another Photos library")});
            continue;
        }
        bool setAside = true;
        for (const ArchiveDamage &damage : std::as_const(result.damage)) {
            // Missing copies have nothing to move; only changed and unreadable ones go aside.
            if (damage.uuid != uuid || damage.kind == ArchiveDamage::Missing)
                continue;
            const QString relative = root.relative(damage.path);
            const QString target = root.path() + QLatin1Char('/') + aside + QLatin1Char('/') + relative;
            // The first move that fails gives up on the asset, which is then not exported; copies
            // already moved stay aside.
            if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::rename(damage.path, target)) {
                result.unrepaired.append({uuid, QStringLiteral("its damaged copy could not be moved aside")});
                setAside = false;
                break;
            }
            m_host.appendLog(QStringLiteral("Moved aside: %1 → %2/%1").arg(relative, aside),
                             LogColour::Secondary);
        }
        if (setAside)
            toExport.append(inLibrary.value(uuid));
    }
    // Assets that could not be repaired were already listed, so there is nothing more to do.
    if (toExport.isEmpty())
        co_return;

    // The export tool writes them again; it is installed first when it is not.
    EngineInstaller installer(m_host);
    co_await installer.installIfNeeded();
    if (!owner)
        co_return;
    // Checked after the install attempt; without the tool, every asset waiting for export is
    // listed as not repaired.
    if (!QFileInfo::exists(EngineLocations::osxphotosExecutable())) {
        for (const PhotoAsset &asset : std::as_const(toExport))
            result.unrepaired.append(
                {assetUUID(asset.localIdentifier), QStringLiteral("the export tool is not installed")});
        co_return;
    }
    m_host.appendLog(QStringLiteral("Exporting %1 asset(s) again…").arg(toExport.size()),
                     LogColour::Secondary);
    BatchRequest request;
    // Exported straight into the archive root, so the new copies land at the paths the records
    // name.
    request.destination = root.path();
    for (const PhotoAsset &asset : std::as_const(toExport))
        request.identifiers.append(asset.localIdentifier);
    request.description = QStringLiteral("damaged copies");
    request.assets = toExport;
    OsxphotosBatch batch(m_host);
    co_await batch.run(request);
    if (!owner)
        co_return;

    // Proven again: every file the asset's record now names is there with its bytes.
    QList<FileToCheck> again;
    QHash<QString, QString> assetOf;
    QSet<QString> incomplete;
    // The records are read again after the batch, so paths and hashes are those the export left.
    for (const RecordedFile &entry : recordedFiles(root.path())) {
        if (!std::any_of(toExport.begin(), toExport.end(), [&entry](const PhotoAsset &asset) {
                return assetUUID(asset.localIdentifier) == entry.uuid;
            }))
            continue;
        const QFileInfo info(entry.file.path);
        // A file with no hash, or missing or of the wrong size, already marks its asset
        // incomplete; it is still read back with the rest.
        if (entry.file.sha256.isEmpty() || !info.isFile() || info.size() != entry.file.size)
            incomplete.insert(entry.uuid);
        again.append(entry.file);
        assetOf.insert(entry.file.path, entry.uuid);
    }
    const ContentCheckResult read = co_await readBack(again);
    if (!owner)
        co_return;
    for (auto failure = read.failures.constBegin(); failure != read.failures.constEnd(); ++failure)
        incomplete.insert(assetOf.value(failure.key()));
    for (const PhotoAsset &asset : std::as_const(toExport)) {
        const QString uuid = assetUUID(asset.localIdentifier);
        // A stopped read proves nothing, so every asset in the batch is listed as not repaired.
        if (read.stopped || incomplete.contains(uuid))
            result.unrepaired.append(
                {uuid, QStringLiteral("its copies could not be written again and proven")});
        else
            result.repaired.append(uuid);
    }
    // The files found damaged are proven now, where their asset was repaired.
    for (const ArchiveDamage &damage : std::as_const(result.damage)) {
        // Both missing and changed files of a repaired asset count as proven, with the bytes now
        // at their path.
        if (result.repaired.contains(damage.uuid)) {
            ++result.filesProven;
            result.bytesProven += QFileInfo(damage.path).size();
        }
    }
}

// The closing line: green when every recorded copy holds its bytes, red while any does not.
void ArchiveCheck::report(const ArchiveCheckResult &result) {
    // Each asset left damaged, by the first of its damaged files.
    const ArchiveRoot root(result.archive);
    // Damage is sorted by path, so each asset is named by its first damaged file in path order, or
    // by its uuid when it has no damage entry.
    for (const UnrepairedAsset &asset : result.unrepaired) {
        const auto damaged =
            std::find_if(result.damage.begin(), result.damage.end(),
                         [&asset](const ArchiveDamage &damage) { return damage.uuid == asset.uuid; });
        const QString name = damaged == result.damage.end() ? asset.uuid : root.relative(damaged->path);
        m_host.appendLog(QStringLiteral("✗ Not repaired: %1 — %2").arg(name, asset.reason), LogColour::Red);
    }
    QString line = QStringLiteral("%1 of %2 files proven (%3 GB)")
                       .arg(result.filesProven)
                       .arg(result.filesChecked)
                       .arg(gigabytes(result.bytesProven));
    if (result.provenBySizeOnly >= 1)
        line += QStringLiteral(", %1 by size only").arg(result.provenBySizeOnly);
    if (!result.damage.isEmpty()) {
        // Indexed by the damage kind's enum value, giving one count for each of the three kinds.
        qint64 counts[3] = {0, 0, 0};
        for (const ArchiveDamage &damage : result.damage)
            ++counts[damage.kind];
        // For example: "10 of 12 files proven (0.35 GB), 3 by size only; 1 missing, 1 changed, 0
        // unreadable".
        line += QStringLiteral("; %1 missing, %2 changed, %3 unreadable")
                    .arg(counts[ArchiveDamage::Missing])
                    .arg(counts[ArchiveDamage::Changed])
                    .arg(counts[ArchiveDamage::Unreadable]);
    }
    if (result.repairAsked && !result.damage.isEmpty())
        line += QStringLiteral("; %1 asset(s) repaired, %2 not")
                    .arg(result.repaired.size())
                    .arg(result.unrepaired.size());
    if (!result.unrecorded.isEmpty())
        line += QStringLiteral("; %1 file(s) no record names").arg(result.unrecorded.size());
    // A proven archive that still holds files no record names is logged in orange rather than
    // green.
    if (result.allProven()) {
        m_host.appendLog((result.damage.isEmpty() ? QStringLiteral("✓ Archive proven — ")
                                                  : QStringLiteral("✓ Archive repaired — ")) +
                             line,
                         result.unrecorded.isEmpty() ? LogColour::Green : LogColour::Orange);
    } else {
        m_host.appendLog(QStringLiteral("✗ Archive damaged — ") + line, LogColour::Red);
    }
}
