/*
 * Implements the scripted Photos library: tests fill its public lists and each override answers
 * from them while logging what it was asked. Image and video requests take the next scripted
 * Attempt for the asset's local identifier, append to requests, and deliver through a single-shot
 * timer, so answers arrive only once the event loop runs. Cancelling drops an id from m_live,
 * which every delivery checks first. Deletions take outcomes in turn, remove matching assets, and
 * can hang on a chosen batch.
 */
#include "FakePhotoLibrary.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

FakePhotoLibrary::Asset &FakePhotoLibrary::addAsset(const QString &uuid, MediaType type, const QString &date,
                                                    qint64 size, bool local, const QString &filename) {
    Asset entry;
    // find() and the attempts script both key on this full identifier, so a test scripting
    // attempts must use uuid plus the suffix.
    entry.asset.localIdentifier = uuid + QStringLiteral("/L0/001");
    entry.asset.mediaType = type;
    if (!date.isEmpty())
        entry.asset.creationDate = QDateTime::fromString(date, Qt::ISODate);
    // The handle is the list position at the time of adding: 0 for the first asset, 1 for the
    // next.
    entry.asset.handle = assets.size();
    AssetResource original;
    original.type = type == MediaType::Video ? ResourceType::Video : ResourceType::Photo;
    // Without a filename, a video with uuid "ABCDEFGH-1234" gets "ABCDEFGH.MOV", and a photo gets
    // ".JPG".
    original.originalFilename =
        filename.isEmpty()
            ? uuid.left(8) + (type == MediaType::Video ? QStringLiteral(".MOV") : QStringLiteral(".JPG"))
            : filename;
    original.fileSize = size;
    original.locallyAvailable = local;
    entry.resources.append(original);
    assets.append(entry);
    // A reference into assets; a later addAsset may reallocate the list, so tweak the entry before
    // adding another.
    return assets.last();
}

QCoro::Task<Authorization> FakePhotoLibrary::requestAuthorization(AccessLevel) {
    co_return authorization;
}

QCoro::Task<Result<QList<PhotoAsset>>> FakePhotoLibrary::fetchAssets(bool) {
    QList<PhotoAsset> list;
    for (const Asset &a : assets)
        list.append(a.asset);
    co_return list;
}

QCoro::Task<Result<qint64>> FakePhotoLibrary::countAssets(MediaType type) {
    qint64 n = 0;
    for (const Asset &a : assets)
        n += a.asset.mediaType == type;
    co_return n;
}

const FakePhotoLibrary::Asset *FakePhotoLibrary::find(const PhotoAsset &asset) const {
    for (const Asset &a : assets) {
        if (a.asset.localIdentifier == asset.localIdentifier)
            return &a;
    }
    return nullptr;
}

QList<AssetCollection> FakePhotoLibrary::albumsContaining(const PhotoAsset &asset) {
    QList<AssetCollection> list;
    if (const Asset *a = find(asset)) {
        for (const QString &id : a->albumIds)
            list.append(AssetCollection{id, id});
    }
    return list;
}

QCoro::Task<Result<QList<AssetCollection>>> FakePhotoLibrary::fetchAlbums() {
    co_return albums;
}

QList<AssetResource> FakePhotoLibrary::resources(const PhotoAsset &asset) {
    const Asset *a = find(asset);
    return a ? a->resources : QList<AssetResource>{};
}

FakePhotoLibrary::Attempt FakePhotoLibrary::nextAttempt(const QString &localIdentifier) {
    // operator[] creates an empty script for an unscripted identifier, and an empty script gives a
    // default Attempt: one result with data, no delay.
    QList<Attempt> &script = attempts[localIdentifier];
    return script.isEmpty() ? Attempt{} : script.takeFirst();
}

RequestId FakePhotoLibrary::requestImageData(const PhotoAsset &asset, const ImageRequestOptions &options,
                                             ImageResultHandler handler) {
    const RequestId id = m_nextRequest++;
    requests.append(Request{asset.localIdentifier, false, options, {}, m_clock.elapsed()});
    const Attempt attempt = nextAttempt(asset.localIdentifier);
    // A lost request keeps its id and its log entry but gets no timer and no m_live entry, so its
    // handler is never called.
    if (attempt.neverAnswers)
        return id;
    m_live.insert(id);
    // The timer's context object belongs to the fake, so no delivery outlives it.
    QTimer::singleShot(attempt.delay, &m_context, [this, id, attempt, handler] {
        for (const ImageResult &result : attempt.imageResults) {
            // Checked before each result, so a cancel between two results of one attempt stops the
            // rest.
            if (!m_live.contains(id))
                return;
            handler(result);
        }
    });
    return id;
}

RequestId FakePhotoLibrary::requestVideo(const PhotoAsset &asset, const VideoRequestOptions &options,
                                         VideoResultHandler handler) {
    const RequestId id = m_nextRequest++;
    requests.append(Request{asset.localIdentifier, true, {}, options, m_clock.elapsed()});
    const Attempt attempt = nextAttempt(asset.localIdentifier);
    if (attempt.neverAnswers)
        return id;
    m_live.insert(id);
    QTimer::singleShot(attempt.delay, &m_context, [this, id, attempt, handler] {
        if (m_live.contains(id))
            handler(VideoResult{!attempt.videoError, attempt.videoError});
    });
    return id;
}

void FakePhotoLibrary::cancelRequest(RequestId id) {
    // Every cancelled id is logged, even one already answered or never live.
    m_live.remove(id);
    cancelledRequests.append(id);
}

QCoro::Task<Status> FakePhotoLibrary::deleteAssets(QList<PhotoAsset> batch) {
    using namespace std::chrono_literals;
    // Every call counts, so batches number 0, 1, 2… in call order; with batch 1 set, the second
    // call hangs.
    const bool hangs = hangAtDeletion && hangAtDeletion->batch == m_deletionCalls++;
    if (hangs && !hangAtDeletion->afterDeleting)
        co_await QCoro::sleepFor(24h);
    // Outcomes are taken in turn; a failing one returns before anything is removed or logged.
    const Status outcome = deletionOutcomes.isEmpty() ? Status{} : deletionOutcomes.takeFirst();
    if (!outcome.ok())
        co_return outcome;
    QStringList ids;
    for (const PhotoAsset &asset : batch)
        ids.append(asset.localIdentifier);
    deletedBatches.append(ids);
    assets.removeIf([&](const Asset &a) { return ids.contains(a.asset.localIdentifier); });
    // The assets are gone and the batch logged, but the caller never sees success.
    if (hangs)
        co_await QCoro::sleepFor(24h);
    co_return Status{};
}
