#include "engine/OrvaneViewModel.h"

#include "engine/AssetResources.h"
#include "engine/LockedLines.h"
#include "export/BatchOutputHandler.h"
#include "export/CopyProof.h"
#include "export/EngineLocations.h"
#include "export/ExportReport.h"
#include "export/ExportStateDatabaseCheck.h"
#include "export/ExportStateDatabaseName.h"
#include "export/ExportTemporaryFolder.h"
#include "export/OsxphotosCommand.h"
#include "export/OutputLineSplitter.h"
#include "export/ReportTally.h"
#include "export/SSDExportDB.h"
#include "export/ToolOutputLine.h"
#include "platform/Config.h"
#include "platform/FileNames.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto labelAnimationStep = 800ms;
// How long a stopped tool may take to exit before it is killed; the setting
// "ov.osxphotosStopGraceMs" shortens it.
constexpr std::chrono::milliseconds defaultStopGracePeriod = 10s;

std::chrono::milliseconds stopGracePeriod() {
    bool ok = false;
    const int ms = Config::value(QStringLiteral("ov.osxphotosStopGraceMs"), nullptr).toInt(&ok);
    return ok && ms >= 0 ? std::chrono::milliseconds(ms) : defaultStopGracePeriod;
}

QString temporaryFilePath(const QString &prefix, const QString &suffix) {
    return exportTemporaryDirectory() + QLatin1Char('/') + prefix +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
}

Status writeUuidList(const QString &path, const QStringList &uuids) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(uuids.join(QLatin1Char('\n')).toUtf8()) < 0 ||
        !file.commit())
        return Error(file.errorString());
    return {};
}

} // namespace

QCoro::Task<OrvaneViewModel::BatchResult>
OrvaneViewModel::runOsxphotos(QUrl dest, QStringList uuids, ScanSettings /*settings*/,
                              QString batchDescription, double progressOffset, double progressScale,
                              qint64 totalForProgress, bool isGooglePhotos) {
    // Without identifiers the tool would export the whole library.
    QStringList assetIds;
    for (const QString &identifier : uuids) {
        if (const QString uuid = assetUUID(identifier); !uuid.isEmpty())
            assetIds.append(uuid);
    }
    if (assetIds.isEmpty())
        co_return BatchResult{};
    QPointer<OrvaneViewModel> self(this);
    const QString destPath = QDir::cleanPath(dest.toLocalFile());

    // 1. The run's files.
    const QString reportPath = temporaryFilePath(QStringLiteral("ov-report-"), QStringLiteral(".json"));
    const QString engineDirectory = EngineLocations::engineDirectory();
    QDir().mkpath(engineDirectory);
    // A Google run's folder is new every time: one database serves them all.
    const QString exportStatePath =
        engineDirectory + QLatin1Char('/') +
        (isGooglePhotos ? googleExportStateDatabaseFileName() : exportStateDatabaseFileName(destPath));
    if (const std::optional<LogLine> notice = setAsideUnusableExportState(exportStatePath))
        appendLog(notice->text, notice->colour);

    // 2. The identifiers, in a file when it can be written.
    QString uuidListPath = temporaryFilePath(QStringLiteral("ov-uuids-"), QStringLiteral(".txt"));
    if (const Status written = writeUuidList(uuidListPath, assetIds); !written) {
        appendLog(QStringLiteral("⚠ Could not write UUID file: ") + written.error.message, LogColour::Orange);
        uuidListPath.clear();
    }
    // The very library that was scanned, never one found again by name.
    const QString libraryPath = library().bundlePath();
    const OsxphotosCommand command{
        destPath,        reportPath,
        exportStatePath, libraryPath.isEmpty() ? std::nullopt : std::optional(libraryPath),
        uuidListPath,    assetIds};

    // 3. A fresh run: late output of an earlier one no longer counts.
    const QUuid runToken = QUuid::createUuid();
    batchRunToken = runToken;
    setBatchFileCount(0);
    for (auto setter : {&OrvaneViewModel::setBatchLastFile, &OrvaneViewModel::setCurrentExportFile,
                        &OrvaneViewModel::setExportStatus, &OrvaneViewModel::setBatchSpeedLabel,
                        &OrvaneViewModel::setBatchETALabel})
        (this->*setter)(QString());
    setBatchStartTime(QDateTime::currentDateTime());
    setBatchPhase(true);
    setBatchLabel(batchDescription.isEmpty()
                      ? QStringLiteral("Writing to destination…")
                      : QStringLiteral("Exporting ") + batchDescription + QStringLiteral("…"));

    LockedLines outputLines;
    LockedLines errorLines;
    OutputLineSplitter outputSplitter;
    OutputLineSplitter errorSplitter;
    // Copies for the drive are read back as soon as the tool reports them written, on
    // other cores while it copies the next ones.
    FileHasher hasher;
    const bool provesCopies = !isGooglePhotos && exportTuning.recordDigests;
    QHash<QString, PhotoAsset> eligibleByUuid;
    for (const PhotoAsset &asset : std::as_const(eligibleAssets))
        eligibleByUuid.insert(assetUUID(asset.localIdentifier), asset);
    if (provesCopies)
        startReadingOriginals(assetIds, eligibleByUuid, hasher);
    BatchOutputHandler outputHandler(*this, {.runToken = runToken,
                                             .fileCount = assetIds.size(),
                                             .totalForProgress = totalForProgress,
                                             .progressOffset = progressOffset,
                                             .progressScale = progressScale,
                                             .fileWritten = [&hasher, provesCopies](const QString &path) {
                                                 if (provesCopies)
                                                     hasher.start(path);
                                             }});

    // 4. The tool's process (declared after the buffers, so that it goes first and cannot
    // signal into them once they are gone). A stop request it ignores ends in a kill.
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    exportProcess = &process;
    QTimer killTimer;
    killTimer.setSingleShot(true);
    connect(&killTimer, &QTimer::timeout, &process, &QProcess::kill);
    connect(this, &OrvaneViewModel::isCancelledUIChanged, &killTimer, [&] {
        if (isCancelled() && !killTimer.isActive())
            killTimer.start(stopGracePeriod());
    });

    // 5. Pipe readers. QProcess reads both pipes on this thread as data arrives, so the
    // readers need no thread of their own; the lines still collect in LockedLines.
    connect(&process, &QProcess::readyReadStandardOutput, this, [&] {
        const QStringList lines = outputSplitter.take(process.readAllStandardOutput());
        outputLines.append(lines);
        outputHandler.handle(lines);
    });
    connect(&process, &QProcess::readyReadStandardError, this,
            [&] { errorLines.append(errorSplitter.take(process.readAllStandardError())); });

    // A program that cannot be started is only reported once Qt has tried, so wait for
    // the state to settle rather than for a start that would never come.
    process.start(EngineLocations::osxphotosExecutable(), command.arguments());
    while (process.state() == QProcess::Starting) {
        co_await qCoro(&process, &QProcess::stateChanged);
        if (!self)
            co_return BatchResult{};
    }
    if (process.error() == QProcess::FailedToStart) {
        appendLog(QStringLiteral("✗ Failed to launch osxphotos: ") + process.errorString(), LogColour::Red);
        setBatchPhase(false);
        exportProcess = nullptr;
        if (!uuidListPath.isEmpty())
            QFile::remove(uuidListPath);
        co_return BatchResult{.errors = 1, .toolFailed = true};
    }

    // 6. Animate the label while waiting for the tool to exit.
    QTimer animation;
    int dots = 0;
    const QString labelBase = batchDescription.isEmpty() ? QStringLiteral("Writing to destination")
                                                         : QStringLiteral("Exporting ") + batchDescription;
    const auto animate = [&] {
        dots = dots % 3 + 1;
        setProgressLabel(labelBase + QString(dots, QLatin1Char('.')));
    };
    connect(&animation, &QTimer::timeout, this, animate);
    animate();
    animation.start(labelAnimationStep);

    if (process.state() != QProcess::NotRunning)
        co_await qCoro(process).waitForFinished(-1);
    if (!self)
        co_return BatchResult{};

    // Completion. 1: the batch is over.
    animation.stop();
    killTimer.stop();
    setBatchPhase(false);
    setBatchStartTime(QDateTime());
    setBatchSpeedLabel(QString());
    setBatchETALabel(QString());

    // 2. What is left on the pipes goes to the buffers only.
    QObject::disconnect(&process, nullptr, this, nullptr);
    outputLines.append(outputSplitter.take(process.readAllStandardOutput()) + outputSplitter.finish());
    errorLines.append(errorSplitter.take(process.readAllStandardError()) + errorSplitter.finish());

    // 3. The report.
    BatchResult result;
    const std::optional<QList<ExportReportRow>> rows = readExportReport(reportPath);
    QFile::remove(reportPath);
    if (rows) {
        const auto mainOriginalName = [&](const QString &uuid) -> std::optional<QString> {
            const auto asset = eligibleByUuid.constFind(uuid);
            if (asset == eligibleByUuid.constEnd())
                return std::nullopt;
            const QList<AssetResource> resources = library().resources(*asset);
            const AssetResource *original = mainResource(*asset, resources);
            if (!original || original->originalFilename.isEmpty())
                return std::nullopt;
            return original->originalFilename;
        };
        const ReportTally tally = tallyReport(*rows, {destPath, exportStatePath, mainOriginalName});
        result = tally.counts;
        exportedFileAssets.insert(tally.fileAssets);
        reportMissingOriginals(tally.missingFiles, result);
        if (isGooglePhotos) {
            const QList<QString> uuids = tally.fileAssets.values();
            result.assetsArchived =
                (QSet<QString>(uuids.begin(), uuids.end()) - tally.assetsWithMissingFiles).size();
        }
        if (!isGooglePhotos && !tally.records.isEmpty()) {
            QList<SSDExportDB::Entry> entries = tally.records;
            if (exportTuning.recordDigests) {
                const auto resources = [&](const QString &uuid) {
                    const auto asset = eligibleByUuid.constFind(uuid);
                    return asset == eligibleByUuid.constEnd() ? QList<AssetResource>{}
                                                              : library().resources(*asset);
                };
                ProvenCopies proven = co_await proveCopies(entries, tally.writtenPaths,
                                                           {hasher, ssdExportDB().records(), resources});
                if (!self)
                    co_return BatchResult{};
                for (const QString &failure : std::as_const(proven.failures))
                    appendLog(failure, LogColour::Red);
                result.errors += proven.failures.size();
                entries = std::move(proven.entries);
            }
            ssdExportDB().recordExports(entries);
            // An asset whose RAW is missing is recorded with its JPEG, but is not archived whole.
            result.assetsArchived =
                std::count_if(entries.begin(), entries.end(), [&](const SSDExportDB::Entry &entry) {
                    return !tally.assetsWithMissingFiles.contains(entry.uuid);
                });
        }
    }

    // 4. The identifier list.
    if (!uuidListPath.isEmpty())
        QFile::remove(uuidListPath);

    // 5. Without a report, the printed lines are the only count.
    if (!rows) {
        QSet<QString> countedPaths;
        for (const QString &line : outputLines.snapshot()) {
            const ToolLine toolLine = readStandardOutputLine(line);
            if (toolLine.kind == ToolLineKind::Error) {
                ++result.errors;
            } else if (toolLine.kind == ToolLineKind::ExportedFile && !countedPaths.contains(toolLine.path)) {
                countedPaths.insert(toolLine.path);
                ++result.exported;
            }
        }
    }

    // 6. Standard error goes to the log.
    for (const QString &line : errorLines.snapshot()) {
        switch (readStandardErrorLine(line)) {
        case ToolLineKind::Error:
            result.errors += rows ? 0 : 1;
            appendLog(line, LogColour::Red);
            break;
        case ToolLineKind::Notice:
            appendLog(line, LogColour::Secondary);
            break;
        default:
            break;
        }
    }

    // 7. A failing exit is worth a warning, unless the user stopped the tool.
    // (Killed by a signal, the process reports the signal's number as its code.)
    const bool failed = process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0;
    if (failed && !isCancelled()) {
        appendLog(QStringLiteral("✗ osxphotos failed (exit code %1)").arg(process.exitCode()),
                  LogColour::Red);
        result.toolFailed = true;
        // The failure counts once, whether or not its own lines were counted already.
        result.errors = std::max<qint64>(result.errors, 1);
    }

    exportProcess = nullptr;
    co_return result;
}

// Originals the tool could not find were not archived: each is named once, and counts as
// an error unless its failed download was counted already.
void OrvaneViewModel::reportMissingOriginals(const QStringList &files, BatchResult &result) {
    QSet<QString> failedDownloads;
    for (const QString &name : std::as_const(erroredFilenames))
        failedDownloads.insert(fileNameKey(name));
    QSet<QString> named;
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        if (named.contains(name))
            continue;
        named.insert(name);
        appendLog(QStringLiteral("⚠ Not archived, original missing: ") + name, LogColour::Orange);
        result.errors += failedDownloads.contains(fileNameKey(name)) ? 0 : 1;
    }
}

// The originals of assets with no proven copy yet are read while the tool copies them, so
// that comparing each new copy with its original costs no extra wait afterwards.
void OrvaneViewModel::startReadingOriginals(const QStringList &uuids,
                                            const QHash<QString, PhotoAsset> &assets, FileHasher &hasher) {
    for (const QString &uuid : uuids) {
        const auto record = ssdExportDB().records().constFind(uuid);
        const bool proven = record != ssdExportDB().records().constEnd() &&
                            std::all_of(record->files.begin(), record->files.end(),
                                        [](const RecordFile &file) { return !file.sha256.isEmpty(); }) &&
                            !record->files.isEmpty();
        const auto asset = assets.constFind(uuid);
        if (proven || asset == assets.constEnd())
            continue;
        for (const AssetResource &resource : library().resources(*asset)) {
            if (!resource.localPath.isEmpty())
                hasher.start(resource.localPath);
        }
    }
}
