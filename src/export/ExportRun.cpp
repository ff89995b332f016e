/*
 * Runs one export for the host. Local originals go first, as a single osxphotos batch. iCloud-only
 * originals follow unless the request is local-only, in chunks sized from the free space on the
 * destination and on the Mac; each chunk is downloaded with retries, given time to settle, then
 * exported as its own batch. The visible counters live on the host and are updated through
 * ExportHost setters, while the caller's totals build up in m_outcome. After every await the run
 * checks m_owner and returns at once if the host's owner is gone. Progress is a share of m_total,
 * passed to each batch as an offset and a scale.
 */
#include "export/ExportRun.h"

#include "export/ChunkPlanner.h"
#include "export/CloudDownload.h"
#include "export/ExportHost.h"
#include "export/OsxphotosBatch.h"
#include "platform/AssetResources.h"
#include "platform/ByteUnits.h"

#include <QCoro/QCoroTimer>
#include <QFileInfo>

#include <algorithm>

namespace {

// Each iCloud original gets this many tries; an asset that still fails is counted once, not once
// per try.
constexpr int downloadAttempts = 3;

// One decimal place for log figures: 12.345 reads as "12.3".
QString gb(double value) {
    return QString::asprintf("%.1f", value);
}

QStringList identifiers(const QList<PhotoAsset> &assets) {
    QStringList ids;
    ids.reserve(assets.size());
    for (const PhotoAsset &asset : assets)
        ids.append(asset.localIdentifier);
    return ids;
}

// Prefers the main resource's file name, then the first resource that has one; empty when none has
// one, and callers then show "asset" or the local identifier.
QString originalFilename(PhotoLibrary &library, const PhotoAsset &asset) {
    const QList<AssetResource> resources = library.resources(asset);
    const AssetResource *main = mainResource(asset, resources);
    if (main && !main->originalFilename.isEmpty())
        return main->originalFilename;
    for (const AssetResource &resource : resources) {
        if (!resource.originalFilename.isEmpty())
            return resource.originalFilename;
    }
    return {};
}

// A drive unplugged or unmounted leaves no folder, and no free space to speak of: that is
// said as what it is, not as a full disk.
bool reportMissingDestination(ExportHost &host, const QString &destination) {
    if (QFileInfo(destination).isDir())
        return false;
    host.appendLog(QStringLiteral("✗ The destination %1 is missing — is its drive unplugged or unmounted?")
                       .arg(destination),
                   LogColour::Red);
    host.setProgressLabel(QStringLiteral("Export stopped — destination missing"));
    return true;
}

// Names the free space on both sides before the first chunk, with a warning when the Mac
// runs low. False, with the reason, when the destination is missing or has none to spare.
bool reportSpace(ExportHost &host, const QString &destination, double destFree, double macFree) {
    if (reportMissingDestination(host, destination))
        return false;
    // At or below the reserve counts as full: with reservedGB 3.0, exactly 3.0 GB free refuses the
    // run.
    if (destFree <= reservedGB) {
        host.appendLog(QStringLiteral("✗ Not enough space on destination — %1 GB free, need more than %2 GB.")
                           .arg(gb(destFree))
                           .arg(reservedGB),
                       LogColour::Red);
        host.setProgressLabel(QStringLiteral("Export stopped — destination full"));
        return false;
    }
    host.appendLog(
        QStringLiteral("💾 Space — dest: %1 GB free, Mac: %2 GB free").arg(gb(destFree), gb(macFree)),
        LogColour::Secondary);
    // These thresholds only warn; the function still returns true and the run goes on.
    if (macFree < 12.0) {
        host.appendLog(
            QStringLiteral("⚠ Mac storage very low (%1 GB). iCloud downloads may fail.").arg(gb(macFree)),
            LogColour::Orange);
    } else if (macFree < 20.0) {
        host.appendLog(
            QStringLiteral("⚠ Mac storage limited (%1 GB). Chunks will be small — this may take longer.")
                .arg(gb(macFree)),
            LogColour::Orange);
    }
    return true;
}

} // namespace

ExportRun::ExportRun(ExportHost &host)
    : m_host(host) {}

QCoro::Task<ExportRun::Result> ExportRun::run(Request request) {
    m_request = request;
    // Captured once; each await below is followed by a check of it, because the host's owner may
    // be gone when the coroutine resumes.
    m_owner = m_host.runOwner();
    const ExportRunFields &fields = m_host.runFields();
    const QList<PhotoAsset> local = fields.eligibleLocalAssets;
    // Local-only drops the iCloud list, so m_total counts only what will be tried; the assets left
    // out are logged but never added to notArchived.
    const QList<PhotoAsset> cloud = request.localOnly ? QList<PhotoAsset>{} : fields.eligibleCloudAssets;
    m_total = local.size() + cloud.size();
    // Kept at least 1 so that fractions never divide by zero: an empty run has m_total 0 and a
    // progress total of 1.
    m_progressTotal = double(std::max<qsizetype>(m_total, 1));
    m_host.appendLog(QStringLiteral("Pipeline: %1 local, %2 iCloud-only").arg(local.size()).arg(cloud.size()),
                     LogColour::Secondary);
    if (request.localOnly && !fields.eligibleCloudAssets.isEmpty()) {
        m_host.appendLog(QStringLiteral("Skipping %1 iCloud assets (local only mode)")
                             .arg(fields.eligibleCloudAssets.size()),
                         LogColour::Secondary);
    }

    if (!local.isEmpty() && !m_host.isCancelled()) {
        co_await exportLocal(local);
        // Owner gone: return what is known without summarising, since nothing more may be written
        // to the host.
        if (!m_owner)
            co_return Result{.outcome = m_outcome};
    }
    if (!cloud.isEmpty() && !m_host.isCancelled()) {
        // local.size() is passed as the processed count, so iCloud progress starts where the local
        // share ended.
        const bool roomAtStart = co_await exportCloud(cloud, local.size());
        if (!m_owner)
            co_return Result{.outcome = m_outcome};
        // Destination missing or full before the first chunk: reportSpace has already given the
        // reason, so there is no summary, only the count left behind, and summarised stays false.
        if (!roomAtStart) {
            nameWhatWasLeft();
            co_return Result{.outcome = m_outcome};
        }
    }

    // Read once so that the summary and the returned result agree on whether the run was stopped.
    const bool stopped = m_host.isCancelled();
    summarise(stopped);
    nameWhatWasLeft();
    co_return Result{.outcome = m_outcome, .summarised = true, .stopped = stopped};
}

// Local originals, in one batch.
QCoro::Task<> ExportRun::exportLocal(QList<PhotoAsset> local) {
    m_host.setProgressLabel(QStringLiteral("Exporting %1 local assets…").arg(local.size()));
    // Named arguments: GCC 12 can let a temporary passed to a coroutine die too early.
    const QStringList ids = identifiers(local);
    const QString description = QStringLiteral("local assets");
    const BatchResult result =
        co_await exportBatch(ids, description, 0, double(local.size()) / m_progressTotal);
    if (!m_owner)
        co_return;
    addBatchResult(result);
    m_outcome.archived += result.assetsArchived;
    // Clamped at zero, so an archived count above the number sent cannot reduce notArchived; 40
    // sent and 37 archived adds 3.
    m_outcome.notArchived += std::max<qint64>(0, local.size() - result.assetsArchived);
    // Set to the end of the local share even when the batch ended early, so the iCloud phase
    // starts from a known point.
    m_host.setProgress(double(local.size()) / m_progressTotal);
    m_host.setProgressLabel(QStringLiteral("Local export complete"));
    // A Google run's copies are a step on the way to Google Photos: no drive to be already on.
    if (m_request.forGooglePhotos)
        m_host.appendLog(QStringLiteral("Local export: %1 ready to upload, %2 errors")
                             .arg(result.exported)
                             .arg(result.errors),
                         LogColour::Secondary);
    else
        m_host.appendLog(QStringLiteral("Local export: %1 new, %2 already on SSD, %3 errors")
                             .arg(result.exported)
                             .arg(result.skipped)
                             .arg(result.errors),
                         LogColour::Secondary);
}

// iCloud-only originals, in chunks that fit both disks.
QCoro::Task<bool> ExportRun::exportCloud(QList<PhotoAsset> cloud, qsizetype processed) {
    m_host.appendLog(QStringLiteral("Processing %1 iCloud assets…").arg(cloud.size()), LogColour::Secondary);
    // Mac free space is measured at the library's originals location.
    const QString macVolume = m_host.library().originalsLocation();
    const auto freeSpace = [this](const QString &path) {
        return m_host.runFields().exportTuning.freeSpace(path);
    };
    // Measured once for the opening report and the available-space field, then again before each
    // chunk, because every chunk uses space on both sides.
    double destFree = freeSpace(m_request.destination);
    double macFree = freeSpace(macVolume);
    m_host.setAvailableSpaceGB(destFree);
    if (!reportSpace(m_host, m_request.destination, destFree, macFree)) {
        // Every iCloud asset counts as not archived when none of them can be started.
        m_outcome.notArchived += cloud.size();
        co_return false;
    }

    QList<PhotoAsset> remaining = cloud;
    int chunkNumber = 0;
    while (!remaining.isEmpty() && !m_host.isCancelled()) {
        destFree = freeSpace(m_request.destination);
        macFree = freeSpace(macVolume);
        // Checked again on every pass, since the drive can vanish between chunks, and the
        // remaining assets are written off.
        if (reportMissingDestination(m_host, m_request.destination)) {
            m_outcome.notArchived += remaining.size();
            break;
        }
        if (destFree <= reservedGB) {
            m_host.appendLog(QStringLiteral("✗ Destination full (%1 GB). Stopping — %2 assets not exported.")
                                 .arg(gb(destFree))
                                 .arg(remaining.size()),
                             LogColour::Red);
            m_outcome.notArchived += remaining.size();
            break;
        }
        const Chunk chunk = buildChunk(remaining, m_host.runFields().assetFileSizes,
                                       chunkBudgetBytes(destFree, macFree, reservedGB, internalReserveGB));
        // With nothing removed the loop would repeat forever, so everything left is written off
        // instead.
        if (chunk.assets.isEmpty()) {
            m_host.appendLog(
                QStringLiteral("⚠ Could not fit any assets in next chunk — skipping remaining %1")
                    .arg(remaining.size()),
                LogColour::Orange);
            m_outcome.notArchived += remaining.size();
            break;
        }
        remaining.remove(0, chunk.assets.size());
        ++chunkNumber;
        // A single chunk that holds everything gets no label, so the log says "iCloud batch" and
        // download labels get no prefix; otherwise chunks are numbered from 1.
        m_host.setChunkLabel(chunkNumber == 1 && remaining.isEmpty()
                                 ? QString()
                                 : QStringLiteral("Chunk %1").arg(chunkNumber));
        // Read back from the host, which later steps also read, so the log and the batch
        // description use the same text.
        const QString chunkLabel = m_host.chunkLabel();
        m_host.appendLog(QStringLiteral("%1: %2 assets (%3 GB) — dest: %4 GB, Mac: %5 GB")
                             .arg(chunkLabel.isEmpty() ? QStringLiteral("iCloud batch") : chunkLabel)
                             .arg(chunk.assets.size())
                             .arg(gb(double(chunk.bytes) / bytesPerGB), gb(destFree), gb(macFree)),
                         LogColour::Secondary);

        const QList<PhotoAsset> chunkAssets = chunk.assets;
        co_await exportChunk(chunkAssets, processed);
        if (!m_owner)
            co_return true;
        // processed moves past the whole chunk even if its batch stopped or partly failed, so
        // progress lands at the chunk's end.
        processed += chunkAssets.size();
        m_host.setProgress(double(processed) / m_progressTotal);
    }
    co_return true;
}

// One chunk: its originals come down from iCloud, Photos settles, the tool exports them.
QCoro::Task<> ExportRun::exportChunk(QList<PhotoAsset> chunk, qsizetype processed) {
    const qsizetype n = chunk.size();
    co_await downloadChunk(chunk);
    if (!m_owner)
        co_return;

    // The settle wait is skipped once a stop has been requested.
    if (!m_host.isCancelled()) {
        m_host.setProgressLabel(QStringLiteral("Exporting %1 assets…").arg(n));
        m_host.appendLog(QStringLiteral("Waiting for Photos to settle…"), LogColour::Secondary);
        co_await QCoro::sleepFor(m_host.runFields().exportTuning.settleWait);
        if (!m_owner)
            co_return;
    }
    // Checked after the wait too: a stop pressed during it has no process to end, and
    // the chunk's export would otherwise run to its end.
    if (m_host.isCancelled())
        co_return;
    m_host.appendLog(QStringLiteral("Exporting chunk (%1 assets)…").arg(n), LogColour::Secondary);
    const QStringList ids = identifiers(chunk);
    const QString chunkLabel = m_host.chunkLabel();
    const QString description = chunkLabel.isEmpty() ? QStringLiteral("iCloud assets") : chunkLabel;
    // The batch's progress starts after what was already processed: with 100 total, 40 processed
    // and 25 in the chunk, it spans 0.40 to 0.65.
    const BatchResult result = co_await exportBatch(ids, description, double(processed) / m_progressTotal,
                                                    double(n) / m_progressTotal);
    if (!m_owner)
        co_return;
    addBatchResult(result);
    m_outcome.archived += result.assetsArchived;
    m_outcome.notArchived += std::max<qint64>(0, n - result.assetsArchived);
    m_host.appendLog(QStringLiteral("Chunk done: %1 new, %2 skipped, %3 errors")
                         .arg(result.exported)
                         .arg(result.skipped)
                         .arg(result.errors),
                     result.exportedBytes >= 1 ? LogColour::Green : LogColour::Secondary);
}

QCoro::Task<> ExportRun::downloadChunk(QList<PhotoAsset> chunk) {
    const qsizetype n = chunk.size();
    qint64 unavailable = 0;
    m_host.setDownloadPhase(true);
    for (qsizetype i = 0; i < n; ++i) {
        const PhotoAsset &asset = chunk.at(i);
        const QString name = originalFilename(m_host.library(), asset);
        const QString shown = name.isEmpty() ? QStringLiteral("asset") : name;
        const QString chunkLabel = m_host.chunkLabel();
        m_host.setDownloadLabel((chunkLabel.isEmpty() ? QString() : chunkLabel + QStringLiteral(" — ")) +
                                QStringLiteral("%1/%2: %3").arg(i + 1).arg(n).arg(shown));
        m_host.setCurrentDownloadFile(shown);
        m_host.setDownloadStatus(QStringLiteral("Downloading %1 of %2").arg(i + 1).arg(n));
        // Set before each download, so it shows the share already finished: the third of four
        // shows 0.5, and 1.0 comes only after the loop.
        m_host.setChunkProgress(double(i) / double(std::max<qsizetype>(n, 1)));

        const DownloadOutcome outcome = co_await downloadWithRetry(m_host.library(), asset, downloadAttempts,
                                                                   m_host.runFields().exportTuning.download);
        if (!m_owner)
            co_return;
        if (outcome.success) {
            m_host.setDownloadedFromCloud(m_host.downloadedFromCloud() + 1);
            continue;
        }
        m_host.setDownloadFailures(m_host.downloadFailures() + 1);
        // Every failed asset, unavailable or not, raises downloadFailures and has its file name
        // recorded.
        m_host.runFields().erroredFilenames.insert(name);
        // Failures with the unavailable code skip the per-asset line; they are added to errorCount
        // together, with a single log line, after the loop.
        if (outcome.error && outcome.error->code == cloudUnavailableCode) {
            ++unavailable;
            continue;
        }
        // Any other failure counts as an error at once and gets its own orange line, naming the
        // identifier when the file name is empty.
        m_host.setErrorCount(m_host.errorCount() + 1);
        QString line =
            QStringLiteral("⚠ Could not download: ") + (name.isEmpty() ? asset.localIdentifier : name);
        if (outcome.error)
            line += QStringLiteral(" (") + outcome.error->message + QLatin1Char(')');
        m_host.appendLog(line, LogColour::Orange);
    }
    if (unavailable > 0) {
        m_host.setErrorCount(m_host.errorCount() + unavailable);
        m_host.appendLog(
            QStringLiteral("⚠ %1 asset(s) unavailable (error 1005) — try again later.").arg(unavailable),
            LogColour::Orange);
    }
    m_host.setChunkProgress(1.0);
    m_host.setDownloadPhase(false);
}

QCoro::Task<BatchResult> ExportRun::exportBatch(QStringList identifiers, QString description,
                                                double progressOffset, double progressScale) {
    // totalForProgress is the whole run's m_total for every batch, while the offset and scale
    // place this batch within it.
    const BatchRequest request{
        .destination = m_request.destination,
        .identifiers = identifiers,
        .description = description,
        .progressOffset = progressOffset,
        .progressScale = progressScale,
        .totalForProgress = m_total,
        .forGooglePhotos = m_request.forGooglePhotos,
    };
    // A fresh batch object for each call, alive only for this await.
    OsxphotosBatch batch(m_host);
    co_return co_await batch.run(request);
}

void ExportRun::addBatchResult(const BatchResult &result) {
    // Added onto the host's counters, so the local batch and every chunk add up over the whole
    // run.
    m_host.setExportedCount(m_host.exportedCount() + result.exported);
    m_host.setSkippedCount(m_host.skippedCount() + result.skipped);
    m_host.setErrorCount(m_host.errorCount() + result.errors);
    m_host.runFields().actualExportedBytes += result.exportedBytes;
}

// The exported figure is the number of files written: skipped files are a separate,
// disjoint count.
void ExportRun::summarise(bool stopped) {
    // Cleared in every ending, so no chunk label or batch phase stays on screen after the run.
    m_host.setChunkLabel(QString());
    m_host.setBatchPhase(false);
    if (stopped) {
        m_host.setProgressLabel(QStringLiteral("Stopped"));
        m_host.appendLog(QStringLiteral("Export stopped by user."), LogColour::Orange);
    } else if (m_total >= 1 && m_host.exportedCount() + m_host.skippedCount() == 0) {
        // Not a success, whatever the reason: the errors above say why.
        m_host.setProgressLabel(QStringLiteral("Nothing exported"));
        m_host.appendLog(QStringLiteral("✗ Nothing exported — Downloaded from iCloud: %1  Errors: %2")
                             .arg(m_host.downloadedFromCloud())
                             .arg(m_host.errorCount()),
                         LogColour::Red);
    } else {
        // An empty run (m_total 0) also lands here and reads as complete.
        m_host.setProgressLabel(QStringLiteral("Export complete"));
        // Green only for a run that archived everything it was asked to.
        const bool clean = m_host.errorCount() == 0 && m_outcome.notArchived == 0;
        // The Google Photos line leaves out the already-on-SSD count, since that run's copies are
        // only staging.
        m_host.appendLog(
            m_request.forGooglePhotos
                ? QStringLiteral("✓ Exported for Google Photos — Ready to upload: %1  Downloaded from "
                                 "iCloud: %2  Errors: %3")
                      .arg(m_host.exportedCount())
                      .arg(m_host.downloadedFromCloud())
                      .arg(m_host.errorCount())
                : QStringLiteral("✓ Done — Exported: %1  Already on SSD: %2  Downloaded from iCloud: "
                                 "%3  Errors: %4")
                      .arg(m_host.exportedCount())
                      .arg(m_host.skippedCount())
                      .arg(m_host.downloadedFromCloud())
                      .arg(m_host.errorCount()),
            clean ? LogColour::Green : LogColour::Orange);
    }
}

// However the run ended (done, stopped, or the destination gone or full), its last line
// says how many of the eligible assets were archived and how many were not.
void ExportRun::nameWhatWasLeft() {
    // Clamped to m_total so the remainder is never negative; with 100 eligible and 97 archived it
    // reports 3 not archived, and nothing is said when all were archived.
    const qint64 archived = std::min<qint64>(m_outcome.archived, m_total);
    if (archived >= m_total)
        return;
    m_host.appendLog(
        (m_request.forGooglePhotos
             ? QStringLiteral(
                   "⚠ %1 of %2 eligible asset(s) exported for Google Photos, %3 not — they stay in "
                   "the library.")
             : QStringLiteral("⚠ %1 of %2 eligible asset(s) archived, %3 not archived — they stay in the "
                              "library."))
            .arg(archived)
            .arg(m_total)
            .arg(m_total - archived),
        LogColour::Orange);
}
