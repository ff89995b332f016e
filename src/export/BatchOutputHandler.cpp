/*
 * Turns each batch of printed tool lines into host log entries and batch progress. handle sorts
 * every line by kind and passes written-file lines to fileExported, which counts each path once
 * and then moves the file label, progress bar, speed and remaining time.
 */
#include "export/BatchOutputHandler.h"

#include "export/ExportHost.h"
#include "export/ToolOutputLine.h"
#include "platform/RemainingTime.h"

#include <QDateTime>

#include <algorithm>

BatchOutputHandler::BatchOutputHandler(ExportHost &host, Batch batch)
    : m_host(host)
    , m_batch(batch) {}

void BatchOutputHandler::handle(const QStringList &lines) {
    // The token is checked once per call, before any line is handled, so a whole call from a
    // replaced run changes nothing on the host.
    if (m_host.runFields().batchRunToken != m_batch.runToken)
        return;
    for (const QString &line : lines) {
        const ToolLine toolLine = readStandardOutputLine(line);
        switch (toolLine.kind) {
        case ToolLineKind::Error:
            m_host.appendLog(line, LogColour::Red);
            break;
        case ToolLineKind::Warning:
            m_host.appendLog(line, LogColour::Orange);
            break;
        case ToolLineKind::ExportedFile:
            fileExported(toolLine.path);
            break;
        case ToolLineKind::Summary:
            // The tool's own figures stay behind the line, for whoever needs them.
            m_host.appendLogWithDetail(summaryInWords(line), LogColour::Secondary, line);
            break;
        case ToolLineKind::Notice:
        case ToolLineKind::ErrorDetail:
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
    m_host.setBatchFileCount(m_host.batchFileCount() + 1);
    // The count is capped at the identifiers handed in: a 12th file reported for 10 identifiers
    // still shows "10 of 10".
    const qint64 n = std::min(m_host.batchFileCount(), total);
    m_host.setBatchLabel(QStringLiteral("Writing… %1 of %2 files").arg(n).arg(total));
    if (m_batch.totalForProgress >= 1)
        m_host.setProgress(m_batch.progressOffset + double(n) / double(total) * m_batch.progressScale);

    // The name is what follows the last slash; a path ending in a slash gives an empty name, which
    // leaves the last-file fields as they were.
    const QString name = path.section(QLatin1Char('/'), -1).trimmed();
    if (!name.isEmpty()) {
        m_host.setBatchLastFile(name);
        m_host.setCurrentExportFile(name);
        m_host.setExportStatus(QStringLiteral("Writing file %1").arg(n));
    }

    const QDateTime start = m_host.batchStartTime();
    if (!start.isValid())
        return;
    const double elapsed = double(start.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    // No rate is shown until more than a second has passed; 30 of 90 files after 10 s give 3 per
    // second and 60 files left, so 20 s remaining.
    if (elapsed > 1.0 && n >= 1) {
        const double rate = double(n) / elapsed;
        m_host.setBatchSpeedLabel(filesPerSecondText(rate));
        const double remaining = total - n > 0 ? double(total - n) / rate : 0;
        // With no files left, the remaining-time label is cleared.
        m_host.setBatchETALabel(remaining > 0 ? remainingTimeText(remaining) : QString());
    }
}
