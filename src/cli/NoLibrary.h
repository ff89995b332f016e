/*
 * Stands in for a photo library that is never read. Each query succeeds with an empty list, a zero
 * count or a default authorization. Both media requests hand back request id 0 and cancelling does
 * nothing.
 */
#pragma once

#include "platform/PhotoLibrary.h"

// For commands that need no library: the engine only wants something to hold.
class NoLibrary : public PhotoLibrary {
public:
    QCoro::Task<Authorization> requestAuthorization(AccessLevel) override { co_return Authorization{}; }
    QCoro::Task<Result<QList<PhotoAsset>>> fetchAssets(bool) override { co_return QList<PhotoAsset>{}; }
    QCoro::Task<Result<qint64>> countAssets(MediaType) override { co_return qint64(0); }
    QList<AssetCollection> albumsContaining(const PhotoAsset &) override { return {}; }
    QCoro::Task<Result<QList<AssetCollection>>> fetchAlbums() override { co_return QList<AssetCollection>{}; }
    QList<AssetResource> resources(const PhotoAsset &) override { return {}; }
    RequestId requestImageData(const PhotoAsset &, const ImageRequestOptions &, ImageResultHandler) override {
        return 0;
    }
    RequestId requestVideo(const PhotoAsset &, const VideoRequestOptions &, VideoResultHandler) override {
        return 0;
    }
    void cancelRequest(RequestId) override {}
    // deleteAssets is the one member that reports an Error, so a deletion routed here fails
    // instead of seeming to succeed.
    QCoro::Task<Status> deleteAssets(QList<PhotoAsset>) override { co_return Status(Error("No library")); }
};
