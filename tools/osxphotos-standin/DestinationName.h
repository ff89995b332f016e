#pragma once

#include "ExportStateDb.h"
#include "platform/Error.h"

#include <QString>

// The path, relative to the destination, that osxphotos picks for a file of photo
// `uuid` that wants to be `name` in `folder`:
// 1. `folder/name` when the export database gives it to this photo, or when nothing
//    on disk or in the database has it;
// 2. else a "stem (N).ext" the database already gives to this photo;
// 3. else the first "stem (N).ext" whose stem, in any case and with any extension,
//    is neither in the folder nor in the database.
Result<QString> destinationName(ExportStateDb &db, const QString &destination, const QString &folder,
                                const QString &name, const QString &uuid);
