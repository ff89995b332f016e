#pragma once

#include "export/ExportTuning.h"
#include "platform/PhotoLibrary.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QUuid>

// The plain (unobserved) fields of the engine that an export run reads and writes.
struct ExportRunFields {
    // The last scan's eligible assets, those on this machine, those only in iCloud, and
    // their original sizes.
    QList<PhotoAsset> eligibleAssets;
    QList<PhotoAsset> eligibleLocalAssets;
    QList<PhotoAsset> eligibleCloudAssets;
    QHash<QString, qint64> assetFileSizes;
    // Originals whose iCloud download failed in this run, by file name.
    QSet<QString> erroredFilenames;
    qint64 actualExportedBytes = 0;
    // Output of a tool run that no longer carries this token is dropped.
    QUuid batchRunToken;
    // Every file the export tool wrote or found up to date in this run's batches,
    // by absolute path, with the asset it belongs to (from the tool's own records).
    QHash<QString, QString> exportedFileAssets;
    QPointer<QProcess> exportProcess;
    ExportTuning exportTuning;
};
