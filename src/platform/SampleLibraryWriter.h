#pragma once

#include "platform/Error.h"

#include <QDateTime>
#include <QString>

// Writes a made-up Photos library (the layout of Photos 9) that the library reader
// accepts: images and videos over twenty years, some without a date, favourites,
// albums (one untitled, one trashed), a Live Photo, a burst, RAW+JPEG pairs, a
// hidden and a trashed asset, and originals that are only "in iCloud" (their bytes
// in the library's orvane-icloud/ folder, none in originals/).
struct SampleLibraryOptions {
    int assetCount = 60;
    // Write the original files too; without them only the database is written.
    bool withFiles = true;
    // Bytes of every original; 0 gives each one a size between 20 and 200 KB.
    qint64 originalSize = 0;
    // Leave some originals only in iCloud; without them every original is in the library.
    bool withCloudOnly = true;
    quint64 seed = 1;
    // The latest creation date; the others spread over the twenty years before it.
    // Invalid means the start of the current day (UTC). The library is the same for
    // the same options.
    QDateTime newestDate;
};

// Creates the library at `bundlePath`, which must not exist or be an empty folder.
Status writeSampleLibrary(const QString &bundlePath, const SampleLibraryOptions &options = {});
