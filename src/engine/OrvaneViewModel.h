#pragma once

#include "engine/ArchiveCheck.h"
#include "engine/ArchiveRun.h"
#include "engine/ContentCheck.h"
#include "engine/EngineTypes.h"
#include "engine/Outcomes.h"
#include "export/BatchResult.h"
#include "export/ExportHost.h"
#include "export/ExportRun.h"
#include "export/ExportRunFields.h"
#include "google/GoogleHost.h"
#include "google/UploadOutcome.h"
#include "platform/ObservedProperty.h"
#include "platform/PhotoLibrary.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class FolderPicker;
class PhotosLibraryReader;
class SSDExportDB;
class GooglePhotosUploadDB;
class GoogleOAuthManager;

// What the engine talks to. Missing databases fall back to the process-wide ones;
// tests hand in private instances. Without a library the engine opens one itself
// (openConfiguredPhotosLibrary, usePhotosLibrary).
struct EngineServices {
    PhotoLibrary *library = nullptr;
    FolderPicker *folderPicker = nullptr;
    SSDExportDB *ssdExportDB = nullptr;
    GooglePhotosUploadDB *googleUploadDB = nullptr;
    GoogleOAuthManager *googleOAuth = nullptr;
};

using StringSet = QSet<QString>;
using AlbumList = QList<AlbumInfo>;
using LogLines = QList<LogLine>;
using HistoryList = QList<ArchiveRun>;
using AssetList = QList<PhotoAsset>;
using SizeMap = QHash<QString, qint64>;

// The one engine object: all engine state, the archive rules and the activity log.
// Everything here lives on the main thread. The export and Google Photos subsystems
// reach it through the host interfaces it implements, never through this class; the
// plain fields of an export run sit in ExportRunFields.
class OrvaneViewModel : public QObject, public ExportHost, public GoogleHost, public ExportRunFields {
    Q_OBJECT

    // Workflow and results
    OV_OBSERVED(AppPhase, phase, setPhase) = AppPhase::Idle;
    OV_OBSERVED(LibraryStats, stats, setStats);
    OV_OBSERVED(bool, settingsChangedAfterScan, setSettingsChangedAfterScan) = false;
    // Items were deleted after the last scan: its figures count some that are gone.
    OV_OBSERVED(bool, statsPredateDeletion, setStatsPredateDeletion) = false;
    OV_OBSERVED(double, scanProgress, setScanProgress) = 0;
    OV_OBSERVED(qint64, scanTotal, setScanTotal) = 0;
    // Eligible assets of the last scan, as the window counts files against them.
    OV_OBSERVED(qint64, eligibleCount, setEligibleCount) = 0;
    OV_OBSERVED(QString, selectedTab, setSelectedTab) = QStringLiteral("overview");
    OV_OBSERVED(bool, showOnboarding, setShowOnboarding) = false;
    OV_OBSERVED(EngineStatus, engineStatus, setEngineStatus);
    // Said when the export engine's installer was run unchecked (no checksum set); empty otherwise.
    OV_OBSERVED(QString, engineInstallerNote, setEngineInstallerNote);

    // Photos library: the folder in use, or the one refused with the reason why (the
    // reason is empty exactly while a library is open).
    OV_OBSERVED(QString, photosLibraryPath, setPhotosLibraryPath);
    OV_OBSERVED(QString, libraryProblem, setLibraryProblem);

    // Archive rules
    OV_OBSERVED(double, sliderValue, setSliderValue) = 3.0;
    OV_OBSERVED(bool, skipFavourites, setSkipFavourites) = true;
    OV_OBSERVED(bool, protectAllAlbums, setProtectAllAlbums) = true;
    OV_OBSERVED(StringSet, albumsToSkip, setAlbumsToSkip);
    OV_OBSERVED(AlbumList, availableAlbums, setAvailableAlbums);
    OV_OBSERVED(bool, showAlbumPicker, setShowAlbumPicker) = false;
    OV_OBSERVED(bool, videosOnly, setVideosOnly) = false;
    OV_OBSERVED(bool, photosOnly, setPhotosOnly) = false;
    OV_OBSERVED(bool, localOnly, setLocalOnly) = false;

    // Destination
    OV_OBSERVED(ExportDestination, exportDestination, setExportDestination) = ExportDestination::LocalFolder;
    OV_OBSERVED(QUrl, destinationURL, setDestinationURL);
    // The folder the last export went to; deletion verifies against it.
    OV_OBSERVED(QUrl, exportedDestinationURL, setExportedDestinationURL);
    OV_OBSERVED(double, availableSpaceGB, setAvailableSpaceGB) = 0;

    // Export, download and upload progress
    OV_OBSERVED(double, progress, setProgress) = 0;
    OV_OBSERVED(QString, progressLabel, setProgressLabel);
    OV_OBSERVED(qint64, exportedCount, setExportedCount) = 0;
    OV_OBSERVED(qint64, skippedCount, setSkippedCount) = 0;
    OV_OBSERVED(qint64, errorCount, setErrorCount) = 0;
    OV_OBSERVED(bool, exportVerified, setExportVerified) = false;
    OV_OBSERVED(bool, downloadPhase, setDownloadPhase) = false;
    OV_OBSERVED(QString, downloadLabel, setDownloadLabel);
    OV_OBSERVED(QString, chunkLabel, setChunkLabel);
    OV_OBSERVED(double, chunkProgress, setChunkProgress) = 0;
    OV_OBSERVED(qint64, downloadedFromCloud, setDownloadedFromCloud) = 0;
    OV_OBSERVED(qint64, downloadFailures, setDownloadFailures) = 0;
    OV_OBSERVED(bool, batchPhase, setBatchPhase) = false;
    OV_OBSERVED(QString, batchLabel, setBatchLabel);
    OV_OBSERVED(QString, batchLastFile, setBatchLastFile);
    OV_OBSERVED(QString, batchSpeedLabel, setBatchSpeedLabel);
    OV_OBSERVED(QString, batchETALabel, setBatchETALabel);
    OV_OBSERVED(qint64, batchFileCount, setBatchFileCount) = 0;
    OV_OBSERVED(QDateTime, batchStartTime, setBatchStartTime); // invalid = none
    OV_OBSERVED(QString, currentDownloadFile, setCurrentDownloadFile);
    OV_OBSERVED(QString, currentExportFile, setCurrentExportFile);
    OV_OBSERVED(QString, downloadStatus, setDownloadStatus);
    OV_OBSERVED(QString, exportStatus, setExportStatus);
    OV_OBSERVED(bool, uploadPhase, setUploadPhase) = false;
    OV_OBSERVED(qint64, uploadedCount, setUploadedCount) = 0;
    OV_OBSERVED(qint64, uploadTotalCount, setUploadTotalCount) = 0;
    OV_OBSERVED(qint64, googleSkippedCount, setGoogleSkippedCount) = 0;
    OV_OBSERVED(QString, uploadCurrentFile, setUploadCurrentFile);
    OV_OBSERVED(QString, uploadSpeedLabel, setUploadSpeedLabel);
    OV_OBSERVED(QString, uploadETALabel, setUploadETALabel);

    // Deletion
    OV_OBSERVED(bool, showDeleteConfirm, setShowDeleteConfirm) = false;
    OV_OBSERVED(bool, showGooglePhotosDeleteWarning, setShowGooglePhotosDeleteWarning) = false;
    OV_OBSERVED(qint64, googleOnlyCount, setGoogleOnlyCount) = 0;
    OV_OBSERVED(qint64, hasSSDCount, setHasSSDCount) = 0;

    // How far an archive check's reading back has come: files and bytes done and in all.
    OV_OBSERVED(ContentCheckProgress, checkProgress, setCheckProgress);

    // History and log
    OV_OBSERVED(HistoryList, historyRuns, setHistoryRuns);
    OV_OBSERVED(LogLines, logLines, setLogLines);

    // Cancellation, as the interface sees it
    OV_OBSERVED(bool, isCancelledUI, setIsCancelledUI) = false;

    // Derived values, each signalled when its result changes
    Q_PROPERTY(QString ageLabel READ ageLabel NOTIFY ageLabelChanged)
    Q_PROPERTY(QDateTime cutoffDate READ cutoffDate NOTIFY cutoffDateChanged)
    Q_PROPERTY(QString destinationLabel READ destinationLabel NOTIFY destinationLabelChanged)
    Q_PROPERTY(bool canExport READ canExport NOTIFY canExportChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY canDeleteChanged)

public:
    explicit OrvaneViewModel(EngineServices services, QObject *parent = nullptr);
    ~OrvaneViewModel() override;

    // Constants
    static constexpr double reservedGB = ::reservedGB;
    static constexpr double internalReserveGB = ::internalReserveGB;
    static constexpr quint64 downloadTimeoutSeconds = 120;
    const QList<double> &ageSteps() const { return m_ageSteps; }

    // Derived values
    double ageYears() const;
    QString ageLabel() const;
    QDateTime cutoffDate() const;
    QString destinationLabel() const;
    bool canExport() const;
    bool canDelete() const;

    // Pins the cutoff to an instant instead of the age slider (headless runs); the age
    // label then reads "before YYYY-MM-DD".
    void setCutoffOverride(std::optional<QDateTime> cutoff);

    // Small operations
    ScanSettings currentScanSettings() const;
    // The rules the last scan applied, which its lists follow; none before a scan.
    std::optional<ScanSettings> scannedSettings() const;
    // Whether the rules now set differ from those the last scan applied, after a scan began;
    // called by the engine on every rule change.
    void markSettingsChanged();
    void appendLog(const QString &text, LogColour colour) override;
    void appendLogWithDetail(const QString &text, LogColour colour, const QString &detail) override;
    void cancel();
    bool isCancelled() const override;
    // Forgets a stop request, in the flag and in the interface.
    void clearCancellation();

    // Photos library. Each switch forgets the last scan's results and albums and goes
    // back to idle; none happens while a scan, export or deletion runs.
    void openConfiguredPhotosLibrary();
    // The folder panel ("Choose Library"), then usePhotosLibrary with the folder picked.
    void choosePhotosLibrary();
    // Opens the .photoslibrary folder at `path` and remembers it for the next start;
    // anything else is refused, and no library is open after.
    Status usePhotosLibrary(const QString &path);
    bool hasPhotosLibrary() const { return m_library != nullptr; }

    // Scan
    void startScan();
    struct ScanResult {
        LibraryStats stats;
        AssetList eligible, local, cloud;
        SizeMap sizes;
    };
    QCoro::Task<ScanResult> scanLibrary(ScanSettings settings);
    QCoro::Task<> loadAlbums();
    // The answer to the last scan's access request.
    const Authorization &authorization() const { return m_authorization; }

    // Destination
    void chooseDestination();
    // Makes `folder` the destination as the folder panel would, and remembers it.
    void setDestinationFolder(const QString &folder);

    // Export engine installation (export/EngineInstaller)
    QCoro::Task<> installEngineIfNeeded();

    // Export run (export/ExportRun, closed here with the upload and the history entry)
    // The window lets the returned task run on its own; a headless command awaits it.
    QCoro::Task<ExportOutcome> startExport();
    QCoro::Task<ExportOutcome> runExport(QUrl dest, ScanSettings settings, bool isGoogle);

    // One run of the export tool over a batch of assets (export/OsxphotosBatch).
    using BatchResult = ::BatchResult;
    QCoro::Task<BatchResult> runOsxphotos(QUrl dest, QStringList uuids, ScanSettings settings,
                                          QString batchDescription, double progressOffset,
                                          double progressScale, qint64 totalForProgress, bool isGooglePhotos);

    // Google Photos run (google/GoogleExportFolder, google/GoogleHandOff): the temporary
    // folder that takes the destination's place, and the upload of that folder once the
    // export is done.
    void createGoogleExportFolder();
    QCoro::Task<UploadOutcome> googleHandOff();
    // Removes the temporary folder with its copies; the engine has no destination after.
    void discardGoogleExportFolder() override;

    // Deletion
    void requestDelete();
    // The window lets the returned task run on its own; a headless command awaits it.
    QCoro::Task<DeletionOutcome> startDeletion(bool fromGoogleWarning);
    QCoro::Task<DeletionOutcome> runDeletion(bool includeGoogleOnly, ScanSettings settings);

    // Archive check (engine/ArchiveCheck): reads every copy the records name inside
    // `folder` back against its digest and names each file missing, changed or unreadable,
    // and every file there no record names; with `repair`, moves the damaged copies aside,
    // exports exactly their assets again and proves them. While it runs `phase` is Running
    // and progress, progressLabel, batchSpeedLabel and batchETALabel tell how far it is; the
    // result is returned and signalled with archiveCheckFinished.
    QCoro::Task<ArchiveCheckResult> checkArchive(QString folder, bool repair);

    // History
    void loadHistory();
    void saveHistory();
    void clearHistory();

    // Plain fields (those of an export run are in ExportRunFields)
    // The folder whose security-scoped access ends with the engine object. This platform
    // grants folder access without a scope, so nothing is released; the field follows the
    // destination all the same, so that such a release has its folder.
    QUrl destinationURLForDeinit;

    // Only while hasPhotosLibrary().
    PhotoLibrary &library() const override {
        Q_ASSERT(m_library);
        return *m_library;
    }
    SSDExportDB &ssdExportDB() const override;
    GooglePhotosUploadDB &googleUploadDB() const;
    GoogleOAuthManager &googleOAuth() const;

    // What the subsystems' runs need of the engine object besides its fields.
    void onStopRequested(QObject *receiver, std::function<void()> callback) override;
    QObject *runOwner() override { return this; }
    ExportRunFields &runFields() override { return *this; }

Q_SIGNALS:
    // One line appended to the log, so a view can add it without re-reading the list.
    void logLineAppended(const LogLine &line);
    void scanFinished();
    void deletionFinished();
    void archiveCheckFinished(const ArchiveCheckResult &result);
    void exportFinished();

    // The derived values' results changed. The cutoff moves with the age or its override;
    // the passing of time alone is not signalled.
    void ageLabelChanged();
    void cutoffDateChanged();
    void destinationLabelChanged();
    void canExportChanged();
    void canDeleteChanged();

private:
    // The last results of the derived values, to signal only real changes.
    struct DerivedValues {
        QString ageLabel;
        qint64 cutoffDaysBack = 0;
        std::optional<QDateTime> cutoffOverride;
        QString destinationLabel;
        bool canExport = false;
        bool canDelete = false;
    };
    DerivedValues derivedValues() const;
    void watchDerivedValueInputs();
    void watchRules();
    bool rulesDifferFromScan() const;
    void refreshDerivedValues();

    // Photos library (engine/LibraryChoice.cpp)
    Status refuseLibraryChangeWhileBusy() const;
    void openPhotosLibrary(const QString &bundle);
    void closePhotosLibrary(const QString &path, const QString &problem);
    void forgetLibraryResults();
    // Logs why there is no library to work on; false when there is one.
    bool reportMissingLibrary();
    // Logs that the rules on screen are not those of the last scan's lists; false when they are.
    bool reportRulesChangedSinceScan();

    void clearScanResults();
    QCoro::Task<> runScan(ScanSettings settings);
    void restoreDestination();
    // Every field an export run shows, back to its start value.
    void resetRunFields();
    void finishExport(bool isGoogle, bool stopped, const ScanSettings &applied);
    class DeletionVerifier makeDeletionVerifier() const;
    qint64 verifiedSize(const PhotoAsset &asset) const;
    // Deletion's steps (engine/Deletion.cpp).
    struct DeletionLists sortByRecords(const class DeletionVerifier &verifier, bool localOnly);
    void nameChangedCopies(const struct DeletionLists &lists, const QHash<QString, QString> &changed);
    void logVerification(const struct DeletionLists &lists);
    QCoro::Task<> deleteInBatches(AssetList toDelete, QSet<QString> provenByGoogle, DeletionOutcome &outcome);
    DeletionOutcome finishWithoutDeleting(const DeletionOutcome &outcome, const QString &label);
    void showVerificationProgress(const struct ContentCheckProgress &progress);
    // The history's deletion counts (engine/History.cpp): a batch is noted before it goes
    // and counted once it went, so a kill between the two is counted at the next start.
    void notePendingDeletions(const AssetList &batch, const QSet<QString> &provenByGoogle);
    void countPendingDeletions(const QSet<QString> &gone);
    QCoro::Task<> recountInterruptedDeletions();
    bool keepUnreadableHistory(class Preferences &prefs);
    // A red line for each export database whose file could not be read when it loaded.
    void reportUnreadableRecords();

    EngineServices m_services;
    std::unique_ptr<PhotosLibraryReader> m_ownedLibrary;
    PhotoLibrary *m_library = nullptr;
    QList<double> m_ageSteps;
    mutable QMutex m_cancelLock;
    bool m_isCancelled = false;
    Authorization m_authorization;
    std::optional<QDateTime> m_cutoffOverride;
    // The rules of the last scan, with the age as the slider chose it: the cutoff instant
    // alone moves with the clock.
    struct ScannedRules {
        ScanSettings settings;
        double sliderValue = 0;
        std::optional<QDateTime> cutoffOverride;
    };
    std::optional<ScannedRules> m_scannedRules;
    bool m_storedHistoryUnreadable = false;
    DerivedValues m_derived;
};
