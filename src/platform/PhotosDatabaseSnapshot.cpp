/*
 * Implements the per-asset rules of the snapshot: whether an asset belongs to the default user
 * library, which resource is its main one, the filenames PhotoKit reports, and the paths of
 * originals and edited renders. It also implements lookups by Z_PK, local identifier or UUID.
 * `index()` must run once the assets are filled in and before `assetByPk`. The identifier lookup
 * builds itself on first call under `std::call_once`, so concurrent readers share one table. Paths
 * are composed from the bundle path, the asset's directory and its UUID. Only `originalFile`
 * touches the file system, and only for files the database does not already call local.
 */
#include "platform/PhotosDatabase.h"

#include <QFileInfo>

namespace {

// ZSAVEDASSETTYPE values of PhotoKit's user library: unknown, Photo Booth, local
// import, camera connection, iCloud Photos, referenced file.
bool userLibrarySource(int savedAssetType) {
    // Any value not listed, including unfamiliar ones, keeps the asset out of the user library.
    switch (savedAssetType) {
    case 0:
    case 1:
    case 3:
    case 5:
    case 6:
    case 10:
        return true;
    default:
        return false;
    }
}

// Burst pick flags: 8 picked by the user, 16 the key photo of the stack.
constexpr int burstPickedFlags = 8 | 16;
constexpr int visibilityHiddenBurstMember = 2;

// Upper-cases the extension only when the filename's own extension is all upper case and contains
// a letter; e.g. "IMG_1.HEIC" with "mov" gives "MOV", while "IMG_1.jpg" or "IMG_1.123" leave "mov"
// as is.
QString extensionCasedLike(const QString &extension, const QString &filename) {
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    const QString original = dot < 0 ? QString() : filename.mid(dot + 1);
    const bool upper =
        !original.isEmpty() && original == original.toUpper() && original != original.toLower();
    return upper ? extension.toUpper() : extension;
}

QString baseName(const QString &filename) {
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0, as in ".hidden", keeps the whole name instead of yielding an empty
    // base.
    return dot <= 0 ? filename : filename.left(dot);
}

QString withExtension(const QString &base, const QString &extension) {
    // An empty extension adds no trailing dot.
    return extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
}

} // namespace

MediaType AssetRecord::mediaType() const {
    switch (kind) {
    case 0:
        return MediaType::Image;
    case 1:
        return MediaType::Video;
    default:
        return MediaType::Unknown;
    }
}

bool AssetRecord::inUserLibrary(bool includeAllBurstAssets) const {
    // Trashed, hidden and non-user-source assets are excluded in both modes.
    if (trashedState != 0 || hidden || !userLibrarySource(savedAssetType))
        return false;
    if (includeAllBurstAssets)
        return visibilityState == 0 || (isBurstMember() && visibilityState == visibilityHiddenBurstMember);
    if (visibilityState != 0)
        return false;
    // A burst member counts with pick type 0 or with the user-pick or key-photo flag; e.g. 8 or 24
    // is in, 4 is out.
    return !isBurstMember() || burstPickType == 0 || (burstPickType & burstPickedFlags) != 0;
}

const ResourceRecord *AssetRecord::mainResource() const {
    // Assets of unknown kind look for a photo; there is no fallback to the other type, so null
    // comes back when none matches.
    const ResourceType wanted = mediaType() == MediaType::Video ? ResourceType::Video : ResourceType::Photo;
    for (const ResourceRecord &resource : resources) {
        if (resource.type == wanted)
            return &resource;
    }
    return nullptr;
}

void LibrarySnapshot::index() {
    m_rowByPk.clear();
    m_rowBySparsePk.clear();
    qint64 maxPk = 0;
    for (const AssetRecord &asset : assets)
        maxPk = std::max(maxPk, asset.pk);
    // E.g. 1000 rows with largest Z_PK 60000 stay dense (60000 ≤ 69536), giving a 60001-slot
    // vector with -1 for gaps; largest Z_PK 100000 uses the hash.
    const bool dense = maxPk <= 4 * assets.size() + 65536;
    if (dense)
        m_rowByPk.assign(size_t(maxPk) + 1, -1);
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const qint64 pk = assets.at(i).pk;
        // Negative keys go to the hash even when dense; with duplicate keys the later row wins in
        // either table.
        if (dense && pk >= 0)
            m_rowByPk[size_t(pk)] = qint32(i);
        else
            m_rowBySparsePk.insert(pk, qint32(i));
    }
}

const AssetRecord *LibrarySnapshot::assetByPk(qint64 pk) const {
    // Keys outside the vector, negative ones, and every key when sparse fall through to the hash.
    if (pk >= 0 && pk < qint64(m_rowByPk.size())) {
        const qint32 row = m_rowByPk[size_t(pk)];
        return row < 0 ? nullptr : &assets.at(row);
    }
    const auto found = m_rowBySparsePk.constFind(pk);
    return found == m_rowBySparsePk.cend() ? nullptr : &assets.at(*found);
}

const AssetRecord *LibrarySnapshot::assetByLocalIdentifier(const QString &localIdentifier) const {
    // Duplicate identifiers resolve to the later row, since insert replaces.
    std::call_once(m_identifierIndexBuilt, [this] {
        m_rowByLocalIdentifier.reserve(assets.size());
        for (qsizetype i = 0; i < assets.size(); ++i)
            m_rowByLocalIdentifier.insert(assets.at(i).localIdentifier, qint32(i));
    });
    const auto found = m_rowByLocalIdentifier.constFind(localIdentifier);
    return found == m_rowByLocalIdentifier.cend() ? nullptr : &assets.at(*found);
}

const AssetRecord *LibrarySnapshot::assetByUuid(const QString &uuid) const {
    // Appends the asset suffix, "/L0/001" per the field comment, to form the local identifier.
    return assetByLocalIdentifier(uuid + PhotosDatabase::assetIdentifierSuffix());
}

QString LibrarySnapshot::originalsDirectory() const {
    return bundlePath + QStringLiteral("/originals");
}

QString LibrarySnapshot::cloudStandInDirectory() const {
    return bundlePath + QStringLiteral("/orvane-icloud");
}

QString LibrarySnapshot::resourceFilename(const AssetRecord &asset, const ResourceRecord &resource) const {
    // Falls back to the stored file name when the database has no original filename.
    const QString &original = asset.originalFilename.isEmpty() ? asset.fileName : asset.originalFilename;
    switch (resource.type) {
    case ResourceType::Photo:
    case ResourceType::Video:
        return original;
    case ResourceType::PairedVideo:
    case ResourceType::AlternatePhoto:
        // E.g. original "IMG_0001.HEIC" and a paired video with extension "mov" give
        // "IMG_0001.MOV".
        return withExtension(baseName(original), extensionCasedLike(resource.extension, original));
    default:
        // Edited renders and any other type are named FullSizeRender with their own extension.
        return withExtension(QStringLiteral("FullSizeRender"), resource.extension);
    }
}

OriginalFile LibrarySnapshot::originalFile(const AssetRecord &asset, const ResourceRecord &resource) const {
    OriginalFile file;
    file.type = resource.type;
    file.dataLength = resource.dataLength;
    const bool main = resource.type == ResourceType::Photo || resource.type == ResourceType::Video;
    if (asset.isReferenced()) {
        // A referenced original stays where it was imported from; where its other
        // parts are the database does not say.
        if (main)
            file.path = asset.directory + QLatin1Char('/') + asset.fileName;
        // For referenced files only the database flag counts; nothing on disk is checked.
        file.locallyAvailable = resource.localAvailability >= 1;
        return file;
    }
    const QString folder = asset.directory + QLatin1Char('/');
    switch (resource.type) {
    case ResourceType::Photo:
    case ResourceType::Video:
        file.relativePath = folder + asset.fileName;
        break;
    case ResourceType::PairedVideo:
        // E.g. directory "A", UUID "X" and extension "mov" give "A/X_3.mov" below originals/.
        file.relativePath = withExtension(folder + asset.uuid() + QStringLiteral("_3"), resource.extension);
        break;
    case ResourceType::AlternatePhoto:
        file.relativePath = withExtension(folder + asset.uuid() + QStringLiteral("_4"), resource.extension);
        break;
    default:
        // Other types get no path, so only the database flag can make them local.
        break;
    }
    if (!file.relativePath.isEmpty())
        file.path = originalsDirectory() + QLatin1Char('/') + file.relativePath;
    // The disk is checked only when the flag is not set and a path exists.
    file.locallyAvailable =
        resource.localAvailability >= 1 || (!file.path.isEmpty() && QFileInfo::exists(file.path));
    return file;
}

QString LibrarySnapshot::renderingPath(const AssetRecord &asset, const ResourceRecord &resource) const {
    QString suffix;
    switch (resource.type) {
    case ResourceType::FullSizePhoto:
        // A render with no known extension is taken to be JPEG.
        suffix = QStringLiteral("_1_201_a.") +
                 (resource.extension.isEmpty() ? QStringLiteral("jpeg") : resource.extension);
        break;
    case ResourceType::FullSizeVideo:
        suffix = QStringLiteral("_2_0_a.mov");
        break;
    case ResourceType::FullSizePairedVideo:
        suffix = QStringLiteral("_2_100_a.mov");
        break;
    default:
        return {};
    }
    // The UUID is the identifier up to its first slash; with no slash, `left(-1)` yields the whole
    // identifier.
    const QString uuid = asset.uuid();
    // Renders are grouped by the UUID's first character, e.g. resources/renders/A/ABC…_2_0_a.mov.
    return bundlePath + QStringLiteral("/resources/renders/") + uuid.left(1) + QLatin1Char('/') + uuid +
           suffix;
}

QList<OriginalFile> LibrarySnapshot::originalFiles(const AssetRecord &asset) const {
    QList<OriginalFile> files;
    for (const ResourceRecord &resource : asset.resources) {
        // Keeps the resources' own order and leaves out edited renders.
        if (resource.isOriginal())
            files.append(originalFile(asset, resource));
    }
    return files;
}
