#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One row of the JSON report osxphotos writes: one file it exported, found up to
// date, could not write, or found missing.
struct ExportReportRow {
    QString filename; // absolute path under the destination; empty when absent
    // Older report forms name the asset and the size; the tool's current one does not.
    std::optional<QString> uuid;
    std::optional<qint64> fileSize;
    bool exported = false;
    bool skipped = false;
    // The library's original was not there to copy (an iCloud download that failed).
    bool missing = false;
    // "error" as true, or as a non-empty message.
    bool error = false;
};

// The rows of a report file. A report cut short by a stop (no closing "]", maybe a
// half-written row) keeps its complete rows. None when the file is missing or is
// not a report.
std::optional<QList<ExportReportRow>> readExportReport(const QString &path);
