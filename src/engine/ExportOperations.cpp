// The engine's export operations: each hands its work to the export or Google Photos
// subsystem, which reaches back only through the host interfaces.
#include "engine/OrvaneViewModel.h"

#include "export/ArchiveIdentity.h"
#include "export/EngineInstaller.h"
#include "export/ExportRun.h"
#include "export/OsxphotosBatch.h"
#include "google/GoogleExportFolder.h"
#include "google/GoogleHandOff.h"
#include "google/GoogleOAuthManager.h"
#include "platform/PathNesting.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

namespace {

// Yields an empty ExportOutcome. startExport returns it on each refusal, so callers always get a
// task to await whether or not a run began.
QCoro::Task<ExportOutcome> notStarted() {
    co_return ExportOutcome{};
}

// A folder inside another archive, or one holding another archive, would mix two archives'
// copies under one id: the line that refuses it, or none.
QString archiveMixRefusal(const QString &destination) {
    // An empty result means no other archive encloses the destination or lies inside it, so there
    // is nothing to refuse.
    const QString other = ArchiveIdentity::foreignArchiveAround(destination);
    if (other.isEmpty())
        return {};
    // The destination's cleaned absolute path is tested against the other archive's path plus '/'.
    // For example, /Volumes/A/Photos/sub against /Volumes/A/Photos gives "inside". A false result
    // means the destination holds the other archive. The added '/' keeps /Volumes/A/Photos2 from
    // matching /Volumes/A/Photos.
    const bool inside = QDir::cleanPath(QFileInfo(destination).absoluteFilePath()).startsWith(other + '/');
    return (inside ? QStringLiteral(
                         "✗ The destination %1 lies inside the archive %2 — choose that archive's own "
                         "folder or one outside it.")
                   : QStringLiteral("✗ The destination %1 holds the archive %2 — choose that archive's own "
                                    "folder or one outside it."))
        .arg(destination, other);
}

} // namespace

// The installer reports through the view model and lives only for this await. Readiness is judged
// afterwards from m_engineStatus, not from a return value.
QCoro::Task<> OrvaneViewModel::installEngineIfNeeded() {
    EngineInstaller installer(*this);
    co_await installer.installIfNeeded();
}

// The checks run in a fixed order: library present, rules unchanged since the scan, a destination,
// not inside the library, and no archive mixing. Every refusal returns notStarted(). The function
// is not a coroutine; it hands back either that ready task or the task from runExport.
QCoro::Task<ExportOutcome> OrvaneViewModel::startExport() {
    if (reportMissingLibrary() || reportRulesChangedSinceScan())
        return notStarted();
    // A Google Photos run gets a fresh export folder as its destination. This happens before the
    // empty check, which would otherwise refuse it.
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
    // The archive-mixing check and the marker apply only to local folders. Google runs export into
    // their own temporary folder.
    if (m_exportDestination == ExportDestination::LocalFolder) {
        const QString destination = m_destinationURL.toLocalFile();
        if (const QString refusal = archiveMixRefusal(destination); !refusal.isEmpty()) {
            appendLog(refusal, LogColour::Red);
            setProgressLabel(QStringLiteral("Export refused — another archive in the way"));
            Q_EMIT exportFinished();
            return notStarted();
        }
        // The archive is known by its marker from its first export on.
        if (QFileInfo(destination).isDir()) {
            // The marker is written only to a folder that already exists. Failing to write it is a
            // warning and the export still goes ahead.
            if (const Result<QString> id = ArchiveIdentity::ensure(destination); !id)
                appendLog(
                    QStringLiteral("⚠ The archive could not be marked (%1): it is known by its path only.")
                        .arg(id.error().message),
                    LogColour::Orange);
        }
    }
    // The destination is recorded and persisted before the run begins, so it is remembered even if
    // the run ends early.
    setExportedDestinationURL(m_destinationURL);
    Preferences().setValue(PreferenceKeys::exportedDestinationPath, m_destinationURL.toLocalFile());

    setPhase(AppPhase::Running);
    resetRunFields();
    // Dereferencing is valid here because reportRulesChangedSinceScan returned false, which only
    // happens when m_scannedRules is set. The run therefore always uses the scanned rules, not the
    // current switches.
    return runExport(m_destinationURL, *scannedSettings(),
                     m_exportDestination == ExportDestination::GooglePhotos);
}

// Clears every per-run counter, label and flag, grouped by the setters' argument type. It also
// clears cancellation so that a stop from the previous run does not end this one at once.
void OrvaneViewModel::resetRunFields() {
    for (auto setter : {&OrvaneViewModel::setExportedCount, &OrvaneViewModel::setSkippedCount,
                        &OrvaneViewModel::setErrorCount, &OrvaneViewModel::setDownloadedFromCloud,
                        &OrvaneViewModel::setDownloadFailures, &OrvaneViewModel::setBatchFileCount,
                        &OrvaneViewModel::setUploadedCount, &OrvaneViewModel::setUploadTotalCount,
                        &OrvaneViewModel::setGoogleSkippedCount})
        (this->*setter)(0);
    for (auto setter : {&OrvaneViewModel::setProgress, &OrvaneViewModel::setChunkProgress,
                        &OrvaneViewModel::setAvailableSpaceGB})
        (this->*setter)(0);
    for (auto setter : {&OrvaneViewModel::setDownloadPhase, &OrvaneViewModel::setBatchPhase,
                        &OrvaneViewModel::setUploadPhase, &OrvaneViewModel::setExportVerified})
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
    clearCancellation();
    actualExportedBytes = 0;
    erroredFilenames.clear();
    exportedFileAssets.clear();
}

QCoro::Task<ExportOutcome> OrvaneViewModel::runExport(QUrl dest, ScanSettings settings, bool isGoogle) {
    // Each await may outlive the view model. Every resumption checks the guarded pointer before
    // touching members.
    QPointer<OrvaneViewModel> self(this);
    co_await installEngineIfNeeded();
    if (!self)
        co_return ExportOutcome{};
    // The installer has said why when the tool is missing, broken or its installation stopped.
    if (m_engineStatus.kind != EngineStatus::Ready) {
        setPhase(AppPhase::Done);
        Q_EMIT exportFinished();
        co_return ExportOutcome{};
    }
    // Records files that could not be read are reported once per run, before any copying, so the
    // user sees the cost first.
    reportUnreadableRecords();

    const ExportRun::Request request{
        .destination = dest.toLocalFile(),
        .localOnly = settings.localOnly,
        .forGooglePhotos = isGoogle,
    };
    ExportRun run(*this);
    const ExportRun::Result result = co_await run.run(request);
    ExportOutcome outcome = result.outcome;
    if (!self)
        co_return outcome;
    if (!result.summarised) {
        // Ended early: what it archived still counts, and later deletions count on it.
        if (m_exportedCount + m_skippedCount >= 1) {
            // A run ended early that exported or skipped at least one item is still recorded as a
            // stopped history entry. Later deletions are counted against that entry.
            finishExport(isGoogle, true, settings);
        } else {
            setPhase(AppPhase::Done);
            Q_EMIT exportFinished();
        }
        co_return outcome;
    }

    // A Google Photos run uploads what it exported; a stopped one only discards it.
    if (isGoogle && !result.stopped) {
        // The upload happens only after a full, unstopped export. Its failures are added to the
        // window's error count.
        const UploadOutcome uploads = co_await googleHandOff();
        if (!self)
            co_return outcome;
        // An asset that did not reach Google Photos is a failure of this run: among its
        // errors in the window and the history, and apart from the export's in the outcome.
        // Counted by asset, as the run's other counts are.
        outcome.uploadFailures = uploads.failedAssets.size();
        setErrorCount(m_errorCount + outcome.uploadFailures);
    } else if (isGoogle) {
        // For a stopped Google run, the folder is removed and the destination cleared.
        // finishExport then records the destination as "Google Photos" instead of a folder name.
        discardGoogleExportFolder();
    }

    finishExport(isGoogle, result.stopped, settings);
    outcome.finished = !result.stopped;
    outcome.stopped = result.stopped;
    outcome.exported = m_exportedCount;
    outcome.skipped = m_skippedCount;
    // Upload failures are kept apart from export errors. For example, 2 export errors and 3 failed
    // uploads give m_errorCount 5, outcome.errors 2 and uploadFailures 3.
    outcome.errors = m_errorCount - outcome.uploadFailures;
    co_return outcome;
}

QCoro::Task<BatchResult> OrvaneViewModel::runOsxphotos(QUrl dest, QStringList uuids,
                                                       ScanSettings /*settings*/, QString batchDescription,
                                                       double progressOffset, double progressScale,
                                                       qint64 totalForProgress, bool isGooglePhotos) {
    // The caller's progress offset, scale and total are passed through. This lets each batch map
    // its own progress onto a slice of the whole run's bar.
    const BatchRequest request{
        .destination = dest.toLocalFile(),
        .identifiers = uuids,
        .description = batchDescription,
        .progressOffset = progressOffset,
        .progressScale = progressScale,
        .totalForProgress = totalForProgress,
        .forGooglePhotos = isGooglePhotos,
    };
    OsxphotosBatch batch(*this);
    co_return co_await batch.run(request);
}

// The export counts as verified when at least one item was exported or was already present.
void OrvaneViewModel::finishExport(bool isGoogle, bool stopped, const ScanSettings &applied) {
    setExportVerified(m_exportedCount + m_skippedCount > 0);
    clearCancellation();
    setPhase(AppPhase::Done);
    exportProcess = nullptr;

    // Each call adds one history entry with a new id. notePendingDeletions later ties deleted
    // assets to entries by that id.
    ArchiveRun run;
    run.id = QUuid::createUuid();
    run.date = QDateTime::currentDateTimeUtc();
    run.exported = m_exportedCount;
    run.alreadyOnSSD = m_skippedCount;
    run.deleted = 0;
    run.errors = m_errorCount;
    if (!m_destinationURL.isEmpty()) {
        run.destination = QFileInfo(m_destinationURL.toLocalFile()).fileName();
        run.destinationPath = QDir::cleanPath(m_destinationURL.toLocalFile());
    } else
        run.destination = isGoogle ? QStringLiteral("Google Photos") : QStringLiteral("Unknown");
    // Measured bytes win over the scan's estimate. If nothing was measured (0 bytes), the scan's
    // estimatedGB is used.
    run.estimatedGB =
        actualExportedBytes >= 1 ? double(actualExportedBytes) / bytesPerGB : m_stats.estimatedGB;
    // The rules the run applied, whatever the switches show by now.
    run.videosOnly = applied.videosOnly;
    run.photosOnly = applied.photosOnly;
    run.localOnly = applied.localOnly;
    run.ageLabel = applied.ageLabel;
    run.skipFavourites = applied.skipFavourites;
    run.protectAllAlbums = applied.protectAllAlbums;
    run.exportDestination = isGoogle ? ExportDestination::GooglePhotos : ExportDestination::LocalFolder;
    run.stopped = stopped;

    // The list is copied, prepended so the newest entry comes first, and set back. exportFinished
    // is emitted only after the history is saved.
    HistoryList runs = m_historyRuns;
    runs.prepend(run);
    setHistoryRuns(runs);
    saveHistory();
    Q_EMIT exportFinished();
}

GoogleOAuthManager &OrvaneViewModel::googleOAuth() const {
    // An injected manager is used when present, otherwise the shared one.
    return m_services.googleOAuth ? *m_services.googleOAuth : GoogleOAuthManager::shared();
}

void OrvaneViewModel::createGoogleExportFolder() {
    // The folder-creating function is the global one, not this method. destinationURLForDeinit is
    // kept in step with the destination.
    setDestinationURL(QUrl::fromLocalFile(::createGoogleExportFolder()));
    destinationURLForDeinit = m_destinationURL;
}

void OrvaneViewModel::discardGoogleExportFolder() {
    // Removes the folder on disk and clears both stored URLs, so no later step sees a stale Google
    // folder.
    removeGoogleExportFolder(m_destinationURL.toLocalFile());
    setDestinationURL(QUrl());
    destinationURLForDeinit = QUrl();
}

QCoro::Task<UploadOutcome> OrvaneViewModel::googleHandOff() {
    const GoogleHandOff::Export exported{
        .folder = m_destinationURL.toLocalFile(),
        .fileAssets = exportedFileAssets,
        .eligibleAssets = eligibleAssets,
    };
    // The hand-off gets the export folder, the exported and eligible asset lists, and the library,
    // upload database and OAuth manager. Its result lists the assets that failed to upload.
    GoogleHandOff handOff(*this, {.library = library(), .uploads = googleUploadDB(), .oauth = googleOAuth()});
    co_return co_await handOff.run(exported);
}
