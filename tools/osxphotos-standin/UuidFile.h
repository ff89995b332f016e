#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

// The UUIDs of a --uuid-from-file file, read as osxphotos reads them: one a line,
// each line stripped, empty lines and lines beginning "#" skipped, the rest
// upper-cased. Any other line is an error "Invalid UUID: <line>". A file without a
// single UUID gives an empty list, which selects the whole library.
Result<QStringList> readUuidFile(const QString &path);
