#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The Photos library as the engine sees it: the handful of PhotoKit operations the
// archive relies on, with PhotoKit's published enumeration values. The engine talks
// only to this interface; the database reader and the test double implement it.

enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, Limited = 4 };
enum class AccessLevel { AddOnly = 1, ReadWrite = 2 };

enum class MediaType { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

enum class ResourceType {
    Photo = 1,
    Video = 2,
    Audio = 3,
    AlternatePhoto = 4,
    FullSizePhoto = 5,
    FullSizeVideo = 6,
    AdjustmentData = 7,
    AdjustmentBasePhoto = 8,
    PairedVideo = 9,
    FullSizePairedVideo = 10,
};

struct Authorization {
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    // Why access was refused, in words; empty when granted.
    QString reason;

    bool granted() const {
        return status == AuthorizationStatus::Authorized || status == AuthorizationStatus::Limited;
    }
};

// An asset handle. Cheap to copy; `handle` is the implementation's own key and
// means nothing to the engine.
struct PhotoAsset {
    QString localIdentifier;
    MediaType mediaType = MediaType::Unknown;
    QDateTime creationDate; // invalid when the asset has none
    bool isFavorite = false;
    qint64 handle = -1;

    bool operator==(const PhotoAsset &other) const { return localIdentifier == other.localIdentifier; }
};

// A resource of an asset. `fileSize` and `locallyAvailable` are key-value lookups in
// PhotoKit that may be missing; absence is kept distinct from zero and false.
struct AssetResource {
    ResourceType type = ResourceType::Photo;
    QString originalFilename;
    std::optional<qint64> fileSize;
    std::optional<bool> locallyAvailable;
    // The file on this machine, when the library knows where it is and it is there;
    // empty otherwise. An archived copy is compared with it byte for byte.
    QString localPath = {};
};

struct AssetCollection {
    QString localIdentifier;
    std::optional<QString> localizedTitle;
};

// Original requests, with the option values PhotoKit takes.
struct ImageRequestOptions {
    int version = 2;      // original
    int deliveryMode = 1; // high quality format
    bool networkAccessAllowed = true;
    bool synchronous = false;
};

struct VideoRequestOptions {
    int version = 1;      // original
    int deliveryMode = 0; // automatic
    bool networkAccessAllowed = true;
};

// The domain of the errors with which an original that must come from iCloud fails.
inline const QString cloudErrorDomain = QStringLiteral("CloudPhotoLibraryErrorDomain");

// One call of an image request's result handler. A request may deliver degraded
// results before its final one.
struct ImageResult {
    bool hasData = false;
    bool degraded = false;
    bool cancelled = false;
    std::optional<Error> error;
};

struct VideoResult {
    bool hasAsset = false;
    std::optional<Error> error;
};

using RequestId = qint64;
using ImageResultHandler = std::function<void(const ImageResult &)>;
using VideoResultHandler = std::function<void(const VideoResult &)>;

class PhotoLibrary {
public:
    virtual ~PhotoLibrary() = default;

    // Asks for access; on this platform this is also where the library is opened
    // and read, so a later fetch sees its current contents.
    virtual QCoro::Task<Authorization> requestAuthorization(AccessLevel level) = 0;

    // Every asset in library order. Burst members other than the pick are left out
    // unless `includeAllBurstAssets`.
    virtual QCoro::Task<Result<QList<PhotoAsset>>> fetchAssets(bool includeAllBurstAssets) = 0;
    virtual QCoro::Task<Result<qint64>> countAssets(MediaType type) = 0;

    // Albums (collection type album, any subtype) that contain the asset.
    virtual QList<AssetCollection> albumsContaining(const PhotoAsset &asset) = 0;
    // All albums sorted by their title, ascending.
    virtual QCoro::Task<Result<QList<AssetCollection>>> fetchAlbums() = 0;

    // Resources in PhotoKit's order (photo, video and audio first).
    virtual QList<AssetResource> resources(const PhotoAsset &asset) = 0;

    // Original requests. The handler is called on the main thread, possibly more
    // than once (degraded results first); after cancelRequest() it is not called again.
    virtual RequestId requestImageData(const PhotoAsset &asset, const ImageRequestOptions &options,
                                       ImageResultHandler handler) = 0;
    virtual RequestId requestVideo(const PhotoAsset &asset, const VideoRequestOptions &options,
                                   VideoResultHandler handler) = 0;
    virtual void cancelRequest(RequestId id) = 0;

    // Where originals fetched from iCloud land; the free space of its volume bounds how
    // much may be downloaded at once.
    virtual QString originalsLocation() const { return QStringLiteral("/"); }

    // The library's own folder, when it is one on this machine: the export tool is
    // pointed at it, and no archive may lie inside it. Empty when unknown.
    virtual QString bundlePath() const { return {}; }

    // The id the library keeps inside itself, so it stays the same when the library is
    // moved or reached under another path. Empty when unknown.
    virtual QString libraryIdentity() const { return {}; }

    // Deletes the assets in one change block: all of them or none.
    virtual QCoro::Task<Status> deleteAssets(QList<PhotoAsset> assets) = 0;
};
