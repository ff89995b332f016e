// Verified deletion: only assets whose copy a record proves leave the library.
#include "engine/ContentCheck.h"
#include "engine/DeletionLists.h"
#include "engine/DeletionVerifier.h"
#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "platform/AssetResources.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

#include <QFileInfo>

namespace {

// Duplicate identifiers collapse, so the set can be smaller than the list.
QSet<QString> identifiersOf(const AssetList &assets) {
    QSet<QString> identifiers;
    for (const PhotoAsset &asset : assets)
        identifiers.insert(asset.localIdentifier);
    return identifiers;
}

// Each library call deletes at most this many assets: 1200 assets go as 500, 500 and 200.
constexpr qsizetype deletionBatchSize = 500;

// An already finished task with a default outcome, so startDeletion's early return has the same
// type as a real run.
QCoro::Task<DeletionOutcome> notStarted() {
    co_return DeletionOutcome{};
}

// The candidates the last scan left: only local originals in local-only mode.
const AssetList &candidates(const OrvaneViewModel &engine, bool localOnly) {
    // Returns a reference into the engine, valid only while the engine and its scan lists are
    // unchanged.
    return localOnly ? engine.eligibleLocalAssets : engine.eligibleAssets;
}

} // namespace

// The folder the last export went to; a Google run's temporary folder is gone by design.
DeletionVerifier OrvaneViewModel::makeDeletionVerifier() const {
    // The first history entry decides: when it went to Google Photos no local archive folder is
    // set.
    const bool lastRunWentToGoogle = !m_historyRuns.isEmpty() && m_historyRuns.first().exportDestination ==
                                                                     ExportDestination::GooglePhotos;
    // The folder the export actually went to wins over the folder currently chosen.
    const QUrl archive = m_exportedDestinationURL.isEmpty() ? m_destinationURL : m_exportedDestinationURL;
    DeletionScope scope;
    scope.archiveFolder = lastRunWentToGoogle ? QString() : archive.toLocalFile();
    // Every history entry that kept its folder adds that folder to the scope's known archives.
    for (const ArchiveRun &run : m_historyRuns) {
        if (!run.destinationPath.isEmpty())
            scope.knownArchives.append(run.destinationPath);
    }
    scope.libraryPath = library().bundlePath();
    scope.libraryIdentity = library().libraryIdentity();
    scope.check = deletionCheckSetting();
    return DeletionVerifier(ssdExportDB(), googleUploadDB(), std::move(scope));
}

void OrvaneViewModel::requestDelete() {
    // Asks nothing unless the export was verified and the library and scan rules are still as
    // scanned.
    if (!m_exportVerified || reportMissingLibrary() || reportRulesChangedSinceScan())
        return;
    const AssetList &list = candidates(*this, m_localOnly);
    qint64 hasSSD = 0;
    qint64 googleOnly = 0;
    if (!list.isEmpty()) {
        const DeletionVerifier verifier = makeDeletionVerifier();
        for (const PhotoAsset &asset : list) {
            // Records and sizes only: no bytes are read here, so runDeletion can still prove fewer
            // than these counts.
            const Verdict verdict = verifier.verify(asset, verifiedSize(asset), library().resources(asset));
            hasSSD += verdict.kind == Verdict::OnDrive ? 1 : 0;
            googleOnly += verdict.kind == Verdict::OnGoogle ? 1 : 0;
        }
    }
    // Both questions count the items the records prove, the ones a deletion would take.
    setGoogleOnlyCount(googleOnly);
    setHasSSDCount(hasSSD);
    // Any Google-only item routes to the Google warning instead of the plain confirmation.
    if (googleOnly >= 1) {
        setShowGooglePhotosDeleteWarning(true);
    } else {
        setShowDeleteConfirm(true);
    }
}

QCoro::Task<DeletionOutcome> OrvaneViewModel::startDeletion(bool fromGoogleWarning) {
    if (reportMissingLibrary() || reportRulesChangedSinceScan())
        return notStarted();
    if (fromGoogleWarning)
        setShowGooglePhotosDeleteWarning(false);
    else
        setShowDeleteConfirm(false);
    setPhase(AppPhase::Running);
    setProgress(0);
    clearCancellation();
    // Confirming the Google warning is what lets Google-only assets be deleted too.
    return runDeletion(fromGoogleWarning, *scannedSettings());
}

// Reading an archive back takes time: the same fields as an export's batch tell how far it is.
void OrvaneViewModel::showVerificationProgress(const ContentCheckProgress &progress) {
    showContentCheckProgress(*this, QStringLiteral("Verifying"), progress);
}

qint64 OrvaneViewModel::verifiedSize(const PhotoAsset &asset) const {
    // The cached size wins; otherwise the main resource's recorded size, and 0 when neither is
    // known.
    if (auto it = assetFileSizes.constFind(asset.localIdentifier); it != assetFileSizes.constEnd())
        return it.value();
    const QList<AssetResource> resources = library().resources(asset);
    const AssetResource *main = mainResource(asset, resources);
    return main ? main->fileSize.value_or(0) : 0;
}

QCoro::Task<DeletionOutcome> OrvaneViewModel::runDeletion(bool includeGoogleOnly, ScanSettings settings) {
    // Every await below can outlive the engine; after each one the guard is checked before
    // touching members.
    QPointer<OrvaneViewModel> self(this);
    DeletionOutcome outcome;
    appendLog(QStringLiteral("Verifying files before deletion…"), LogColour::Secondary);
    reportUnreadableRecords();

    const DeletionVerifier verifier = makeDeletionVerifier();
    // Nothing inside the library counts as proof, so the whole deletion is refused before any
    // check runs.
    if (verifier.archiveInsideLibrary()) {
        appendLog(QStringLiteral("✗ The archive folder %1 lies inside the Photos library — nothing on it can "
                                 "prove a copy. Nothing was deleted.")
                      .arg(verifier.archiveFolder()),
                  LogColour::Red);
        outcome.refused = true;
        co_return finishWithoutDeleting(outcome, QStringLiteral("No verified files to delete"));
    }
    // An unavailable folder only warns: assets proven by Google Photos can still be deleted.
    if (!verifier.archiveFolderAvailable()) {
        appendLog(QStringLiteral("⚠ The archive folder %1 is not available — no file on it can be verified.")
                      .arg(verifier.archiveFolder()),
                  LogColour::Orange);
    }

    // What the records and the files' sizes say, then what the bytes on the drive say.
    DeletionLists lists = sortByRecords(verifier, settings.localOnly);
    const QList<FileToCheck> files = lists.contentChecks();
    QHash<QString, QString> changed;
    // With no files to read back, the content check is skipped and nothing counts as changed.
    if (!files.isEmpty()) {
        const ContentCheckResult checked = co_await checkContents(
            files, [this] { return isCancelled(); },
            [this](const ContentCheckProgress &progress) { showVerificationProgress(progress); });
        if (!self)
            co_return outcome;
        setBatchSpeedLabel(QString());
        setBatchETALabel(QString());
        // A stopped read-back deletes nothing, since the unread copies are unproven.
        if (checked.stopped) {
            appendLog(QStringLiteral("Verification stopped — nothing was deleted."), LogColour::Orange);
            clearCancellation();
            outcome.stopped = true;
            co_return finishWithoutDeleting(outcome, QStringLiteral("Stopped"));
        }
        // Failures hold both unreadable and differing copies; either keeps its asset.
        changed = checked.failures;
        nameChangedCopies(lists, changed);
    }
    lists.sortProven(changed);
    outcome.notVerified = lists.unverified.size();
    logVerification(lists);

    // Google-only assets turned up but were not agreed to: the warning is shown again with the
    // counts the bytes proved, and nothing is deleted.
    if (!lists.googleOnly.isEmpty() && !includeGoogleOnly) {
        setGoogleOnlyCount(lists.googleOnly.size());
        setHasSSDCount(lists.verified.size());
        setPhase(AppPhase::Ready);
        setShowGooglePhotosDeleteWarning(true);
        Q_EMIT deletionFinished();
        outcome.stoppedForGoogleOnly = true;
        co_return outcome;
    }
    AssetList toDelete = lists.verified;
    if (includeGoogleOnly)
        toDelete += lists.googleOnly;
    if (toDelete.isEmpty()) {
        appendLog(QStringLiteral("✗ No verified files found — deletion cancelled."), LogColour::Red);
        co_return finishWithoutDeleting(outcome, QStringLiteral("No verified files to delete"));
    }

    co_await deleteInBatches(toDelete, identifiersOf(lists.googleOnly), outcome);
    if (!self)
        co_return outcome;
    // Green only when every batch went; after a failed one the count is worth a second look.
    appendLog(QStringLiteral("✓ Deleted %1 items. iCloud storage will update shortly.").arg(outcome.deleted),
              outcome.failedBatches == 0 ? LogColour::Green
              : outcome.deleted >= 1     ? LogColour::Orange
                                         : LogColour::Red);
    // Once something was deleted the stored export folder is forgotten and the export is no longer
    // verified, so another deletion needs a fresh verified export.
    Preferences().remove(PreferenceKeys::exportedDestinationPath);
    setExportedDestinationURL(QUrl());
    setProgressLabel(QStringLiteral("Done — iCloud storage freed"));
    setProgress(1.0);
    setPhase(AppPhase::Done);
    setExportVerified(false);
    Q_EMIT deletionFinished();
    co_return outcome;
}

// Nothing was deleted: the export stays verified and its preferences and history stay.
DeletionOutcome OrvaneViewModel::finishWithoutDeleting(const DeletionOutcome &outcome, const QString &label) {
    setProgressLabel(label);
    setPhase(AppPhase::Done);
    Q_EMIT deletionFinished();
    return outcome;
}

// Each candidate by what its records and the sizes of its files on the drive prove. A
// recorded asset that is not proven is named with the reason.
DeletionLists OrvaneViewModel::sortByRecords(const DeletionVerifier &verifier, bool localOnly) {
    DeletionLists lists;
    for (const PhotoAsset &asset : candidates(*this, localOnly)) {
        const QList<AssetResource> resources = library().resources(asset);
        const AssetResource *main = mainResource(asset, resources);
        // Assets with no main resource or whose file errored in the export are skipped outright,
        // in neither list.
        if (!main || erroredFilenames.contains(main->originalFilename))
            continue;
        Verdict verdict = verifier.verify(asset, verifiedSize(asset), resources);
        const QString name =
            main->originalFilename.isEmpty() ? asset.localIdentifier : main->originalFilename;
        if (verdict.kind != Verdict::NotVerified) {
            lists.proven.append({asset, std::move(verdict), name});
            continue;
        }
        // A reason is logged only when the archive folder could be read; otherwise the asset is
        // counted as not found in any export record.
        if (!verdict.reason.isEmpty() && verifier.archiveFolderAvailable())
            appendLog(QStringLiteral("⚠ %1: %2 — not deleted.").arg(name, verdict.reason), LogColour::Orange);
        else
            ++lists.unnamed;
        lists.unverified.append(asset);
    }
    return lists;
}

// An asset with a copy whose bytes are not those recorded, or that cannot be read, stays.
void OrvaneViewModel::nameChangedCopies(const DeletionLists &lists, const QHash<QString, QString> &changed) {
    for (const DeletionLists::Candidate &candidate : lists.proven) {
        for (const FileToCheck &file : candidate.verdict.contentChecks) {
            if (const auto it = changed.constFind(file.path); it != changed.constEnd()) {
                appendLog((file.inLibrary ? QStringLiteral("⚠ %1: %2 in the library: %3 — not deleted.")
                                          : QStringLiteral("⚠ %1: %2 on the drive: %3 — not deleted."))
                              .arg(candidate.name, QFileInfo(file.path).fileName(), it.value()),
                          LogColour::Orange);
                // One warning per asset: its first changed copy is enough to keep it.
                break;
            }
        }
    }
}

void OrvaneViewModel::logVerification(const DeletionLists &lists) {
    QString verification = QStringLiteral("⚙ Verification: %1 on SSD, %2 Google Photos only, %3 not verified")
                               .arg(lists.verified.size())
                               .arg(lists.googleOnly.size())
                               .arg(lists.unverified.size());
    if (lists.sizeOnly >= 1)
        verification += QStringLiteral(" (%1 on SSD by size only)").arg(lists.sizeOnly);
    appendLog(verification, LogColour::Secondary);
    // Errored files are reported separately because sortByRecords left them out of every count.
    if (!erroredFilenames.isEmpty()) {
        appendLog(QStringLiteral("⚠ %1 errored file(s) will NOT be deleted — re-export first.")
                      .arg(erroredFilenames.size()),
                  LogColour::Orange);
    }
    // Those named above with their reason were found; the rest were not.
    if (lists.unnamed >= 1) {
        appendLog(
            QStringLiteral("⚠ %1 asset(s) not found in any export record — skipping.").arg(lists.unnamed),
            LogColour::Orange);
    }
}

QCoro::Task<> OrvaneViewModel::deleteInBatches(AssetList toDelete, QSet<QString> provenByGoogle,
                                               DeletionOutcome &outcome) {
    QPointer<OrvaneViewModel> self(this);
    const qsizetype n = toDelete.size();
    appendLog(QStringLiteral("Deleting %1 items from iCloud…").arg(n), LogColour::Secondary);
    setPhase(AppPhase::Running);
    for (qsizetype offset = 0; offset < n; offset += deletionBatchSize) {
        const AssetList batch = toDelete.mid(offset, std::min(deletionBatchSize, n - offset));
        // Each batch is noted as pending before the call; countPendingDeletions then receives its
        // identifiers on success and an empty set on failure.
        notePendingDeletions(batch, provenByGoogle);
        const Status batchDeleted = co_await library().deleteAssets(batch);
        if (!self)
            co_return;
        // Counted as each batch commits, so a run that is killed still shows what went.
        countPendingDeletions(batchDeleted.ok() ? identifiersOf(batch) : QSet<QString>());
        if (batchDeleted.ok()) {
            outcome.deleted += batch.size();
            setStatsPredateDeletion(true);
            // Progress is counted by assets deleted over all assets, so a failed batch leaves the
            // bar short of its end.
            setProgress(double(outcome.deleted) / double(n));
            setProgressLabel(QStringLiteral("Deleted %1 of %2…").arg(outcome.deleted).arg(n));
        } else {
            // A failed batch does not end the loop: later batches are still tried and the failures
            // counted.
            ++outcome.failedBatches;
            appendLog(QStringLiteral("Error deleting batch: ") + batchDeleted.error().message,
                      LogColour::Red);
        }
    }
}
