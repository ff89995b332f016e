#pragma once

#include "platform/Error.h"
#include "platform/PhotoLibrary.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// An immutable in-memory copy of what a Photos library's database
// (<bundle>/database/Photos.sqlite, Photos 5 and later) says about its assets,
// their original files and the albums, read once in a few set-based passes.

// One file of an asset: an original (photo, video, RAW alternate, Live Photo
// motion) or an edited full-size render.
struct ResourceRecord {
    ResourceType type = ResourceType::Photo;
    std::optional<qint64> dataLength; // ZDATALENGTH
    int localAvailability = 0;        // ZLOCALAVAILABILITY: 1 or more = on this machine
    QString uti;                      // empty when unknown
    QString extension;                // lower case, without the dot; empty when unknown

    bool isOriginal() const { return isOriginalType(type); }
    static bool isOriginalType(ResourceType type) {
        return type == ResourceType::Photo || type == ResourceType::Video ||
               type == ResourceType::AlternatePhoto || type == ResourceType::PairedVideo;
    }
};

struct AssetRecord {
    qint64 pk = 0;           // Z_PK
    QString localIdentifier; // ZUUID + "/L0/001"
    int kind = 0;            // ZKIND: 0 image, 1 video
    int kindSubtype = 0;     // ZKINDSUBTYPE: 2 Live Photo, ...
    QDateTime creationDate;  // UTC; invalid when the database has none
    bool favorite = false;
    bool hidden = false;
    bool hasAdjustments = false;
    int trashedState = 0;
    int visibilityState = 0;
    int savedAssetType = 0;
    QString burstUuid; // ZAVALANCHEUUID, empty outside bursts
    int burstPickType = 0;
    QString directory; // ZDIRECTORY: a folder of originals/, or an absolute path for referenced files
    QString fileName;  // ZFILENAME
    QString originalFilename;
    std::optional<qint64> originalFileSize;
    std::optional<int> timeZoneOffset; // seconds east of UTC where the photo was taken
    QList<ResourceRecord> resources;   // in PhotoKit's order: photo and video first
    QList<qsizetype> albums;           // indexes into LibrarySnapshot::albums

    QString uuid() const { return localIdentifier.left(localIdentifier.indexOf(QLatin1Char('/'))); }
    MediaType mediaType() const;
    bool isTrashed() const { return trashedState != 0; }
    // The original lives outside the library (a "referenced" file).
    bool isReferenced() const { return directory.startsWith(QLatin1Char('/')); }
    bool isBurstMember() const { return !burstUuid.isEmpty(); }
    // Part of PhotoKit's default fetch: the user's library without trashed, hidden
    // and shared-album assets, and of each burst only its picks.
    bool inUserLibrary(bool includeAllBurstAssets = false) const;
    // The first video resource of a video, the first photo resource of anything else.
    const ResourceRecord *mainResource() const;
};

struct AlbumRecord {
    qint64 pk = 0;
    QString localIdentifier; // ZUUID + "/L0/040"
    std::optional<QString> title;
    int kind = 0; // 2 user album, 1505 iCloud shared album
};

// An original file of an asset, where it lives and what the database says of it.
struct OriginalFile {
    ResourceType type = ResourceType::Photo;
    // Absolute path; empty when the database does not say where the file is (a
    // referenced asset's RAW or motion part).
    QString path;
    // Path below originals/ (and below the iCloud stand-in folder); empty for files
    // outside the library.
    QString relativePath;
    std::optional<qint64> dataLength;
    bool locallyAvailable = false;
};

class LibrarySnapshot {
public:
    QString bundlePath;
    int modelVersion = 0;
    // The database's own id (Z_METADATA.Z_UUID), which goes wherever the library goes.
    QString storeUuid;
    // The names of the database's tables.
    QSet<QString> tables;
    QStringList warnings;
    // Every asset row, trashed and hidden ones included, in table order.
    QList<AssetRecord> assets;
    // Indexes into `assets` in library order: creation date ascending (assets
    // without one first), then Z_PK.
    QList<qint32> libraryOrder;
    // User albums and iCloud shared albums that are not trashed, sorted by title
    // (untitled ones first), then by identifier.
    QList<AlbumRecord> albums;

    const AssetRecord *assetByPk(qint64 pk) const;
    const AssetRecord *assetByLocalIdentifier(const QString &localIdentifier) const;
    const AssetRecord *assetByUuid(const QString &uuid) const;

    // PhotoKit's `originalFilename` of a resource.
    QString resourceFilename(const AssetRecord &asset, const ResourceRecord &resource) const;
    // Where the resource's file is, and whether it is on this machine: the database
    // says so, or the file is in the library (an original fetched since then).
    // Files the database calls local are not looked at.
    OriginalFile originalFile(const AssetRecord &asset, const ResourceRecord &resource) const;
    // The asset's original files: main original, RAW alternate, Live Photo motion.
    QList<OriginalFile> originalFiles(const AssetRecord &asset) const;
    // Where Photos keeps the full-size rendering of an edit (resources/renders/); empty
    // for a resource that is none.
    QString renderingPath(const AssetRecord &asset, const ResourceRecord &resource) const;

    QString originalsDirectory() const;
    // Where a library without iCloud keeps the originals it could fetch: a folder
    // laid out like originals/.
    QString cloudStandInDirectory() const;

    // Builds the lookup by Z_PK; called once the rows are in.
    void index();

private:
    // Z_PK values are nearly dense: a table by Z_PK unless they are too spread out.
    std::vector<qint32> m_rowByPk;
    QHash<qint64, qint32> m_rowBySparsePk;
    // Built on first use, from any thread.
    mutable std::once_flag m_identifierIndexBuilt;
    mutable QHash<QString, qint32> m_rowByLocalIdentifier;
};

using SnapshotPointer = std::shared_ptr<const LibrarySnapshot>;

namespace PhotosDatabase {

// The oldest and newest model versions known (Photos 5 and Photos 9).
constexpr int oldestModelVersion = 13000;
constexpr int newestKnownModelVersion = 17999;

QString assetIdentifierSuffix();
QString albumIdentifierSuffix();

// Reads the library at `bundlePath`. Never writes into the bundle. May take a
// while: call it off the main thread.
Result<SnapshotPointer> load(const QString &bundlePath);

// Core Data seconds (since 2001-01-01 UTC) as a UTC date; values too large for
// any date are clamped.
QDateTime dateFromCoreData(double seconds);
QDateTime dateFromCoreData(qint64 seconds);

} // namespace PhotosDatabase
