// Verified deletion: only assets whose copy a record proves leave the library.
#include "engine/AssetResources.h"
#include "engine/ContentCheck.h"
#include "engine/DeletionVerifier.h"
#include "engine/OrvaneViewModel.h"
#include "engine/RemainingTime.h"
#include "platform/Preferences.h"

#include <QFileInfo>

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
                            lastRunWentToGoogle ? QString() : archive.toLocalFile(), library().bundlePath(),
                            deletionCheckSetting());
}

void OrvaneViewModel::requestDelete() {
    if (!m_exportVerified)
        return;
    const AssetList &list = candidates(*this, m_localOnly);
    if (list.isEmpty()) {
        setShowDeleteConfirm(true);
        return;
    }
    const DeletionVerifier verifier = makeDeletionVerifier();
    qint64 hasSSD = 0;
    qint64 googleOnly = 0;
    for (const PhotoAsset &asset : list) {
        const Verdict verdict = verifier.verify(asset, verifiedSize(asset), library().resources(asset));
        hasSSD += verdict.kind == Verdict::OnDrive ? 1 : 0;
        googleOnly += verdict.kind == Verdict::OnGoogle ? 1 : 0;
    }
    if (googleOnly >= 1) {
        setGoogleOnlyCount(googleOnly);
        setHasSSDCount(hasSSD);
        setShowGooglePhotosDeleteWarning(true);
    } else {
        setShowDeleteConfirm(true);
    }
}

QCoro::Task<DeletionOutcome> OrvaneViewModel::startDeletion(bool fromGoogleWarning) {
    if (fromGoogleWarning)
        setShowGooglePhotosDeleteWarning(false);
    else
        setShowDeleteConfirm(false);
    setPhase(AppPhase::Running);
    setProgress(0);
    clearCancellation();
    return runDeletion(fromGoogleWarning, currentScanSettings());
}

// Reading an archive back takes time: the same fields as an export's batch tell how far it is.
void OrvaneViewModel::showVerificationProgress(const ContentCheckProgress &progress) {
    const double total = double(std::max<qint64>(progress.bytesTotal, 1));
    setProgress(double(progress.bytesDone) / total);
    setProgressLabel(QStringLiteral("Verifying %1 of %2 files (%3 of %4 GB)…")
                         .arg(std::min(progress.filesDone + 1, progress.filesTotal))
                         .arg(progress.filesTotal)
                         .arg(QString::asprintf("%.2f", double(progress.bytesDone) / bytesPerGB),
                              QString::asprintf("%.2f", double(progress.bytesTotal) / bytesPerGB)));
    if (progress.seconds < 1.0 || progress.bytesDone < 1)
        return;
    const double rate = double(progress.bytesDone) / progress.seconds;
    setBatchSpeedLabel(QString::asprintf("%.0f MB/s", rate / 1e6));
    const double remaining = double(progress.bytesTotal - progress.bytesDone) / rate;
    setBatchETALabel(remaining > 0 ? remainingTimeText(remaining) : QString());
}

qint64 OrvaneViewModel::verifiedSize(const PhotoAsset &asset) const {
    if (auto it = assetFileSizes.constFind(asset.localIdentifier); it != assetFileSizes.constEnd())
        return it.value();
    const QList<AssetResource> resources = m_services.library->resources(asset);
    const AssetResource *main = mainResource(asset, resources);
    return main ? main->fileSize.value_or(0) : 0;
}

QCoro::Task<DeletionOutcome> OrvaneViewModel::runDeletion(bool includeGoogleOnly, ScanSettings settings) {
    QPointer<OrvaneViewModel> self(this);
    DeletionOutcome outcome;
    appendLog(QStringLiteral("Verifying files before deletion…"), LogColour::Secondary);
    reportUnreadableRecords();

    const DeletionVerifier verifier = makeDeletionVerifier();
    if (verifier.archiveInsideLibrary()) {
        appendLog(QStringLiteral("✗ The archive folder %1 lies inside the Photos library — nothing on it can "
                                 "prove a copy. Nothing was deleted.")
                      .arg(verifier.archiveFolder()),
                  LogColour::Red);
        setProgressLabel(QStringLiteral("No verified files to delete"));
        setPhase(AppPhase::Done);
        Q_EMIT deletionFinished();
        outcome.refused = true;
        co_return outcome;
    }
    if (!verifier.archiveFolderAvailable()) {
        appendLog(QStringLiteral("⚠ The archive folder %1 is not available — no file on it can be verified.")
                      .arg(verifier.archiveFolder()),
                  LogColour::Orange);
    }

    // What the records and the files' sizes say, asset by asset.
    struct Candidate {
        PhotoAsset asset;
        Verdict verdict;
        QString name;
    };
    QList<Candidate> proven;
    AssetList unverified;
    for (const PhotoAsset &asset : candidates(*this, settings.localOnly)) {
        const QList<AssetResource> resources = library().resources(asset);
        const AssetResource *main = mainResource(asset, resources);
        if (!main || erroredFilenames.contains(main->originalFilename))
            continue;
        Verdict verdict = verifier.verify(asset, verifiedSize(asset), resources);
        const QString name =
            main->originalFilename.isEmpty() ? asset.localIdentifier : main->originalFilename;
        if (verdict.kind == Verdict::NotVerified) {
            if (!verdict.reason.isEmpty() && verifier.archiveFolderAvailable())
                appendLog(QStringLiteral("⚠ %1: %2 — not deleted.").arg(name, verdict.reason),
                          LogColour::Orange);
            unverified.append(asset);
        } else {
            proven.append({asset, std::move(verdict), name});
        }
    }

    // The bytes of every copy on the drive, read back against the digests recorded at export.
    QList<FileToCheck> files;
    for (const Candidate &candidate : std::as_const(proven))
        files += candidate.verdict.contentChecks;
    QHash<QString, QString> contentFailures;
    if (!files.isEmpty()) {
        const ContentCheckResult checked = co_await checkContents(
            files, [this] { return isCancelled(); },
            [this](const ContentCheckProgress &progress) { showVerificationProgress(progress); });
        if (!self)
            co_return outcome;
        setBatchSpeedLabel(QString());
        setBatchETALabel(QString());
        if (checked.stopped) {
            appendLog(QStringLiteral("Verification stopped — nothing was deleted."), LogColour::Orange);
            clearCancellation();
            setProgressLabel(QStringLiteral("Stopped"));
            setPhase(AppPhase::Done);
            Q_EMIT deletionFinished();
            outcome.stopped = true;
            co_return outcome;
        }
        contentFailures = checked.failures;
    }

    AssetList verified, googleOnly;
    qint64 sizeOnly = 0;
    for (const Candidate &candidate : std::as_const(proven)) {
        QString failure;
        for (const FileToCheck &file : candidate.verdict.contentChecks) {
            if (const auto it = contentFailures.constFind(file.path); it != contentFailures.constEnd()) {
                failure = QFileInfo(file.path).fileName() + QStringLiteral(" on the drive: ") + it.value();
                break;
            }
        }
        if (!failure.isEmpty()) {
            appendLog(QStringLiteral("⚠ %1: %2 — not deleted.").arg(candidate.name, failure),
                      LogColour::Orange);
            unverified.append(candidate.asset);
        } else if (candidate.verdict.kind == Verdict::OnDrive) {
            verified.append(candidate.asset);
            sizeOnly += candidate.verdict.sizeOnly ? 1 : 0;
        } else {
            googleOnly.append(candidate.asset);
        }
    }

    QString verification = QStringLiteral("⚙ Verification: %1 on SSD, %2 Google Photos only, %3 not verified")
                               .arg(verified.size())
                               .arg(googleOnly.size())
                               .arg(unverified.size());
    if (sizeOnly >= 1)
        verification += QStringLiteral(" (%1 on SSD by size only)").arg(sizeOnly);
    appendLog(verification, LogColour::Secondary);
    outcome.notVerified = unverified.size();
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
        outcome.stoppedForGoogleOnly = true;
        co_return outcome;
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
        co_return outcome;
    }

    appendLog(QStringLiteral("Deleting %1 items from iCloud…").arg(n), LogColour::Secondary);
    setPhase(AppPhase::Running);
    qsizetype deleted = 0;
    for (qsizetype offset = 0; offset < n; offset += deletionBatchSize) {
        const AssetList batch = toDelete.mid(offset, std::min(deletionBatchSize, n - offset));
        const Status batchDeleted = co_await library().deleteAssets(batch);
        if (!self)
            co_return outcome;
        if (batchDeleted.ok()) {
            deleted += batch.size();
            setProgress(double(deleted) / double(n));
            setProgressLabel(QStringLiteral("Deleted %1 of %2…").arg(deleted).arg(n));
            // Counted as each batch commits, so a run that is killed still shows what went.
            addToNewestHistoryEntry(batch.size());
        } else {
            ++outcome.failedBatches;
            appendLog(QStringLiteral("Error deleting batch: ") + batchDeleted.error.message, LogColour::Red);
        }
    }
    outcome.deleted = deleted;

    appendLog(QStringLiteral("✓ Deleted %1 items. iCloud storage will update shortly.").arg(deleted),
              LogColour::Green);
    Preferences().remove(QStringLiteral("ov.exportedDestinationPath"));
    exportedDestinationURL.clear();
    setProgressLabel(QStringLiteral("Done — iCloud storage freed"));
    setProgress(1.0);
    setPhase(AppPhase::Done);
    setExportVerified(false);
    Q_EMIT deletionFinished();
    co_return outcome;
}

// Added, not replaced: a headless delete may run again after the same export (say, after
// a failed batch), and its first count must not be lost. Without history nothing is written.
void OrvaneViewModel::addToNewestHistoryEntry(qint64 deleted) {
    if (m_historyRuns.isEmpty())
        return;
    HistoryList runs = m_historyRuns;
    runs.first().deleted += deleted;
    setHistoryRuns(runs);
    saveHistory();
}
