#pragma once

#include "engine/OrvaneViewModel.h"

#include <QJsonArray>
#include <QJsonObject>

// The machine-readable forms the headless commands print with --json.
namespace JsonOutput {

QJsonValue date(const std::optional<QDateTime> &date);
QJsonObject stats(const LibraryStats &stats);
// The scan's statistics, eligible, local and iCloud-only identifiers and sizes.
QByteArray scanResultText(const OrvaneViewModel &engine);
QJsonObject archiveRun(const ArchiveRun &run);
// The document alone on standard output.
void print(const QJsonObject &object);
void printScanResult(const OrvaneViewModel &engine);

} // namespace JsonOutput
