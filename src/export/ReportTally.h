#pragma once

#include "export/BatchResult.h"
#include "export/ExportReport.h"
#include "export/SSDExportDB.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Where a batch went and how to tell which asset each of the tool's files belongs to.
struct ReportContext {
    QString destinationPath; // as handed to the tool
    QString exportStatePath; // the tool's export state database for that destination
    // The original file name of an asset's main resource, when the asset is known.
    std::function<std::optional<QString>(const QString &uuid)> mainOriginalName;
};

// What a report says about a batch.
struct ReportTally {
    BatchResult counts;
    // One entry per asset whose main original was written or found up to date, in report
    // order: the main original's copy as `path` and `fileSize`, and in `files` that copy
    // followed by every other file of the asset (the RAW beside a JPEG). Digests are not
    // taken here.
    QList<SSDExportDB::Entry> records;
    // Files the tool wrote in this run (not found up to date), as recorded.
    QSet<QString> writtenPaths;
    // Every written or up-to-date file whose asset is known: path -> asset identifier.
    QHash<QString, QString> fileAssets;
    // Where each original the tool found missing would have gone.
    QStringList missingFiles;
    // The assets those originals belong to, where the tool's records say.
    QSet<QString> assetsWithMissingFiles;
};

// Counts the rows by asset (an asset with any file written counts as exported, one whose
// files were all up to date as skipped) and records them. An asset and size the report does not give come
// from the export state database and from the file on disk. Paths are given under `destinationPath` even when
// the tool reported them under its resolved form.
ReportTally tallyReport(const QList<ExportReportRow> &rows, const ReportContext &context);
