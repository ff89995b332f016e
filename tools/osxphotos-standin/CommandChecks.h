#pragma once

#include "CommandLine.h"
#include "platform/Error.h"

#include <QString>

#include <optional>

// The checks osxphotos makes before it prints anything: paths that must exist, an
// existing --exportdb that must be an export database and the templates (usage
// errors, code 2), then DEST being a folder (code 1). Error::message is the text
// after "Error: ".
Status checkCommand(const ExportCommand &command);

// The library bundle to read: --library (the bundle, or its database/photos.db or
// database/Photos.sqlite), else "~/Pictures/Photos Library.photoslibrary" when it
// is a folder. None when there is no library.
std::optional<QString> libraryBundle(const ExportCommand &command);
