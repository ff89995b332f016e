#pragma once

#include "export/BatchOutputHandler.h"
#include "export/BatchResult.h"
#include "export/ExportReport.h"
#include "export/OsxphotosCommand.h"
#include "export/OutputLineSplitter.h"
#include "platform/FileHasher.h"
#include "platform/LockedLines.h"
#include "platform/PhotoLibrary.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class ExportHost;

// What one run of the export tool is asked to do.
struct BatchRequest {
    QString destination;     // the folder the tool writes into
    QStringList identifiers; // the assets' local identifiers
    // Names the batch in its labels ("local assets", "Chunk 2"); empty for a plain
    // "Writing to destination".
    QString description;
    // The part of the run's progress bar that this batch fills.
    double progressOffset = 0;
    double progressScale = 0;
    qint64 totalForProgress = 0;
    bool forGooglePhotos = false;
    // The assets the tool's files are matched with; the last scan's eligible ones when empty.
    QList<PhotoAsset> assets = {};
};

// One run of osxphotos over a batch of assets: it starts the tool, turns its output into
// progress and log lines while it runs, and then counts its report, proves and records
// the copies for a drive. Lives for one run.
class OsxphotosBatch {
public:
    explicit OsxphotosBatch(ExportHost &host);
    OsxphotosBatch(const OsxphotosBatch &) = delete;
    OsxphotosBatch &operator=(const OsxphotosBatch &) = delete;

    QCoro::Task<BatchResult> run(BatchRequest request);

private:
    QString prepareExportState();
    void beginBatch(const BatchRequest &request, const QStringList &assetIds);
    void startReadingOriginals(const QStringList &assetIds);
    QCoro::Task<bool> startTool(OsxphotosCommand command);
    QCoro::Task<> awaitExit(QString description);
    void endBatch();
    QCoro::Task<BatchResult> collectResults(QString reportPath);
    QCoro::Task<BatchResult> recordReport(QList<ExportReportRow> rows);
    BatchResult countPrintedLines() const;
    void logStandardError(BatchResult &result, bool reportRead);
    void checkExitStatus(BatchResult &result);
    void reportMissingOriginals(const QStringList &files, BatchResult &result);

    ExportHost &m_host;
    QString m_destination;
    QString m_exportStatePath;
    // The id in the destination's archive marker; empty when it has none.
    QString m_archiveId;
    bool m_forGooglePhotos = false;
    // The run's eligible assets by their key.
    QHash<QString, PhotoAsset> m_eligibleByUuid;

    LockedLines m_outputLines;
    LockedLines m_errorLines;
    OutputLineSplitter m_outputSplitter;
    OutputLineSplitter m_errorSplitter;
    // Copies for a drive are read back as soon as the tool reports them written, on
    // other cores while it copies the next ones.
    FileHasher m_hasher;
    std::optional<BatchOutputHandler> m_outputHandler;
    // A stop request the tool ignores ends in a kill.
    QTimer m_killTimer;
    // Declared after the buffers, so that it goes first and cannot signal into them once
    // they are gone.
    QProcess m_process;
};
