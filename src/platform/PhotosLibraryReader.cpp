#include "platform/PhotosLibraryReader.h"

#include "platform/SqliteDatabase.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <tuple>

namespace {

// Error domain for requests about an asset that is not in the library; the cloud errors use
// cloudErrorDomain instead.
const QString photosErrorDomain = QStringLiteral("PHPhotosErrorDomain");

// handle carries the record's primary key, so find can look the asset up again without a string
// search.
PhotoAsset photoAsset(const AssetRecord &record) {
    PhotoAsset asset;
    asset.localIdentifier = record.localIdentifier;
    asset.mediaType = record.mediaType();
    asset.creationDate = record.creationDate;
    asset.isFavorite = record.favorite;
    asset.handle = record.pk;
    return asset;
}

// An asset is listed when it belongs to the user's library, under the burst rule the flag picks,
// and its local identifier is not in the deleted set; an empty set skips the hash lookup.
bool listedIn(const AssetRecord &asset, const QSet<QString> &deleted, bool includeAllBurstAssets) {
    return asset.inUserLibrary(includeAllBurstAssets) &&
           (deleted.isEmpty() || !deleted.contains(asset.localIdentifier));
}

// Runs on a worker thread. libraryOrder holds indexes into snapshot->assets, so the list follows
// the library's order rather than the order rows are stored in.
QList<PhotoAsset> listedAssets(const SnapshotPointer &snapshot, const QSet<QString> &deleted,
                               bool includeAllBurstAssets) {
    QList<PhotoAsset> assets;
    // An upper bound: unlisted rows make the list shorter.
    assets.reserve(snapshot->libraryOrder.size());
    for (const qint32 row : snapshot->libraryOrder) {
        const AssetRecord &record = snapshot->assets.at(row);
        if (listedIn(record, deleted, includeAllBurstAssets))
            assets.append(photoAsset(record));
    }
    return assets;
}

// Prefers the name the file was imported under and falls back to the stored file name when that is
// empty.
QString displayName(const AssetRecord &record) {
    return record.originalFilename.isEmpty() ? record.fileName : record.originalFilename;
}

} // namespace

PhotosLibraryReader::PhotosLibraryReader(const QString &bundlePath, const QString &dataDirectory)
    : m_bundlePath(bundlePath)
    , m_journal(dataDirectory, bundlePath) {}

PhotosLibraryReader::~PhotosLibraryReader() = default;

// --- Reading ------------------------------------------------------------------------

PhotosLibraryReader::Reading PhotosLibraryReader::read(const QString &bundlePath,
                                                       const DeletionJournal &journal) {
    // Static and touching no member, so it can run on a worker while the reader keeps serving
    // queries. Any failure returns a Reading with a null snapshot and the error; a journal that
    // cannot be loaded discards a good snapshot as well.
    Reading reading;
    Result<SnapshotPointer> snapshot = PhotosDatabase::load(bundlePath);
    if (!snapshot) {
        reading.error = snapshot.error();
        return reading;
    }
    const Result<QSet<QString>> deleted = journal.load();
    if (!deleted) {
        reading.error = deleted.error();
        return reading;
    }
    // The journal stores bare UUIDs; adding the suffix turns each into a local identifier, the
    // form that m_deleted and listedIn compare against.
    for (const QString &uuid : *deleted)
        reading.deleted.insert(uuid + PhotosDatabase::assetIdentifierSuffix());
    reading.snapshot = std::move(snapshot.value());
    return reading;
}

// Reads are numbered when they start. Example: reads 1 and 2 start, read 2 finishes first and sets
// m_readApplied to 2; when read 1 finishes, 1 > 2 fails and its snapshot is dropped. Once guard is
// null after the wait, nothing past it touches the reader.
QCoro::Task<Status> PhotosLibraryReader::reload() {
    QPointer<QObject> guard(&m_context);
    const quint64 number = ++m_readsStarted;
    // QtConcurrent::run copies its arguments, so the worker gets its own bundle path and journal
    // and shares no member with the main thread.
    const Reading reading = co_await QtConcurrent::run(&PhotosLibraryReader::read, m_bundlePath, m_journal);
    if (!guard)
        co_return Status{Error{QStringLiteral("The library reader was closed")}};
    // A failed read leaves the current snapshot and deleted set as they were.
    if (!reading.snapshot)
        co_return Status{reading.error};
    // An older read that finishes after a newer one changes nothing.
    if (number > m_readApplied) {
        m_readApplied = number;
        m_snapshot = reading.snapshot;
        for (const QString &warning : m_snapshot->warnings)
            qWarning().noquote() << warning;
    }
    // The journal only grows: keep deletions made while the read ran.
    m_deleted.unite(reading.deleted);
    co_return Status{};
}

// Only the first load reads; later calls keep the snapshot they have, however old, and only reload
// refreshes it. Two calls made before the first read finishes each start a read.
QCoro::Task<Status> PhotosLibraryReader::ensureLoaded() {
    if (m_snapshot)
        co_return Status{};
    co_return co_await reload();
}

// The access level is not used: authorization means the library could be read just now, and every
// call reads it again.
QCoro::Task<Authorization> PhotosLibraryReader::requestAuthorization(AccessLevel) {
    const Status loaded = co_await reload();
    if (!loaded)
        co_return Authorization{AuthorizationStatus::Denied, loaded.error().message};
    co_return Authorization{AuthorizationStatus::Authorized, {}};
}

// --- Queries ------------------------------------------------------------------------

bool PhotosLibraryReader::isListed(const AssetRecord &asset, bool includeAllBurstAssets) const {
    return listedIn(asset, m_deleted, includeAllBurstAssets);
}

// Null before the first load. The pointer refers into the current snapshot.
const AssetRecord *PhotosLibraryReader::find(const PhotoAsset &asset) const {
    if (!m_snapshot)
        return nullptr;
    // The handle is the Z_PK; the identifier (usually the very same string) confirms it.
    const AssetRecord *record = m_snapshot->assetByPk(asset.handle);
    // Comparing the data pointers first is a cheap match when both strings share one buffer;
    // otherwise the text is compared. A handle that names no row or another asset falls back to a
    // lookup by identifier.
    if (record && (record->localIdentifier.constData() == asset.localIdentifier.constData() ||
                   record->localIdentifier == asset.localIdentifier))
        return record;
    return m_snapshot->assetByLocalIdentifier(asset.localIdentifier);
}

QCoro::Task<Result<QList<PhotoAsset>>> PhotosLibraryReader::fetchAssets(bool includeAllBurstAssets) {
    if (const Status loaded = co_await ensureLoaded(); !loaded)
        co_return loaded.error();
    // A large library's list takes longer than a frame to build, so it is built on a
    // worker from the immutable snapshot and a copy of the deleted set.
    co_return co_await QtConcurrent::run(&listedAssets, m_snapshot, m_deleted, includeAllBurstAssets);
}

// Only images and videos are counted; any other type gives 0 without a scan. The scan covers every
// stored row, with the single-burst-asset rule.
QCoro::Task<Result<qint64>> PhotosLibraryReader::countAssets(MediaType type) {
    if (const Status loaded = co_await ensureLoaded(); !loaded)
        co_return loaded.error();
    if (type != MediaType::Image && type != MediaType::Video)
        co_return qint64(0);
    qint64 count = 0;
    for (const AssetRecord &record : m_snapshot->assets)
        count += record.mediaType() == type && isListed(record, false);
    co_return count;
}

// Empty when the asset is not found or nothing is loaded yet; record->albums holds indexes into
// the snapshot's albums.
QList<AssetCollection> PhotosLibraryReader::albumsContaining(const PhotoAsset &asset) {
    QList<AssetCollection> albums;
    const AssetRecord *record = find(asset);
    if (!record)
        return albums;
    albums.reserve(record->albums.size());
    for (qsizetype index : record->albums) {
        const AlbumRecord &album = m_snapshot->albums.at(index);
        albums.append(AssetCollection{album.localIdentifier, album.title});
    }
    return albums;
}

// Every album the snapshot holds, in its stored order, with no filtering here.
QCoro::Task<Result<QList<AssetCollection>>> PhotosLibraryReader::fetchAlbums() {
    if (const Status loaded = co_await ensureLoaded(); !loaded)
        co_return loaded.error();
    QList<AssetCollection> albums;
    albums.reserve(m_snapshot->albums.size());
    for (const AlbumRecord &album : m_snapshot->albums)
        albums.append(AssetCollection{album.localIdentifier, album.title});
    co_return albums;
}

// One entry per resource row of the asset, empty when the asset is not found.
QList<AssetResource> PhotosLibraryReader::resources(const PhotoAsset &asset) {
    QList<AssetResource> resources;
    const AssetRecord *record = find(asset);
    if (!record)
        return resources;
    resources.reserve(record->resources.size());
    for (const ResourceRecord &resource : record->resources) {
        AssetResource &out = resources.emplace_back();
        out.type = resource.type;
        out.originalFilename = m_snapshot->resourceFilename(*record, resource);
        out.fileSize = resource.dataLength;
        // Only files the database does not call local are looked for on disk.
        const OriginalFile file = m_snapshot->originalFile(*record, resource);
        // Local when the database says so or when the file is on disk.
        out.locallyAvailable = resource.localAvailability >= 1 || file.locallyAvailable;
        // Only an original that is local gets a path; other resources keep theirs empty unless a
        // rendering exists.
        if (resource.isOriginal() && *out.locallyAvailable)
            out.localPath = file.path;
        // An edit's rendering is compared with its copy like an original.
        if (const QString rendering = m_snapshot->renderingPath(*record, resource);
            !rendering.isEmpty() && QFileInfo(rendering).isFile())
            out.localPath = rendering;
    }
    return resources;
}

// --- Originals ----------------------------------------------------------------------

RequestId PhotosLibraryReader::requestImageData(const PhotoAsset &asset, const ImageRequestOptions &,
                                                ImageResultHandler handler) {
    // The result carries only whether the original is now in the library, never image bytes:
    // hasData is true exactly when no error came back.
    return startOriginalRequest(asset, [handler](const std::optional<Error> &error) {
        ImageResult result;
        result.hasData = !error;
        result.error = error;
        handler(result);
    });
}

RequestId PhotosLibraryReader::requestVideo(const PhotoAsset &asset, const VideoRequestOptions &,
                                            VideoResultHandler handler) {
    return startOriginalRequest(asset, [handler](const std::optional<Error> &error) {
        handler(VideoResult{!error, error});
    });
}

// Removing the id makes fetchOriginal stop at its next check without calling the handler; an
// unknown or finished id is ignored.
void PhotosLibraryReader::cancelRequest(RequestId id) {
    m_live.remove(id);
}

// Ids count up from 1. The id is in m_live before fetchOriginal starts, so a cancel issued right
// after this returns is seen.
RequestId PhotosLibraryReader::startOriginalRequest(const PhotoAsset &asset, OriginalHandler finish) {
    const RequestId id = m_nextRequest++;
    m_live.insert(id);
    fetchOriginal(id, asset, std::move(finish));
    return id;
}

// The asset is taken by value because the coroutine outlives the caller's reference. m_live is
// checked before any work and removed after it, so the handler runs at most once and never after a
// cancel. A plan without a Fetch means the database already calls the original local: success with
// nothing copied.
QCoro::Task<> PhotosLibraryReader::fetchOriginal(RequestId id, PhotoAsset asset, OriginalHandler finish) {
    QPointer<QObject> guard(&m_context);
    // Lets the caller of the request return before its handler runs.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!guard || !m_live.contains(id))
        co_return;
    std::optional<Error> failure;
    if (const Status loaded = co_await ensureLoaded(); !loaded) {
        failure = loaded.error();
    } else if (const Result<std::optional<Fetch>> plan = planFetch(asset); !plan) {
        failure = plan.error();
    } else if (plan->has_value()) {
        // The copy and the database update run on a worker from a copy of the plan.
        const Status fetched = co_await QtConcurrent::run(&PhotosLibraryReader::fetchIntoLibrary, **plan);
        if (!fetched)
            failure = fetched.error();
    }
    // remove returns false when the request was cancelled while the fetch ran.
    if (!guard || !m_live.remove(id))
        co_return;
    finish(failure);
}

// What fetching the asset's original takes: nothing when the database calls it local,
// copies from the iCloud stand-in folder when it is there (none for files fetched
// before), an error otherwise.
Result<std::optional<PhotosLibraryReader::Fetch>>
PhotosLibraryReader::planFetch(const PhotoAsset &asset) const {
    // An asset hidden by the journal or in the trash counts as absent, like one that is not found.
    const AssetRecord *record = find(asset);
    if (!record || m_deleted.contains(record->localIdentifier) || record->isTrashed())
        return Error{QStringLiteral("The asset %1 is not in the library").arg(asset.localIdentifier),
                     originalUnavailableCode, photosErrorDomain};
    const ResourceRecord *main = record->mainResource();
    if (!main)
        return Error{QStringLiteral("%1 has no original to fetch").arg(displayName(*record)),
                     originalUnavailableCode, cloudErrorDomain};
    // Already local by the database's account: nothing to copy or mark.
    if (main->localAvailability >= 1)
        return std::optional<Fetch>{};
    const OriginalFile original = m_snapshot->originalFile(*record, *main);
    if (record->isReferenced())
        return Error{QStringLiteral(
                         "The original of %1 is a file outside the library (%2) that is not on this machine")
                         .arg(displayName(*record), original.path),
                     originalUnavailableCode, cloudErrorDomain};
    const QString standIn = m_snapshot->cloudStandInDirectory() + QLatin1Char('/');
    if (!QFileInfo::exists(original.path) && !QFileInfo(standIn + original.relativePath).isFile())
        return Error{
            QStringLiteral("The original of %1 is only in iCloud and this library has no iCloud copy to "
                           "fetch it from")
                .arg(displayName(*record)),
            originalUnavailableCode, cloudErrorDomain};
    // The RAW half and the motion part come down with the original when missing.
    Fetch fetch{{},
                m_snapshot->bundlePath + QStringLiteral("/database/Photos.sqlite"),
                record->pk,
                m_snapshot->originalFiles(*record)};
    for (const OriginalFile &file : std::as_const(fetch.originals)) {
        if (file.relativePath.isEmpty() || QFileInfo::exists(file.path))
            continue;
        const QString source = standIn + file.relativePath;
        if (QFileInfo(source).isFile())
            fetch.copies.append(FileCopy{source, file.path});
    }
    return std::optional<Fetch>(std::move(fetch));
}

// Copies come first, so a failed copy returns before the database is touched and the database
// never calls a file local that failed to arrive.
Status PhotosLibraryReader::fetchIntoLibrary(const Fetch &fetch) {
    if (const Status copied = copyIntoLibrary(fetch.copies); !copied)
        return copied;
    return markOriginalsLocal(fetch);
}

namespace {

// ZRESOURCETYPE of an original's row.
int databaseResourceType(ResourceType type) {
    // Originals of any other type, the main photo among them, map to 0.
    switch (type) {
    case ResourceType::Video:
        return 1;
    case ResourceType::PairedVideo:
        return 3;
    case ResourceType::AlternatePhoto:
        return 4;
    default:
        return 0;
    }
}

} // namespace

// The library's own record of what is on this machine, which other readers of the
// library (the export tool) go by.
Status PhotosLibraryReader::markOriginalsLocal(const Fetch &fetch) {
    const QString failed = QStringLiteral("Could not record the fetched original in the library's database");
    // The library may have been moved or removed while the copy ran.
    if (!QFileInfo::exists(fetch.database))
        return Error{failed + QStringLiteral(": it is gone"), 0, cloudErrorDomain};
    Result<SqliteDatabase> db = SqliteDatabase::open(SqliteDatabase::fileUri(fetch.database), true);
    if (!db)
        return Error{failed + QStringLiteral(": ") + db.error().message, 0, cloudErrorDomain};
    // The export tool may be reading it just then.
    std::ignore = db.value().exec(u"PRAGMA busy_timeout = 5000");
    Result<SqliteStatement> mark = db.value().prepare(
        u"UPDATE ZINTERNALRESOURCE SET ZLOCALAVAILABILITY = 1 WHERE ZASSET = ?1 AND ZRESOURCETYPE = ?2 "
        u"AND ZVERSION = 0 AND ZRECIPEID = 0");
    if (!mark)
        return Error{failed + QStringLiteral(": ") + mark.error().message, 0, cloudErrorDomain};
    // Only files now on disk are marked. The one prepared statement is rebound for each file, and
    // the version 0 and recipe 0 conditions keep renderings and thumbnails out of the update.
    for (const OriginalFile &file : fetch.originals) {
        if (!QFileInfo::exists(file.path))
            continue;
        mark.value().bind(1, fetch.assetPk);
        mark.value().bind(2, databaseResourceType(file.type));
        if (const Status s = mark.value().run(); !s)
            return Error{failed + QStringLiteral(": ") + s.error().message, 0, cloudErrorDomain};
    }
    return {};
}

// Each file lands under a temporary name in its final folder, then is renamed, so
// the library never shows a half-copied original.
Status PhotosLibraryReader::copyIntoLibrary(const QList<FileCopy> &copies) {
    // An existing target is skipped, so running again after a partial failure picks up where the
    // last run stopped.
    for (const FileCopy &copy : copies) {
        if (QFileInfo::exists(copy.to))
            continue;
        const QFileInfo target(copy.to);
        const QString failed =
            QStringLiteral("Could not store the original %1 fetched from iCloud").arg(target.fileName());
        if (!QDir().mkpath(target.path()))
            return Error{failed + QStringLiteral(": cannot create folder ") + target.path(), 0,
                         cloudErrorDomain};
        // Example: /lib/originals/A/X.jpeg is first written as /lib/originals/A/.X.jpeg.download,
        // a hidden name in the same folder, so the rename stays on one file system.
        const QString partial =
            target.path() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".download");
        // QFile::copy refuses an existing destination, so a leftover from an earlier failed
        // attempt is removed first.
        QFile::remove(partial);
        QFile source(copy.from);
        if (!source.copy(partial)) {
            QFile::remove(partial);
            return Error{failed + QStringLiteral(": ") + source.errorString(), 0, cloudErrorDomain};
        }
        QFile downloaded(partial);
        if (!downloaded.rename(copy.to)) {
            const QString reason = downloaded.errorString();
            QFile::remove(partial);
            return Error{failed + QStringLiteral(": ") + reason, 0, cloudErrorDomain};
        }
    }
    return {};
}

// --- Deletion -----------------------------------------------------------------------

QCoro::Task<Status> PhotosLibraryReader::deleteAssets(QList<PhotoAsset> assets) {
    // Every asset is checked before anything is written: one that is unknown or trashed fails the
    // whole call and leaves the journal untouched. The journal is written before m_deleted
    // changes, so assets are hidden in memory only once the hiding is on disk.
    if (const Status loaded = co_await ensureLoaded(); !loaded)
        co_return loaded;
    QStringList uuids;
    QStringList identifiers;
    for (const PhotoAsset &asset : assets) {
        const AssetRecord *record = find(asset);
        if (!record || record->isTrashed())
            co_return Status{
                Error{QStringLiteral("The asset %1 is not in the library").arg(asset.localIdentifier),
                      originalUnavailableCode, photosErrorDomain}};
        uuids.append(record->uuid());
        identifiers.append(record->localIdentifier);
    }
    // The journal takes UUIDs; m_deleted holds local identifiers.
    if (const Status recorded = m_journal.add(uuids); !recorded)
        co_return recorded;
    for (const QString &identifier : std::as_const(identifiers))
        m_deleted.insert(identifier);
    co_return Status{};
}
