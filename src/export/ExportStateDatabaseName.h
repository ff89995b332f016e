#pragma once

#include <QString>

// "exportdb-<n>.db": the file name of the tool's export state database for one
// destination, where n is the magnitude of a djb2-style hash of the destination's
// path over its Unicode scalars. Every run to the same path reuses the same file.
QString exportStateDatabaseFileName(const QString &destinationPath);

// The one export state database of every Google Photos run: each run writes to a new
// temporary folder, and a database per folder would be left behind by every run.
QString googleExportStateDatabaseFileName();
