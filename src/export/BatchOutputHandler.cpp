#include "export/BatchOutputHandler.h"

#include "engine/OrvaneViewModel.h"
#include "engine/RemainingTime.h"
#include "export/ToolOutputLine.h"

#include <QDateTime>

#include <algorithm>

BatchOutputHandler::BatchOutputHandler(OrvaneViewModel &engine, Batch batch)
    : m_engine(engine)
    , m_batch(batch) {}

void BatchOutputHandler::handle(const QStringList &lines) {
    if (m_engine.batchRunToken != m_batch.runToken)
        return;
    for (const QString &line : lines) {
        const ToolLine toolLine = readStandardOutputLine(line);
        switch (toolLine.kind) {
        case ToolLineKind::Error:
            m_engine.appendLog(line, LogColour::Red);
            break;
        case ToolLineKind::Warning:
            m_engine.appendLog(line, LogColour::Orange);
            break;
        case ToolLineKind::ExportedFile:
            fileExported(toolLine.path);
            break;
        case ToolLineKind::Summary:
            m_engine.appendLog(line, LogColour::Secondary);
            break;
        case ToolLineKind::Notice:
        case ToolLineKind::Unshown:
            break;
        }
    }
}

void BatchOutputHandler::fileExported(const QString &path) {
    if (m_exportedPaths.contains(path))
        return;
    m_exportedPaths.insert(path);
    if (m_batch.fileWritten)
        m_batch.fileWritten(path);

    const qint64 total = m_batch.fileCount;
    m_engine.setBatchFileCount(m_engine.batchFileCount() + 1);
    const qint64 n = std::min(m_engine.batchFileCount(), total);
    m_engine.setBatchLabel(QStringLiteral("Writing… %1 of %2 files").arg(n).arg(total));
    if (m_batch.totalForProgress >= 1)
        m_engine.setProgress(m_batch.progressOffset + double(n) / double(total) * m_batch.progressScale);

    const QString name = path.section(QLatin1Char('/'), -1).trimmed();
    if (!name.isEmpty()) {
        m_engine.setBatchLastFile(name);
        m_engine.setCurrentExportFile(name);
        m_engine.setExportStatus(QStringLiteral("Writing file %1").arg(n));
    }

    const QDateTime start = m_engine.batchStartTime();
    if (!start.isValid())
        return;
    const double elapsed = double(start.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    if (elapsed > 1.0 && n >= 1) {
        const double rate = double(n) / elapsed;
        m_engine.setBatchSpeedLabel(filesPerSecondText(rate));
        const double remaining = total - n > 0 ? double(total - n) / rate : 0;
        m_engine.setBatchETALabel(remaining > 0 ? remainingTimeText(remaining) : QString());
    }
}
