// The export run: local originals in one batch, then iCloud-only originals in chunks
// sized to the free space, each chunk downloaded and then exported.
#include "engine/AssetResources.h"
#include "engine/OrvaneViewModel.h"
#include "export/ChunkPlanner.h"
#include "export/CloudDownload.h"
#include "export/EngineLocations.h"
#include "google/GooglePhotosUploader.h"
#include "platform/PathNesting.h"
#include "platform/Preferences.h"

#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int downloadAttempts = 3;

QString gb(double value) {
    return QString::asprintf("%.1f", value);
}

QStringList identifiers(const AssetList &assets) {
    QStringList ids;
    ids.reserve(assets.size());
    for (const PhotoAsset &asset : assets)
        ids.append(asset.localIdentifier);
    return ids;
}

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

QCoro::Task<ExportOutcome> notStarted() {
    co_return ExportOutcome{};
}

QCoro::Task<> sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace

QCoro::Task<ExportOutcome> OrvaneViewModel::startExport() {
    if (m_exportDestination == ExportDestination::GooglePhotos)
        createGoogleExportFolder();
    if (m_destinationURL.isEmpty())
        return notStarted();
    // Copies inside the library would go with what is later deleted from it.
    if (liesWithin(m_destinationURL.toLocalFile(), library().bundlePath())) {
        appendLog(QStringLiteral(
                      "✗ The destination %1 lies inside the Photos library — choose a folder outside it.")
                      .arg(m_destinationURL.toLocalFile()),
                  LogColour::Red);
        setProgressLabel(QStringLiteral("Export refused — destination inside the Photos library"));
        Q_EMIT exportFinished();
        return notStarted();
    }
    exportedDestinationURL = m_destinationURL;
    Preferences().setValue(QStringLiteral("ov.exportedDestinationPath"), m_destinationURL.toLocalFile());

    setPhase(AppPhase::Running);
    for (auto setter : {&OrvaneViewModel::setExportedCount, &OrvaneViewModel::setSkippedCount,
                        &OrvaneViewModel::setErrorCount, &OrvaneViewModel::setDownloadedFromCloud,
                        &OrvaneViewModel::setDownloadFailures, &OrvaneViewModel::setBatchFileCount,
                        &OrvaneViewModel::setUploadedCount, &OrvaneViewModel::setUploadTotalCount,
                        &OrvaneViewModel::setGoogleSkippedCount})
        (this->*setter)(0);
    actualExportedBytes = 0;
    for (auto setter : {&OrvaneViewModel::setProgress, &OrvaneViewModel::setChunkProgress,
                        &OrvaneViewModel::setAvailableSpaceGB})
        (this->*setter)(0);
    for (auto setter : {&OrvaneViewModel::setDownloadPhase, &OrvaneViewModel::setBatchPhase,
                        &OrvaneViewModel::setUploadPhase, &OrvaneViewModel::setExportVerified,
                        &OrvaneViewModel::setIsCancelledUI, &OrvaneViewModel::setSettingsChangedAfterScan})
        (this->*setter)(false);
    for (auto setter : {&OrvaneViewModel::setBatchLabel, &OrvaneViewModel::setBatchLastFile,
                        &OrvaneViewModel::setCurrentDownloadFile, &OrvaneViewModel::setCurrentExportFile,
                        &OrvaneViewModel::setDownloadStatus, &OrvaneViewModel::setExportStatus,
                        &OrvaneViewModel::setChunkLabel, &OrvaneViewModel::setDownloadLabel,
                        &OrvaneViewModel::setUploadCurrentFile, &OrvaneViewModel::setUploadSpeedLabel,
                        &OrvaneViewModel::setUploadETALabel, &OrvaneViewModel::setBatchSpeedLabel,
                        &OrvaneViewModel::setBatchETALabel})
        (this->*setter)(QString());
    setBatchStartTime(QDateTime());
    {
        QMutexLocker lock(&m_cancelLock);
        m_isCancelled = false;
    }
    erroredFilenames.clear();
    exportedFileAssets.clear();

    return runExport(m_destinationURL, currentScanSettings(),
                     m_exportDestination == ExportDestination::GooglePhotos);
}

void OrvaneViewModel::addBatchResult(const BatchResult &result) {
    setExportedCount(m_exportedCount + result.exported);
    setSkippedCount(m_skippedCount + result.skipped);
    setErrorCount(m_errorCount + result.errors);
    actualExportedBytes += result.exportedBytes;
}

QCoro::Task<ExportOutcome> OrvaneViewModel::runExport(QUrl dest, ScanSettings settings, bool isGoogle) {
    QPointer<OrvaneViewModel> self(this);
    ExportOutcome outcome;
    co_await installEngineIfNeeded();
    if (!self)
        co_return outcome;
    if (!QFileInfo::exists(EngineLocations::osxphotosExecutable())) {
        setPhase(AppPhase::Done);
        Q_EMIT exportFinished();
        co_return outcome;
    }

    reportUnreadableRecords();
    const AssetList local = eligibleLocalAssets;
    const AssetList cloud = settings.localOnly ? AssetList{} : eligibleCloudAssets;
    const qsizetype total = local.size() + cloud.size();
    const double progressTotal = double(std::max<qsizetype>(total, 1));
    appendLog(QStringLiteral("Pipeline: %1 local, %2 iCloud-only").arg(local.size()).arg(cloud.size()),
              LogColour::Secondary);
    if (settings.localOnly && !eligibleCloudAssets.isEmpty()) {
        appendLog(
            QStringLiteral("Skipping %1 iCloud assets (local only mode)").arg(eligibleCloudAssets.size()),
            LogColour::Secondary);
    }

    // Local originals, in one batch.
    if (!local.isEmpty() && !isCancelled()) {
        setProgressLabel(QStringLiteral("Exporting %1 local assets…").arg(local.size()));
        // Named arguments: GCC 12 can let a temporary passed to a coroutine die too early.
        const QStringList ids = identifiers(local);
        const QString description = QStringLiteral("local assets");
        const BatchResult result = co_await runOsxphotos(
            dest, ids, settings, description, 0, double(local.size()) / progressTotal, total, isGoogle);
        if (!self)
            co_return outcome;
        addBatchResult(result);
        outcome.notArchived += std::max<qint64>(0, local.size() - result.assetsArchived);
        setProgress(double(local.size()) / progressTotal);
        setProgressLabel(QStringLiteral("Local export complete"));
        appendLog(QStringLiteral("Local export: %1 new, %2 already on SSD, %3 errors")
                      .arg(result.exported)
                      .arg(result.skipped)
                      .arg(result.errors),
                  LogColour::Secondary);
    }

    // iCloud-only originals, in chunks that fit both disks.
    if (!cloud.isEmpty() && !isCancelled()) {
        appendLog(QStringLiteral("Processing %1 iCloud assets…").arg(cloud.size()), LogColour::Secondary);
        const QString macVolume = library().originalsLocation();
        double destFree = exportTuning.freeSpace(dest.toLocalFile());
        double macFree = exportTuning.freeSpace(macVolume);
        setAvailableSpaceGB(destFree);
        if (destFree <= reservedGB) {
            appendLog(QStringLiteral("✗ Not enough space on destination — %1 GB free, need more than %2 GB.")
                          .arg(gb(destFree))
                          .arg(reservedGB),
                      LogColour::Red);
            setProgressLabel(QStringLiteral("Export stopped — destination full"));
            setPhase(AppPhase::Done);
            Q_EMIT exportFinished();
            outcome.notArchived += cloud.size();
            co_return outcome;
        }
        appendLog(
            QStringLiteral("💾 Space — dest: %1 GB free, Mac: %2 GB free").arg(gb(destFree), gb(macFree)),
            LogColour::Secondary);
        if (macFree < 12.0) {
            appendLog(
                QStringLiteral("⚠ Mac storage very low (%1 GB). iCloud downloads may fail.").arg(gb(macFree)),
                LogColour::Orange);
        } else if (macFree < 20.0) {
            appendLog(
                QStringLiteral("⚠ Mac storage limited (%1 GB). Chunks will be small — this may take longer.")
                    .arg(gb(macFree)),
                LogColour::Orange);
        }

        AssetList remaining = cloud;
        qsizetype processed = local.size();
        int chunkNumber = 0;
        while (!remaining.isEmpty() && !isCancelled()) {
            destFree = exportTuning.freeSpace(dest.toLocalFile());
            macFree = exportTuning.freeSpace(macVolume);
            if (destFree <= reservedGB) {
                appendLog(QStringLiteral("✗ Destination full (%1 GB). Stopping — %2 assets not exported.")
                              .arg(gb(destFree))
                              .arg(remaining.size()),
                          LogColour::Red);
                outcome.notArchived += remaining.size();
                break;
            }
            const Chunk chunk =
                buildChunk(remaining, assetFileSizes,
                           chunkBudgetBytes(destFree, macFree, reservedGB, internalReserveGB));
            if (chunk.assets.isEmpty()) {
                appendLog(QStringLiteral("⚠ Could not fit any assets in next chunk — skipping remaining %1")
                              .arg(remaining.size()),
                          LogColour::Orange);
                outcome.notArchived += remaining.size();
                break;
            }
            remaining.remove(0, chunk.assets.size());
            ++chunkNumber;
            setChunkLabel(chunkNumber == 1 && remaining.isEmpty()
                              ? QString()
                              : QStringLiteral("Chunk %1").arg(chunkNumber));
            const qsizetype n = chunk.assets.size();
            appendLog(QStringLiteral("%1: %2 assets (%3 GB) — dest: %4 GB, Mac: %5 GB")
                          .arg(m_chunkLabel.isEmpty() ? QStringLiteral("iCloud batch") : m_chunkLabel)
                          .arg(n)
                          .arg(gb(double(chunk.bytes) / bytesPerGB), gb(destFree), gb(macFree)),
                      LogColour::Secondary);

            const AssetList chunkAssets = chunk.assets;
            co_await downloadChunk(chunkAssets);
            if (!self)
                co_return outcome;

            if (!isCancelled()) {
                setProgressLabel(QStringLiteral("Exporting %1 assets…").arg(n));
                appendLog(QStringLiteral("Waiting for Photos to settle…"), LogColour::Secondary);
                co_await sleep(exportTuning.settleWait);
                if (!self)
                    co_return outcome;
            }
            // Checked after the wait too: a stop pressed during it has no process to end,
            // and the chunk's export would otherwise run to its end.
            if (isCancelled()) {
                processed += n;
                setProgress(double(processed) / progressTotal);
                continue;
            }
            appendLog(QStringLiteral("Exporting chunk (%1 assets)…").arg(n), LogColour::Secondary);
            const QStringList ids = identifiers(chunk.assets);
            const QString description =
                m_chunkLabel.isEmpty() ? QStringLiteral("iCloud assets") : m_chunkLabel;
            const BatchResult result =
                co_await runOsxphotos(dest, ids, settings, description, double(processed) / progressTotal,
                                      double(n) / progressTotal, total, isGoogle);
            if (!self)
                co_return outcome;
            addBatchResult(result);
            outcome.notArchived += std::max<qint64>(0, n - result.assetsArchived);
            appendLog(QStringLiteral("Chunk done: %1 new, %2 skipped, %3 errors")
                          .arg(result.exported)
                          .arg(result.skipped)
                          .arg(result.errors),
                      result.exportedBytes >= 1 ? LogColour::Green : LogColour::Secondary);
            processed += n;
            setProgress(double(processed) / progressTotal);
        }
    }

    // Summary. The exported figure is the number of files written: skipped files are a
    // separate, disjoint count.
    setChunkLabel(QString());
    setBatchPhase(false);
    const bool stopped = isCancelled();
    if (stopped) {
        setProgressLabel(QStringLiteral("Stopped"));
        appendLog(QStringLiteral("Export stopped by user."), LogColour::Orange);
    } else {
        setProgressLabel(QStringLiteral("Export complete"));
        appendLog(QStringLiteral(
                      "✓ Done — Exported: %1  Already on SSD: %2  Downloaded from iCloud: %3  Errors: %4")
                      .arg(m_exportedCount)
                      .arg(m_skippedCount)
                      .arg(m_downloadedFromCloud)
                      .arg(m_errorCount),
                  LogColour::Green);
    }

    if (!stopped && outcome.notArchived >= 1) {
        appendLog(QStringLiteral("⚠ %1 eligible asset(s) not archived — they stay in the library.")
                      .arg(outcome.notArchived),
                  LogColour::Orange);
    }

    if (isGoogle && !stopped) {
        const UploadOutcome uploads = co_await googleHandOff();
        if (!self)
            co_return outcome;
        // A file that did not reach Google Photos is a failure of this run.
        outcome.uploadFailures = uploads.failed;
        setErrorCount(m_errorCount + uploads.failed);
    } else if (isGoogle) {
        discardGoogleExportFolder();
    }

    finishExport(isGoogle);
    outcome.finished = !stopped;
    outcome.stopped = stopped;
    outcome.exported = m_exportedCount;
    outcome.skipped = m_skippedCount;
    outcome.errors = m_errorCount;
    co_return outcome;
}

QCoro::Task<> OrvaneViewModel::downloadChunk(AssetList chunk) {
    QPointer<OrvaneViewModel> self(this);
    const qsizetype n = chunk.size();
    qint64 unavailable = 0;
    setDownloadPhase(true);
    for (qsizetype i = 0; i < n; ++i) {
        const PhotoAsset &asset = chunk.at(i);
        const QString name = originalFilename(library(), asset);
        const QString shown = name.isEmpty() ? QStringLiteral("asset") : name;
        setDownloadLabel((m_chunkLabel.isEmpty() ? QString() : m_chunkLabel + QStringLiteral(" — ")) +
                         QStringLiteral("%1/%2: %3").arg(i + 1).arg(n).arg(shown));
        setCurrentDownloadFile(shown);
        setDownloadStatus(QStringLiteral("Downloading %1 of %2").arg(i + 1).arg(n));
        setChunkProgress(double(i) / double(std::max<qsizetype>(n, 1)));

        const DownloadOutcome outcome =
            co_await downloadWithRetry(library(), asset, downloadAttempts, exportTuning.download);
        if (!self)
            co_return;
        if (outcome.success) {
            setDownloadedFromCloud(m_downloadedFromCloud + 1);
            continue;
        }
        setDownloadFailures(m_downloadFailures + 1);
        erroredFilenames.insert(name);
        if (outcome.error && outcome.error->code == cloudUnavailableCode) {
            ++unavailable;
            continue;
        }
        setErrorCount(m_errorCount + 1);
        QString line =
            QStringLiteral("⚠ Could not download: ") + (name.isEmpty() ? asset.localIdentifier : name);
        if (outcome.error)
            line += QStringLiteral(" (") + outcome.error->message + QLatin1Char(')');
        appendLog(line, LogColour::Orange);
    }
    if (unavailable > 0) {
        setErrorCount(m_errorCount + unavailable);
        appendLog(
            QStringLiteral("⚠ %1 asset(s) unavailable (error 1005) — try again later.").arg(unavailable),
            LogColour::Orange);
    }
    setChunkProgress(1.0);
    setDownloadPhase(false);
}

void OrvaneViewModel::finishExport(bool isGoogle) {
    setExportVerified(m_exportedCount + m_skippedCount > 0);
    {
        QMutexLocker lock(&m_cancelLock);
        m_isCancelled = false;
    }
    setIsCancelledUI(false);
    setPhase(AppPhase::Done);
    exportProcess = nullptr;

    ArchiveRun run;
    run.id = QUuid::createUuid();
    run.date = QDateTime::currentDateTimeUtc();
    run.exported = m_exportedCount;
    run.alreadyOnSSD = m_skippedCount;
    run.deleted = 0;
    run.errors = m_errorCount;
    if (!m_destinationURL.isEmpty())
        run.destination = QFileInfo(m_destinationURL.toLocalFile()).fileName();
    else
        run.destination = isGoogle ? QStringLiteral("Google Photos") : QStringLiteral("Unknown");
    run.estimatedGB =
        actualExportedBytes >= 1 ? double(actualExportedBytes) / bytesPerGB : m_stats.estimatedGB;
    run.videosOnly = m_videosOnly;
    run.photosOnly = m_photosOnly;
    run.localOnly = m_localOnly;
    run.ageLabel = ageLabel();
    run.skipFavourites = m_skipFavourites;
    run.protectAllAlbums = m_protectAllAlbums;
    run.exportDestination = isGoogle ? ExportDestination::GooglePhotos : ExportDestination::LocalFolder;

    HistoryList runs = m_historyRuns;
    runs.prepend(run);
    setHistoryRuns(runs);
    saveHistory();
    Q_EMIT exportFinished();
}
