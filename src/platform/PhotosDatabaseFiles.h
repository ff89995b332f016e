#pragma once

#include "platform/Error.h"
#include "platform/SqliteDatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Opening a library's database without ever writing into the library, and with
// the commits Photos still keeps in the write-ahead log.
namespace PhotosDatabaseFiles {

struct OpenDatabase {
    // The private copy the connection reads, when there is one; declared first so
    // that it outlives the connection.
    std::unique_ptr<QTemporaryDir> copy;
    SqliteDatabase connection;
};

QString databasePath(const QString &bundlePath);

// Refuses folders that are no Photos library (or one of Photos 4 or older) and
// copies whose write-ahead log is missing commits. With a non-empty log the
// database and its log are copied to a private folder and the copy is opened;
// otherwise the database is opened in place as immutable.
Result<OpenDatabase> open(const QString &bundlePath);

} // namespace PhotosDatabaseFiles
