#include "export/OsxphotosBatch.h"

#include "export/ArchiveIdentity.h"
#include "export/CopyProof.h"
#include "export/EngineLocations.h"
#include "export/ExportHost.h"
#include "export/ExportStateDatabaseCheck.h"
#include "export/ExportStateDatabaseName.h"
#include "export/MainOriginalFile.h"
#include "export/ReportTally.h"
#include "export/SSDExportDB.h"
#include "export/ToolOutputLine.h"
#include "platform/AssetResources.h"
#include "platform/AssetUUID.h"
#include "platform/Config.h"
#include "platform/ExportTemporaryFolder.h"
#include "platform/FileNames.h"
#include "platform/PreferenceKeys.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto labelAnimationStep = 800ms;
// How long a stopped tool may take to exit before it is killed; the setting
// "ov.osxphotosStopGraceMs" shortens it.
constexpr std::chrono::milliseconds defaultStopGracePeriod = 10s;

std::chrono::milliseconds stopGracePeriod() {
    bool ok = false;
    const int ms = Config::value(PreferenceKeys::osxphotosStopGraceMs, nullptr).toInt(&ok);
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

QStringList assetUUIDs(const QStringList &identifiers) {
    QStringList uuids;
    for (const QString &identifier : identifiers) {
        if (const QString uuid = assetUUID(identifier); !uuid.isEmpty())
            uuids.append(uuid);
    }
    return uuids;
}

// The files a run hands to the tool and reads back, removed however the run ends.
class RunFiles {
public:
    RunFiles() = default;
    RunFiles(const RunFiles &) = delete;
    RunFiles &operator=(const RunFiles &) = delete;
    ~RunFiles() {
        QFile::remove(reportPath);
        QFile::remove(uuidListPath);
    }

    const QString reportPath = temporaryFilePath(QStringLiteral("ov-report-"), QStringLiteral(".json"));
    const QString uuidListPath = temporaryFilePath(QStringLiteral("ov-uuids-"), QStringLiteral(".txt"));
};

// An archive exported before it had an id keeps what the tool knows of it: its state,
// named after the folder's path then, takes the id's name (with the files SQLite keeps
// beside it).
void adoptStateNamedByPath(const QString &byPath, const QString &byId) {
    if (QFileInfo::exists(byId) || !QFileInfo::exists(byPath))
        return;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(byPath + suffix))
            QFile::rename(byPath + suffix, byId + suffix);
    }
}

QString batchLabel(const QString &description) {
    return description.isEmpty() ? QStringLiteral("Writing to destination")
                                 : QStringLiteral("Exporting ") + description;
}

} // namespace

OsxphotosBatch::OsxphotosBatch(ExportHost &host)
    : m_host(host) {}

QCoro::Task<BatchResult> OsxphotosBatch::run(BatchRequest request) {
    // Without identifiers the tool would export the whole library.
    const QStringList assetIds = assetUUIDs(request.identifiers);
    if (assetIds.isEmpty())
        co_return BatchResult{};
    const QPointer<QObject> owner(m_host.runOwner());
    // The tool runs in a folder of its own: every path it is given is absolute.
    m_destination = QDir::cleanPath(QFileInfo(request.destination).absoluteFilePath());
    m_forGooglePhotos = request.forGooglePhotos;
    // An archive known by its marker; an unmarked or unreadable one by its path alone.
    if (const Result<std::optional<QString>> id = ArchiveIdentity::read(m_destination);
        !m_forGooglePhotos && id && *id)
        m_archiveId = **id;
    const QList<PhotoAsset> &assets =
        request.assets.isEmpty() ? m_host.runFields().eligibleAssets : request.assets;
    for (const PhotoAsset &asset : assets)
        m_eligibleByUuid.insert(assetUUID(asset.localIdentifier), asset);

    // The run's files: the report, the tool's export state and the identifier list.
    const RunFiles files;
    m_exportStatePath = prepareExportState();
    // Without the list, the identifiers go on the command line.
    QString uuidListPath = files.uuidListPath;
    if (const Status written = writeUuidList(uuidListPath, assetIds); !written) {
        m_host.appendLog(QStringLiteral("⚠ Could not write UUID file: ") + written.error().message,
                         LogColour::Orange);
        uuidListPath.clear();
    }
    // The very library that was scanned, never one found again by name.
    const QString libraryPath = m_host.library().bundlePath().isEmpty()
                                    ? QString()
                                    : QFileInfo(m_host.library().bundlePath()).absoluteFilePath();
    const OsxphotosCommand command{
        .destinationPath = m_destination,
        .reportPath = files.reportPath,
        .exportStatePath = m_exportStatePath,
        .libraryPath = libraryPath.isEmpty() ? std::nullopt : std::optional(libraryPath),
        .uuidListPath = uuidListPath,
        .uuids = assetIds,
        .skipEdited = m_forGooglePhotos,
    };

    beginBatch(request, assetIds);
    const bool started = co_await startTool(command);
    if (!owner)
        co_return BatchResult{};
    if (!started) {
        m_host.appendLog(QStringLiteral("✗ Failed to launch osxphotos: ") + m_process.errorString(),
                         LogColour::Red);
        m_host.setBatchPhase(false);
        m_host.runFields().exportProcess = nullptr;
        co_return BatchResult{.errors = 1, .toolFailed = true};
    }

    co_await awaitExit(request.description);
    if (!owner)
        co_return BatchResult{};
    endBatch();

    const BatchResult result = co_await collectResults(files.reportPath);
    if (!owner)
        co_return BatchResult{};
    m_host.runFields().exportProcess = nullptr;
    co_return result;
}

// A Google run's folder is new every time: one database serves them all.
QString OsxphotosBatch::prepareExportState() {
    const QString engineDirectory = EngineLocations::engineDirectory();
    QDir().mkpath(engineDirectory);
    const QString path = engineDirectory + QLatin1Char('/') +
                         (m_forGooglePhotos       ? googleExportStateDatabaseFileName()
                          : m_archiveId.isEmpty() ? exportStateDatabaseFileName(m_destination)
                                                  : archiveExportStateDatabaseFileName(m_archiveId));
    if (!m_forGooglePhotos && !m_archiveId.isEmpty())
        adoptStateNamedByPath(engineDirectory + QLatin1Char('/') + exportStateDatabaseFileName(m_destination),
                              path);
    if (const std::optional<LogLine> notice = setAsideUnusableExportState(path))
        m_host.appendLog(notice->text, notice->colour);
    return path;
}

// A fresh run: late output of an earlier one no longer counts.
void OsxphotosBatch::beginBatch(const BatchRequest &request, const QStringList &assetIds) {
    ExportRunFields &fields = m_host.runFields();
    const QUuid runToken = QUuid::createUuid();
    fields.batchRunToken = runToken;
    m_host.setBatchFileCount(0);
    m_host.setBatchLastFile(QString());
    m_host.setCurrentExportFile(QString());
    m_host.setExportStatus(QString());
    m_host.setBatchSpeedLabel(QString());
    m_host.setBatchETALabel(QString());
    m_host.setBatchStartTime(QDateTime::currentDateTime());
    m_host.setBatchPhase(true);
    m_host.setBatchLabel(batchLabel(request.description) + QStringLiteral("…"));

    const bool provesCopies = !m_forGooglePhotos && fields.exportTuning.recordDigests;
    if (provesCopies)
        startReadingOriginals(assetIds);
    m_outputHandler.emplace(m_host, BatchOutputHandler::Batch{
                                        .runToken = runToken,
                                        .fileCount = assetIds.size(),
                                        .totalForProgress = request.totalForProgress,
                                        .progressOffset = request.progressOffset,
                                        .progressScale = request.progressScale,
                                        .fileWritten =
                                            [this, provesCopies](const QString &path) {
                                                if (provesCopies)
                                                    m_hasher.start(path);
                                            },
                                    });
}

// Starts the tool with its pipes read as data arrives (on this thread: the lines still
// collect in LockedLines) and a kill after the grace period once a stop is requested.
// False when the program could not be started.
QCoro::Task<bool> OsxphotosBatch::startTool(OsxphotosCommand command) {
    const QPointer<QObject> owner(m_host.runOwner());
    m_process.setStandardInputFile(QProcess::nullDevice());
    const QString workingDirectory = EngineLocations::toolWorkingDirectory();
    QDir().mkpath(workingDirectory);
    m_process.setWorkingDirectory(workingDirectory);
    m_host.runFields().exportProcess = &m_process;
    m_killTimer.setSingleShot(true);
    QObject::connect(&m_killTimer, &QTimer::timeout, &m_process, &QProcess::kill);
    m_host.onStopRequested(&m_killTimer, [this] {
        if (!m_killTimer.isActive())
            m_killTimer.start(stopGracePeriod());
    });
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, owner, [this] {
        const QStringList lines = m_outputSplitter.take(m_process.readAllStandardOutput());
        m_outputLines.append(lines);
        m_outputHandler->handle(lines);
    });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, owner,
                     [this] { m_errorLines.append(m_errorSplitter.take(m_process.readAllStandardError())); });

    // A program that cannot be started is only reported once Qt has tried, so wait for
    // the state to settle rather than for a start that would never come.
    m_process.start(EngineLocations::osxphotosExecutable(), command.arguments());
    while (m_process.state() == QProcess::Starting) {
        co_await qCoro(&m_process, &QProcess::stateChanged);
        if (!owner)
            co_return false;
    }
    co_return m_process.error() != QProcess::FailedToStart;
}

// The progress label moves while the tool works.
QCoro::Task<> OsxphotosBatch::awaitExit(QString description) {
    QTimer animation;
    int dots = 0;
    const QString labelBase = batchLabel(description);
    const auto animate = [this, &dots, &labelBase] {
        dots = dots % 3 + 1;
        m_host.setProgressLabel(labelBase + QString(dots, QLatin1Char('.')));
    };
    QObject::connect(&animation, &QTimer::timeout, m_host.runOwner(), animate);
    animate();
    animation.start(labelAnimationStep);
    if (m_process.state() != QProcess::NotRunning)
        co_await qCoro(m_process).waitForFinished(-1);
}

void OsxphotosBatch::endBatch() {
    m_killTimer.stop();
    m_host.setBatchPhase(false);
    m_host.setBatchStartTime(QDateTime());
    m_host.setBatchSpeedLabel(QString());
    m_host.setBatchETALabel(QString());
}

QCoro::Task<BatchResult> OsxphotosBatch::collectResults(QString reportPath) {
    // What is left on the pipes goes to the buffers only.
    QObject::disconnect(&m_process, nullptr, m_host.runOwner(), nullptr);
    m_outputLines.append(m_outputSplitter.take(m_process.readAllStandardOutput()) +
                         m_outputSplitter.finish());
    m_errorLines.append(m_errorSplitter.take(m_process.readAllStandardError()) + m_errorSplitter.finish());

    // The report counts; without one, the printed lines are the only count.
    const QPointer<QObject> owner(m_host.runOwner());
    const std::optional<QList<ExportReportRow>> rows = readExportReport(reportPath);
    BatchResult result;
    if (rows) {
        result = co_await recordReport(*rows);
        if (!owner)
            co_return BatchResult{};
    } else {
        result = countPrintedLines();
    }
    logStandardError(result, rows.has_value());
    checkExitStatus(result);
    co_return result;
}

// Tallies the report and, for a drive, proves the copies and records them.
QCoro::Task<BatchResult> OsxphotosBatch::recordReport(QList<ExportReportRow> rows) {
    const QPointer<QObject> owner(m_host.runOwner());
    ExportRunFields &fields = m_host.runFields();
    const QHash<QString, PhotoAsset> &eligibleByUuid = m_eligibleByUuid;
    const auto resources = [this, &eligibleByUuid](const QString &uuid) {
        const auto asset = eligibleByUuid.constFind(uuid);
        return asset == eligibleByUuid.constEnd() ? QList<AssetResource>{}
                                                  : m_host.library().resources(*asset);
    };
    const auto mainOriginalName = [&eligibleByUuid,
                                   &resources](const QString &uuid) -> std::optional<QString> {
        const auto asset = eligibleByUuid.constFind(uuid);
        if (asset == eligibleByUuid.constEnd())
            return std::nullopt;
        const QList<AssetResource> assetResources = resources(uuid);
        const AssetResource *original = mainResource(*asset, assetResources);
        if (!original || original->originalFilename.isEmpty())
            return std::nullopt;
        return original->originalFilename;
    };

    const ReportTally tally = tallyReport(rows, {m_destination, m_exportStatePath, mainOriginalName});
    BatchResult result = tally.counts;
    fields.exportedFileAssets.insert(tally.fileAssets);
    reportMissingOriginals(tally.missingFiles, result);
    if (m_forGooglePhotos) {
        const QList<QString> uuids = tally.fileAssets.values();
        result.assetsArchived =
            (QSet<QString>(uuids.begin(), uuids.end()) - tally.assetsWithMissingFiles).size();
        co_return result;
    }
    if (tally.records.isEmpty())
        co_return result;

    QList<SSDExportDB::Entry> entries = tally.records;
    if (fields.exportTuning.recordDigests) {
        ProvenCopies proven = co_await proveCopies(entries, tally.writtenPaths,
                                                   {m_hasher, m_host.ssdExportDB().records(), resources});
        if (!owner)
            co_return BatchResult{};
        for (const QString &failure : std::as_const(proven.failures))
            m_host.appendLog(failure, LogColour::Red);
        result.errors += proven.failures.size();
        // A copy found up to date that no longer holds its bytes is not up to date.
        result.skipped -= proven.damagedUpToDate;
        entries = std::move(proven.entries);
    }
    const QString library = m_host.library().libraryIdentity();
    for (SSDExportDB::Entry &entry : entries) {
        entry.library = library;
        if (!m_archiveId.isEmpty()) {
            entry.archiveId = m_archiveId;
            entry.archiveRoot = m_destination;
        }
    }
    m_host.ssdExportDB().recordExports(entries);
    // An asset whose RAW is missing is recorded with its JPEG, but is not archived whole.
    result.assetsArchived =
        std::count_if(entries.begin(), entries.end(), [&tally](const SSDExportDB::Entry &entry) {
            return !tally.assetsWithMissingFiles.contains(entry.uuid);
        });
    co_return result;
}

// The originals of assets with no proven copy yet are read while the tool copies them, so
// that comparing each new copy with its original costs no extra wait afterwards.
void OsxphotosBatch::startReadingOriginals(const QStringList &assetIds) {
    const QHash<QString, SSDExportRecord> &records = m_host.ssdExportDB().records();
    for (const QString &uuid : assetIds) {
        const auto record = records.constFind(uuid);
        const bool proven = record != records.constEnd() && !record->files.isEmpty() &&
                            std::all_of(record->files.begin(), record->files.end(),
                                        [](const RecordFile &file) { return !file.sha256.isEmpty(); });
        const auto asset = m_eligibleByUuid.constFind(uuid);
        if (proven || asset == m_eligibleByUuid.constEnd())
            continue;
        for (const AssetResource &resource : m_host.library().resources(*asset)) {
            if (!resource.localPath.isEmpty())
                m_hasher.start(resource.localPath);
        }
    }
}

BatchResult OsxphotosBatch::countPrintedLines() const {
    BatchResult result;
    QSet<QString> countedPaths;
    for (const QString &line : m_outputLines.snapshot()) {
        const ToolLine toolLine = readStandardOutputLine(line);
        if (toolLine.kind == ToolLineKind::Error) {
            ++result.errors;
        } else if (toolLine.kind == ToolLineKind::ExportedFile && !countedPaths.contains(toolLine.path)) {
            countedPaths.insert(toolLine.path);
            ++result.exported;
        }
    }
    return result;
}

// Standard error goes to the log; its errors count only when no report counted them.
void OsxphotosBatch::logStandardError(BatchResult &result, bool reportRead) {
    StandardErrorReader reader;
    // Where a crash log went, shown as one line: the tool wraps long paths.
    QString crashLogLine;
    const auto showCrashLogLine = [this, &crashLogLine] {
        if (!crashLogLine.isEmpty())
            m_host.appendLog(crashLogLine, LogColour::Red);
        crashLogLine.clear();
    };
    for (const QString &line : m_errorLines.snapshot()) {
        const ToolLineKind kind = reader.read(line);
        if (kind == ToolLineKind::ErrorDetail &&
            (!crashLogLine.isEmpty() || line.startsWith(QLatin1String("Crash log written to")))) {
            crashLogLine += line;
            continue;
        }
        showCrashLogLine();
        switch (kind) {
        case ToolLineKind::Error:
            result.errors += reportRead ? 0 : 1;
            m_host.appendLog(line, LogColour::Red);
            break;
        case ToolLineKind::ErrorDetail:
            m_host.appendLog(line, LogColour::Red);
            break;
        case ToolLineKind::Notice:
            m_host.appendLog(line, LogColour::Secondary);
            break;
        default:
            break;
        }
    }
    showCrashLogLine();
}

// A failing exit is worth a warning, unless the user stopped the tool. (Killed by a
// signal, the process reports the signal's number as its code.)
void OsxphotosBatch::checkExitStatus(BatchResult &result) {
    const bool failed = m_process.exitStatus() == QProcess::CrashExit || m_process.exitCode() != 0;
    if (!failed || m_host.isCancelled())
        return;
    m_host.appendLog(QStringLiteral("✗ osxphotos failed (exit code %1)").arg(m_process.exitCode()),
                     LogColour::Red);
    result.toolFailed = true;
    // The failure counts once, whether or not its own lines were counted already.
    result.errors = std::max<qint64>(result.errors, 1);
}

// Originals the tool could not find were not archived: each is named once, and counts as
// an error unless its failed download was counted already.
void OsxphotosBatch::reportMissingOriginals(const QStringList &files, BatchResult &result) {
    QSet<QString> failedDownloads;
    for (const QString &name : std::as_const(m_host.runFields().erroredFilenames))
        failedDownloads.insert(fileNameKey(name));
    QSet<QString> named;
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        if (named.contains(name))
            continue;
        named.insert(name);
        m_host.appendLog((isNamedAsEdit(name) ? QStringLiteral("⚠ Not archived, edited version missing: ")
                                              : QStringLiteral("⚠ Not archived, original missing: ")) +
                             name,
                         LogColour::Orange);
        result.errors += failedDownloads.contains(fileNameKey(name)) ? 0 : 1;
    }
}
