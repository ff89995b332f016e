#pragma once

#include "platform/Error.h"

#include <QString>

// The Photos library to read. A library the user named ("--library",
// ORVANE_PHOTOS_LIBRARY, the "ov.photosLibraryPath" preference) is used or refused,
// never replaced by another; only when none is named is the first of
// "Pictures/Photos Library.photoslibrary" and "Pictures/Photo Library.photoslibrary"
// in the home folder taken.
Result<QString> photosLibraryPath();

// The library the user named, as a path; empty when none is.
QString namedPhotosLibraryPath();

// Whether `path` is a library folder a user may pick: a folder named "….photoslibrary".
Status checkPhotosLibraryBundle(const QString &path);
