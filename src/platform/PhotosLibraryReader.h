#pragma once

#include "platform/DeletionJournal.h"
#include "platform/PhotoLibrary.h"
#include "platform/PhotosDatabase.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// The Photos library of this platform: a library bundle read through its database,
// never written. Deleting hides assets through a journal in the application's data
// folder; fetching an original that is only "in iCloud" copies it from the
// library's iCloud stand-in folder (orvane-icloud/, laid out like originals/).
class PhotosLibraryReader : public PhotoLibrary {
public:
    // Error code of a request for an original that cannot be had: not 1005, which
    // means "not now" to the download's retry rule.
    static constexpr int originalUnavailableCode = 404;

    PhotosLibraryReader(const QString &bundlePath, const QString &dataDirectory);
    ~PhotosLibraryReader() override;

    QCoro::Task<Authorization> requestAuthorization(AccessLevel level) override;
    QCoro::Task<Result<QList<PhotoAsset>>> fetchAssets(bool includeAllBurstAssets) override;
    QCoro::Task<Result<qint64>> countAssets(MediaType type) override;
    QList<AssetCollection> albumsContaining(const PhotoAsset &asset) override;
    QCoro::Task<Result<QList<AssetCollection>>> fetchAlbums() override;
    QList<AssetResource> resources(const PhotoAsset &asset) override;
    RequestId requestImageData(const PhotoAsset &asset, const ImageRequestOptions &options,
                               ImageResultHandler handler) override;
    RequestId requestVideo(const PhotoAsset &asset, const VideoRequestOptions &options,
                           VideoResultHandler handler) override;
    void cancelRequest(RequestId id) override;
    QCoro::Task<Status> deleteAssets(QList<PhotoAsset> assets) override;
    // Fetched originals land in the bundle's originals folder.
    QString originalsLocation() const override { return m_bundlePath; }

    QString bundlePath() const override { return m_bundlePath; }
    QString libraryIdentity() const override { return m_snapshot ? m_snapshot->storeUuid : QString(); }
    // What the last read found (null before the first); its warnings name what was
    // read with caution, such as a Photos version newer than the newest known.
    SnapshotPointer snapshot() const { return m_snapshot; }

private:
    struct Reading {
        SnapshotPointer snapshot;
        QSet<QString> deleted; // local identifiers
        Error error;
    };
    struct FileCopy {
        QString from;
        QString to;
    };
    // Fetching an original as Photos does: its files come into the library and the
    // database then says they are on this machine.
    struct Fetch {
        QList<FileCopy> copies;
        QString database;
        qint64 assetPk = 0;
        QList<OriginalFile> originals;
    };
    using OriginalHandler = std::function<void(const std::optional<Error> &)>;

    static Reading read(const QString &bundlePath, const DeletionJournal &journal);
    static Status copyIntoLibrary(const QList<FileCopy> &copies);
    static Status fetchIntoLibrary(const Fetch &fetch);
    static Status markOriginalsLocal(const Fetch &fetch);

    QCoro::Task<Status> reload();
    QCoro::Task<Status> ensureLoaded();
    bool isListed(const AssetRecord &asset, bool includeAllBurstAssets) const;
    const AssetRecord *find(const PhotoAsset &asset) const;
    RequestId startOriginalRequest(const PhotoAsset &asset, OriginalHandler finish);
    QCoro::Task<> fetchOriginal(RequestId id, PhotoAsset asset, OriginalHandler finish);
    Result<std::optional<Fetch>> planFetch(const PhotoAsset &asset) const;

    QString m_bundlePath;
    DeletionJournal m_journal;
    SnapshotPointer m_snapshot;
    QSet<QString> m_deleted;
    quint64 m_readsStarted = 0;
    quint64 m_readApplied = 0;
    RequestId m_nextRequest = 1;
    QSet<RequestId> m_live;
    // Parent of everything that must not outlive the reader.
    QObject m_context;
};
