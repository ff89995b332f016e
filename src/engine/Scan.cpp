// The library scan: applies the archive rules to every asset and sorts the eligible
// ones into those whose original is on this machine and those only in iCloud.
#include "engine/OrvaneViewModel.h"
#include "platform/AssetResources.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace {

// Progress is reported, and the event loop given a turn, once per this many assets walked. With
// 1000 assets, the first update comes after the 150th asset, at 150/1000 = 0.15.
constexpr qint64 progressInterval = 150;

// With protectAllAlbums, membership in any album protects the asset. Otherwise only albums whose
// localIdentifier is in albumsToSkip protect it. An empty skip set returns false without asking
// the library for the asset's albums.
bool inProtectedAlbum(PhotoLibrary &library, const PhotoAsset &asset, const ScanSettings &settings) {
    if (settings.protectAllAlbums)
        return !library.albumsContaining(asset).isEmpty();
    if (settings.albumsToSkip.isEmpty())
        return false;
    const QList<AssetCollection> albums = library.albumsContaining(asset);
    return std::any_of(albums.begin(), albums.end(), [&](const AssetCollection &album) {
        return settings.albumsToSkip.contains(album.localIdentifier);
    });
}

} // namespace

// Starts the scan and returns at once; the runScan task is not awaited. With no library,
// reportMissingLibrary has already logged why and nothing changes.
void OrvaneViewModel::startScan() {
    if (reportMissingLibrary())
        return;
    setPhase(AppPhase::Scanning);
    setLogLines({});
    clearScanResults();
    // This must follow clearScanResults, which resets m_scannedRules. These rules, including the
    // slider value and any cutoff override, are what later checks compare the on-screen rules
    // against.
    m_scannedRules = ScannedRules{currentScanSettings(), m_sliderValue, m_cutoffOverride};
    runScan(m_scannedRules->settings);
}

void OrvaneViewModel::clearScanResults() {
    setStats(LibraryStats{});
    setExportVerified(false);
    setScanProgress(0);
    setScanTotal(0);
    setEligibleCount(0);
    eligibleAssets.clear();
    eligibleLocalAssets.clear();
    eligibleCloudAssets.clear();
    assetFileSizes.clear();
    m_scannedRules.reset();
    setSettingsChangedAfterScan(false);
    setStatsPredateDeletion(false);
}

// After each co_await, the QPointer check stops the coroutine if the engine object was destroyed
// meanwhile. Phase becomes Ready and scanFinished is emitted even when access was denied or the
// fetch failed; the lists are then simply empty.
QCoro::Task<> OrvaneViewModel::runScan(ScanSettings settings) {
    QPointer<OrvaneViewModel> self(this);
    appendLog(QStringLiteral("Requesting Photos access…"), LogColour::Secondary);
    const Authorization authorization = co_await library().requestAuthorization(AccessLevel::ReadWrite);
    if (!self)
        co_return;
    // A refusal without a reason is logged by scanLibrary instead, so each refusal is logged
    // exactly once.
    if (!authorization.granted() && !authorization.reason.isEmpty())
        appendLog(QStringLiteral("✗ ") + authorization.reason, LogColour::Red);
    // Stored before scanLibrary runs, because scanLibrary reads m_authorization rather than this
    // local value.
    m_authorization = authorization;

    ScanResult result = co_await scanLibrary(settings);
    if (!self)
        co_return;
    setStats(result.stats);
    eligibleAssets = std::move(result.eligible);
    eligibleLocalAssets = std::move(result.local);
    eligibleCloudAssets = std::move(result.cloud);
    assetFileSizes = std::move(result.sizes);
    setEligibleCount(eligibleAssets.size());
    setPhase(AppPhase::Ready);
    Q_EMIT scanFinished();
}

// Returns an empty result, with zero stats, when access is missing, the fetch fails or the engine
// object goes away mid-walk.
QCoro::Task<OrvaneViewModel::ScanResult> OrvaneViewModel::scanLibrary(ScanSettings settings) {
    QPointer<OrvaneViewModel> self(this);
    ScanResult result;
    if (!m_authorization.granted()) {
        // A refusal with a reason (a damaged library) has already been logged as that.
        if (m_authorization.reason.isEmpty())
            appendLog(QStringLiteral("Photos access denied."), LogColour::Red);
        co_return result;
    }
    appendLog(QStringLiteral("Scanning library…"), LogColour::Secondary);

    PhotoLibrary &photos = library();
    Result<QList<PhotoAsset>> fetched = co_await photos.fetchAssets(false);
    if (!self)
        co_return result;
    if (!fetched) {
        appendLog(QStringLiteral("✗ ") + fetched.error().message, LogColour::Red);
        co_return result;
    }
    const QList<PhotoAsset> assets = std::move(fetched.value());
    LibraryStats &stats = result.stats;
    stats.total = assets.size();
    const Result<qint64> photoCount = co_await photos.countAssets(MediaType::Image);
    const Result<qint64> videoCount = co_await photos.countAssets(MediaType::Video);
    if (!self)
        co_return result;
    // A failed count leaves that figure at zero rather than failing the scan.
    stats.totalPhotos = photoCount ? *photoCount : 0;
    stats.totalVideos = videoCount ? *videoCount : 0;
    setScanTotal(assets.size());
    result.eligible.reserve(assets.size());
    result.sizes.reserve(assets.size());

    qint64 totalBytes = 0;
    const qint64 cutoffMs = settings.cutoffDate.toMSecsSinceEpoch();
    // Assets with no valid creation date are skipped without being counted. The rules then run in
    // a fixed order, so each rejected asset is counted once, under the first rule that rejects it.
    // Live Photos and assets without a main resource drop out without being counted.
    for (qsizetype i = 0; i < assets.size(); ++i) {
        if ((i + 1) % progressInterval == 0) {
            // m_scanTotal was set from assets.size() just above; the max guards against dividing
            // by zero.
            setScanProgress(double(i + 1) / double(std::max<qint64>(m_scanTotal, 1)));
            // Lets the event loop run (and the interface repaint) in the middle of the walk.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return result;
        }
        const PhotoAsset &asset = assets.at(i);
        if (!asset.creationDate.isValid())
            continue;
        const qint64 createdMs = asset.creationDate.toMSecsSinceEpoch();
        // The test is strictly later than the cutoff, so an asset created exactly at the cutoff
        // stays eligible.
        if (createdMs > cutoffMs) {
            ++stats.tooRecent;
            continue;
        }
        if (settings.skipFavourites && asset.isFavorite) {
            ++stats.favourited;
            continue;
        }
        if (inProtectedAlbum(photos, asset, settings)) {
            ++stats.inAlbum;
            continue;
        }
        if ((settings.videosOnly && asset.mediaType != MediaType::Video) ||
            (settings.photosOnly && asset.mediaType != MediaType::Image)) {
            ++stats.wrongType;
            continue;
        }
        const QList<AssetResource> resources = photos.resources(asset);
        if (isLivePhoto(resources))
            continue;
        const AssetResource *main = mainResource(asset, resources);
        if (!main)
            continue;

        // A resource with no known size adds nothing to the byte total.
        const qint64 size = main->fileSize.value_or(0);
        if (main->locallyAvailable.value_or(false)) {
            ++stats.readyOriginals;
            result.local.append(asset);
        } else {
            ++stats.optimisedOnly;
            // In local-only mode a cloud-only asset still counts in optimisedOnly and in the
            // eligible list, and its size still adds to the total. Only the download list leaves
            // it out.
            if (!settings.localOnly)
                result.cloud.append(asset);
        }
        totalBytes += size;
        result.sizes.insert(asset.localIdentifier, size);
        if (!stats.oldest || asset.creationDate < *stats.oldest)
            stats.oldest = asset.creationDate;
        if (!stats.newest || asset.creationDate > *stats.newest)
            stats.newest = asset.creationDate;
        result.eligible.append(asset);
    }

    stats.estimatedGB = double(totalBytes) / bytesPerGB;
    setScanProgress(1.0);
    QString summary = QStringLiteral("Found %1 originals + %2 to download from iCloud (%3 GB total)")
                          .arg(stats.readyOriginals)
                          .arg(stats.optimisedOnly)
                          .arg(QString::asprintf("%.2f", stats.estimatedGB));
    if (settings.localOnly)
        summary += QStringLiteral(" (iCloud assets skipped — local only mode)");
    appendLog(summary, LogColour::Green);
    co_return result;
}

// A failed album fetch leaves availableAlbums as it was. Albums without a localized title are left
// out of the list.
QCoro::Task<> OrvaneViewModel::loadAlbums() {
    if (reportMissingLibrary())
        co_return;
    QPointer<OrvaneViewModel> self(this);
    const Result<QList<AssetCollection>> albums = co_await library().fetchAlbums();
    if (!self || !albums)
        co_return;
    AlbumList list;
    for (const AssetCollection &album : *albums) {
        if (album.localizedTitle)
            list.append(AlbumInfo{album.localIdentifier, *album.localizedTitle});
    }
    setAvailableAlbums(list);
}
