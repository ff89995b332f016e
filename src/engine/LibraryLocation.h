#pragma once

#include <QString>

#include <optional>

// The Photos library to read: the configured one ("--library", ORVANE_PHOTOS_LIBRARY,
// the "ov.photosLibraryPath" preference) when something exists there, otherwise
// "Pictures/Photos Library.photoslibrary", then "Pictures/Photo Library.photoslibrary"
// in the home folder.
std::optional<QString> photosLibraryPath();

// The configured library path, whether or not it exists (for error messages).
QString configuredPhotosLibraryPath();
