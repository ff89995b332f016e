// Verified deletion: only assets whose copy a record proves leave the library.
#include "engine/AssetResources.h"
#include "engine/DeletionVerifier.h"
#include "engine/OrvaneViewModel.h"
#include "platform/Preferences.h"

namespace {

constexpr qsizetype deletionBatchSize = 500;

// The candidates the last scan left: only local originals in local-only mode.
const AssetList &candidates(const OrvaneViewModel &engine, bool localOnly) {
    return localOnly ? engine.eligibleLocalAssets : engine.eligibleAssets;
}

} // namespace

// The folder the last export went to; a Google run's temporary folder is gone by design.
DeletionVerifier OrvaneViewModel::makeDeletionVerifier() const {
    const bool lastRunWentToGoogle = !m_historyRuns.isEmpty() && m_historyRuns.first().exportDestination ==
                                                                     ExportDestination::GooglePhotos;
    const QUrl archive = exportedDestinationURL.isEmpty() ? m_destinationURL : exportedDestinationURL;
    return DeletionVerifier(ssdExportDB(), googleUploadDB(),
                            lastRunWentToGoogle ? QString() : archive.toLocalFile());
}

void OrvaneViewModel::requestDelete() {
    if (!m_exportVerified)
        return;
    const AssetList &list = candidates(*this, m_localOnly);
    if (list.isEmpty()) {
        setShowDeleteConfirm(true);
        return;
    }
    DeletionVerifier verifier = makeDeletionVerifier();
    qint64 hasSSD = 0;
    qint64 googleOnly = 0;
    for (const PhotoAsset &asset : list) {
        const qint64 size = verifiedSize(asset);
        if (verifier.onDrive(asset.localIdentifier, size))
            ++hasSSD;
        else if (verifier.onGoogle(asset.localIdentifier, size))
            ++googleOnly;
    }
    if (googleOnly >= 1) {
        setGoogleOnlyCount(googleOnly);
        setHasSSDCount(hasSSD);
        setShowGooglePhotosDeleteWarning(true);
    } else {
        setShowDeleteConfirm(true);
    }
}

void OrvaneViewModel::startDeletion(bool fromGoogleWarning) {
    if (fromGoogleWarning)
        setShowGooglePhotosDeleteWarning(false);
    else
        setShowDeleteConfirm(false);
    setPhase(AppPhase::Running);
    setProgress(0);
    {
        QMutexLocker lock(&m_cancelLock);
        m_isCancelled = false;
    }
    setIsCancelledUI(false);
    runDeletion(fromGoogleWarning, currentScanSettings());
}

qint64 OrvaneViewModel::verifiedSize(const PhotoAsset &asset) const {
    if (auto it = assetFileSizes.constFind(asset.localIdentifier); it != assetFileSizes.constEnd())
        return it.value();
    const QList<AssetResource> resources = m_services.library->resources(asset);
    const AssetResource *main = mainResource(asset, resources);
    return main ? main->fileSize.value_or(0) : 0;
}

QCoro::Task<> OrvaneViewModel::runDeletion(bool includeGoogleOnly, ScanSettings settings) {
    QPointer<OrvaneViewModel> self(this);
    appendLog(QStringLiteral("Verifying files before deletion…"), LogColour::Secondary);
    reportUnreadableRecords();

    DeletionVerifier verifier = makeDeletionVerifier();
    if (!verifier.archiveFolderAvailable()) {
        appendLog(QStringLiteral("⚠ The archive folder %1 is not available — no file on it can be verified.")
                      .arg(verifier.archiveFolder()),
                  LogColour::Orange);
    }
    AssetList verified, unverified, googleOnly;
    for (const PhotoAsset &asset : candidates(*this, settings.localOnly)) {
        const QList<AssetResource> resources = library().resources(asset);
        const AssetResource *main = mainResource(asset, resources);
        if (!main || erroredFilenames.contains(main->originalFilename))
            continue;
        const qint64 size = verifiedSize(asset);
        if (verifier.onDrive(asset.localIdentifier, size))
            verified.append(asset);
        else if (!verifier.onGoogle(asset.localIdentifier, size))
            unverified.append(asset);
        else
            googleOnly.append(asset);
    }
    appendLog(QStringLiteral("⚙ Verification: %1 on SSD, %2 Google Photos only, %3 not verified")
                  .arg(verified.size())
                  .arg(googleOnly.size())
                  .arg(unverified.size()),
              LogColour::Secondary);
    if (!erroredFilenames.isEmpty()) {
        appendLog(QStringLiteral("⚠ %1 errored file(s) will NOT be deleted — re-export first.")
                      .arg(erroredFilenames.size()),
                  LogColour::Orange);
    }
    if (!unverified.isEmpty()) {
        appendLog(
            QStringLiteral("⚠ %1 asset(s) not found in any export record — skipping.").arg(unverified.size()),
            LogColour::Orange);
    }
    if (!googleOnly.isEmpty() && !includeGoogleOnly) {
        setGoogleOnlyCount(googleOnly.size());
        setHasSSDCount(verified.size());
        setPhase(AppPhase::Ready);
        setShowGooglePhotosDeleteWarning(true);
        Q_EMIT deletionFinished();
        co_return;
    }

    AssetList toDelete = verified;
    if (includeGoogleOnly)
        toDelete += googleOnly;
    const qsizetype n = toDelete.size();
    if (n == 0) {
        appendLog(QStringLiteral("✗ No verified files found — deletion cancelled."), LogColour::Red);
        setProgressLabel(QStringLiteral("No verified files to delete"));
        setPhase(AppPhase::Done);
        Q_EMIT deletionFinished();
        co_return;
    }

    appendLog(QStringLiteral("Deleting %1 items from iCloud…").arg(n), LogColour::Secondary);
    setPhase(AppPhase::Running);
    qsizetype deleted = 0;
    for (qsizetype offset = 0; offset < n; offset += deletionBatchSize) {
        const AssetList batch = toDelete.mid(offset, std::min(deletionBatchSize, n - offset));
        const Status outcome = co_await library().deleteAssets(batch);
        if (!self)
            co_return;
        if (outcome.ok()) {
            deleted += batch.size();
            setProgress(double(deleted) / double(n));
            setProgressLabel(QStringLiteral("Deleted %1 of %2…").arg(deleted).arg(n));
        } else {
            appendLog(QStringLiteral("Error deleting batch: ") + outcome.error.message, LogColour::Red);
        }
    }

    appendLog(QStringLiteral("✓ Deleted %1 items. iCloud storage will update shortly.").arg(deleted),
              LogColour::Green);
    Preferences().remove(QStringLiteral("ov.exportedDestinationPath"));
    exportedDestinationURL.clear();
    setProgressLabel(QStringLiteral("Done — iCloud storage freed"));
    setProgress(1.0);
    setPhase(AppPhase::Done);
    setExportVerified(false);
    if (!m_historyRuns.isEmpty()) {
        HistoryList runs = m_historyRuns;
        // Added, not replaced: a headless delete may run again after the same export
        // (say, after a failed batch), and its first count must not be lost.
        runs.first().deleted += deleted;
        setHistoryRuns(runs);
        saveHistory();
    }
    Q_EMIT deletionFinished();
}
