#pragma once

#include "export/BatchResult.h"
#include "export/ExportOutcome.h"
#include "platform/PhotoLibrary.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

class ExportHost;

// Free space kept on the destination, and on the Mac's internal disk while iCloud
// originals come down.
constexpr double reservedGB = 3.0;
constexpr double internalReserveGB = 10.0;

// The export of a run's assets: local originals in one batch, then iCloud-only originals
// in chunks sized to the free space, each chunk downloaded and then exported, and the
// summary. The engine checks the tool before and closes the run after (upload, history).
class ExportRun {
public:
    struct Request {
        QString destination; // a folder
        bool localOnly = false;
        bool forGooglePhotos = false;
    };
    struct Result {
        ExportOutcome outcome;
        // Reached its summary; false when the run ended early (the destination full at the start).
        bool summarised = false;
        bool stopped = false;
    };

    explicit ExportRun(ExportHost &host);

    QCoro::Task<Result> run(Request request);

private:
    QCoro::Task<> exportLocal(QList<PhotoAsset> local);
    // False when the destination was full before the first chunk.
    QCoro::Task<bool> exportCloud(QList<PhotoAsset> cloud, qsizetype processed);
    QCoro::Task<> exportChunk(QList<PhotoAsset> chunk, qsizetype processed);
    QCoro::Task<> downloadChunk(QList<PhotoAsset> chunk);
    QCoro::Task<BatchResult> exportBatch(QStringList identifiers, QString description, double progressOffset,
                                         double progressScale);
    void addBatchResult(const BatchResult &result);
    void summarise(bool stopped);
    void nameWhatWasLeft();

    ExportHost &m_host;
    QPointer<QObject> m_owner;
    Request m_request;
    ExportOutcome m_outcome;
    qsizetype m_total = 0;
    double m_progressTotal = 1;
};
