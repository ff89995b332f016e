#pragma once

#include "export/ExportOutcome.h"

#include <QString>

// What an export that did not archive everything failed at, in one line; for a drive, with
// how many eligible assets were archived and how many were not. A Google
// Photos run counts the eligible assets that are not there: those the export tool did
// not deliver and those whose upload failed, as the run's Google summary does.
QString exportShortfall(const ExportOutcome &outcome, bool toGooglePhotos);
