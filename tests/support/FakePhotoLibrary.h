#pragma once

#include "platform/PhotoLibrary.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

// A Photos library whose every answer a test sets: assets with their resources and
// albums, the authorization, each original request's results, each deletion batch.
class FakePhotoLibrary : public PhotoLibrary {
public:
    struct Asset {
        PhotoAsset asset;
        QList<AssetResource> resources;
        QStringList albumIds;
    };

    // One attempt at fetching an original: the results delivered, in order, after `delay`.
    // An attempt that never answers models a request lost in the network.
    struct Attempt {
        std::chrono::milliseconds delay{0};
        bool neverAnswers = false;
        QList<ImageResult> imageResults{delivered()};
        std::optional<Error> videoError;
    };

    static ImageResult delivered() {
        ImageResult result;
        result.hasData = true;
        return result;
    }

    struct Request {
        QString localIdentifier;
        bool video = false;
        ImageRequestOptions imageOptions;
        VideoRequestOptions videoOptions;
        qint64 atMs = 0; // when it was made, on the fake's own clock
    };

    FakePhotoLibrary() { m_clock.start(); }

    // Adds an asset; `date` as ISO 8601 UTC or empty for none. Returns it for tweaking.
    Asset &addAsset(const QString &uuid, MediaType type, const QString &date, qint64 size, bool local,
                    const QString &filename = {});

    QList<Asset> assets;
    QList<AssetCollection> albums;
    Authorization authorization{AuthorizationStatus::Authorized, {}};
    // Attempts per local identifier, used in turn; without a script a request succeeds at once.
    QHash<QString, QList<Attempt>> attempts;
    QList<Request> requests;
    QList<RequestId> cancelledRequests;
    // Outcome per deletion batch, in turn; without one a batch succeeds.
    QList<Status> deletionOutcomes;
    QList<QStringList> deletedBatches;
    // A program killed during a deletion: the batch with this number (from 0) never answers,
    // before or after it deleted its assets.
    struct Hang {
        qsizetype batch = 0;
        bool afterDeleting = true;
    };
    std::optional<Hang> hangAtDeletion;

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
    QString bundlePath() const override { return bundle; }
    QString libraryIdentity() const override { return identity; }

    // The folder the library claims as its own; none by default.
    QString bundle;
    // The id the library keeps inside itself; none by default.
    QString identity;

private:
    const Asset *find(const PhotoAsset &asset) const;
    Attempt nextAttempt(const QString &localIdentifier);

    qsizetype m_deletionCalls = 0;
    RequestId m_nextRequest = 1;
    QSet<RequestId> m_live;
    QObject m_context;
    QElapsedTimer m_clock;
};
