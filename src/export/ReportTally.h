#pragma once

#include "engine/OrvaneViewModel.h"
#include "export/ExportReport.h"
#include "export/SSDExportDB.h"

#include <QHash>
#include <QList>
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
    OrvaneViewModel::BatchResult counts;
    // One entry per written or up-to-date file that is its asset's main original, in
    // report order. A RAW written beside a JPEG original is left out, so the recorded
    // size compares like with like when the asset is later checked for deletion.
    QList<SSDExportDB::Entry> records;
    // Every written or up-to-date file whose asset is known: path -> asset identifier.
    QHash<QString, QString> fileAssets;
};

// Counts and records the rows. An asset and size the report does not give come from the
// export state database and from the file on disk. Paths are given under
// `destinationPath` even when the tool reported them under its resolved form.
ReportTally tallyReport(const QList<ExportReportRow> &rows, const ReportContext &context);
