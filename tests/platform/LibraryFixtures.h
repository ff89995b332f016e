#pragma once

#include "platform/Error.h"
#include "platform/SampleLibraryWriter.h"

#include <QMap>
#include <QString>

// Libraries for tests, always in a folder the test owns: copies of the shared real
// libraries (never opened in place) and sample libraries, plus ways to damage them.
namespace LibraryFixtures {

// Copies the library folder `source` into `parent`; the copy's files are writable.
QString copyLibrary(const QString &source, const QString &parent);

// Writes a sample library named "Sample.photoslibrary" into `parent`.
QString writeSample(const QString &parent, const SampleLibraryOptions &options = {});

QString databasePath(const QString &bundle);

// Runs SQL statements on a library's database (which must not be in WAL mode).
Status execute(const QString &bundle, const QString &sql);

// Every file below `folder` with a hash of its bytes, by relative path.
QMap<QString, QByteArray> fileHashes(const QString &folder);

} // namespace LibraryFixtures
