#pragma once

#include <QString>

// "exportdb-<n>.db": the file name of the tool's export state database for one
// destination, where n is the magnitude of a djb2-style hash of the destination's
// path over its Unicode scalars. Every run to the same path reuses the same file.
QString exportStateDatabaseFileName(const QString &destinationPath);

// "exportdb-<id>.db": the export state database of the archive with that id, wherever
// the archive is mounted and whatever its folder is called.
QString archiveExportStateDatabaseFileName(const QString &archiveId);

// The one export state database of every Google Photos run: each run writes to a new
// temporary folder, and a database per folder would be left behind by every run.
QString googleExportStateDatabaseFileName();
