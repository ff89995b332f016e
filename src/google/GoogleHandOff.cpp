/*
 * Runs the upload stage of a Google Photos export. It resets the host's upload fields and builds
 * the map from exported files to assets. It then hands the folder to GooglePhotosUploader with
 * callbacks for progress, log and cancellation. When the upload ends, it clears the upload phase,
 * discards the temporary folder and logs a summary. The run's owner is watched through a QPointer:
 * if the owner is destroyed during the upload, logging stops, the uploader is told to stop, and
 * the run returns without its final steps.
 */
#include "google/GoogleHandOff.h"

#include "google/GoogleHost.h"
#include "google/GooglePhotosUploader.h"
#include "google/UploadAssetMap.h"
#include "platform/AssetResources.h"
#include "platform/AssetUUID.h"
#include "platform/RemainingTime.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStringList>

namespace {

// The asset of each exported file: the export tool's own rows of this run, and the
// originals' file names where a name belongs to one eligible asset only.
UploadAssetMap uploadAssetMap(PhotoLibrary &library, const GoogleHandOff::Export &exported) {
    UploadAssetMap map;
    // The tool's own rows go in first, keyed by absolute path.
    for (auto it = exported.fileAssets.cbegin(); it != exported.fileAssets.cend(); ++it)
        map.addFile(QFileInfo(it.key()).absoluteFilePath(), it.value());
    QSet<QString> sharedNames;
    for (const PhotoAsset &asset : exported.eligibleAssets) {
        const QList<AssetResource> resources = library.resources(asset);
        const AssetResource *original = mainResource(asset, resources);
        // A false return from addOriginalName is taken to mean the name already belongs to another
        // asset, so that name is collected for removal.
        if (original && !map.addOriginalName(original->originalFilename, assetUUID(asset.localIdentifier)))
            sharedNames.insert(original->originalFilename);
    }
    // Removal waits until every asset has been seen, so a name found shared early still ends up
    // unmapped even if it repeats again later; no file is matched through an ambiguous name.
    for (const QString &name : sharedNames)
        map.removeOriginalName(name);
    return map;
}

QString googleSummary(const UploadOutcome &outcome) {
    QStringList parts;
    if (outcome.uploaded >= 1)
        parts.append(QStringLiteral("%1 uploaded").arg(outcome.uploaded));
    if (outcome.skipped >= 1)
        parts.append(QStringLiteral("%1 already in Google Photos").arg(outcome.skipped));
    // Unknown outcomes are counted within failed, so they are subtracted here and shown apart:
    // failed 5 with unknown 2 reads "3 failed, 2 with outcome unknown".
    if (outcome.failed - outcome.unknown >= 1)
        parts.append(QStringLiteral("%1 failed").arg(outcome.failed - outcome.unknown));
    if (outcome.unknown >= 1)
        parts.append(QStringLiteral("%1 with outcome unknown").arg(outcome.unknown));
    // A run where files failed does not read as a success.
    const QString mark = outcome.failed >= 1 ? QStringLiteral("⚠ ") : QStringLiteral("✓ ");
    // With nothing counted, the text ends right after the colon, with the ✓ mark.
    return mark + QStringLiteral("Google Photos: ") + parts.join(QStringLiteral(", "));
}

} // namespace

GoogleHandOff::GoogleHandOff(GoogleHost &host, Services services)
    : m_host(host)
    , m_services(services) {}

QCoro::Task<UploadOutcome> GoogleHandOff::run(Export exported) {
    // This is taken before the first await, so a destroyed owner can be noticed after each one.
    const QPointer<QObject> owner(m_host.runOwner());
    m_host.setProgressLabel(QStringLiteral("Uploading to Google Photos…"));
    m_host.appendLog(QStringLiteral("Starting Google Photos upload…"), LogColour::Secondary);
    m_host.setUploadPhase(true);
    m_host.setUploadedCount(0);
    m_host.setUploadTotalCount(0);
    m_host.setGoogleSkippedCount(0);
    m_host.setUploadCurrentFile({});
    m_host.setUploadSpeedLabel({});
    m_host.setUploadETALabel({});
    m_host.setProgress(0);
    QElapsedTimer started;
    started.start();

    // The lambda captures started by reference, which works because the coroutine frame keeps
    // started alive across the awaited upload that calls it.
    const auto progress = [this, &started](qint64 uploaded, qint64 skipped, qint64 total,
                                           const QString &fileName) {
        m_host.setUploadedCount(uploaded);
        m_host.setGoogleSkippedCount(skipped);
        m_host.setUploadTotalCount(total);
        m_host.setUploadCurrentFile(fileName);
        const qint64 done = uploaded + skipped;
        // With no total yet, the bar stays at 0 instead of dividing by zero.
        m_host.setProgress(total < 1 ? 0.0 : double(done) / double(total));
        const double elapsed = started.nsecsElapsed() / 1e9;
        // Speed and time left appear only after a second has passed and a file is done. For
        // example, 30 done after 10 s gives 3 files/s; with a total of 90, the 60 remaining show
        // as 20 s.
        if (elapsed > 1.0 && done >= 1) {
            const double rate = done / elapsed;
            const qint64 remaining = total - done;
            m_host.setUploadSpeedLabel(filesPerSecondText(rate));
            m_host.setUploadETALabel(remaining >= 1 ? remainingTimeText(remaining / rate) : QString());
        }
    };
    // Once the run's owner is gone, nothing is logged and the upload stops.
    const auto log = [this, owner](const QString &text, LogColour colour) {
        if (owner)
            m_host.appendLog(text, colour);
    };
    const auto isCancelled = [this, owner] {
        // A destroyed owner counts as a stop request, so the uploader winds down instead of going
        // on calling through m_host.
        return !owner || m_host.isCancelled();
    };
    GooglePhotosUploader uploader(m_services.uploads);
    const UploadAssetMap assets = uploadAssetMap(m_services.library, exported);
    const UploadOutcome outcome =
        co_await uploader.uploadFolder(exported.folder, assets, m_services.oauth, progress, log, isCancelled);
    // Once the owner is gone, the host's fields and folder are left alone; the outcome still goes
    // to whoever awaits the run.
    if (!owner)
        co_return outcome;

    m_host.setUploadPhase(false);
    // The folder is discarded before the summary is logged, so the cleanup line comes before the
    // summary.
    m_host.discardGoogleExportFolder();
    m_host.appendLog(QStringLiteral("Temp folder cleaned up"), LogColour::Secondary);
    m_host.setProgressLabel(QStringLiteral("Upload to Google Photos complete"));
    // The run's last line: what reached Google Photos.
    m_host.appendLog(googleSummary(outcome), outcome.failed == 0 && outcome.uploaded + outcome.skipped >= 1
                                                 ? LogColour::Green
                                                 : LogColour::Orange);
    // The summary is green only when nothing failed and at least one file was uploaded or already
    // present; a run with nothing to send shows orange.
    co_return outcome;
}
