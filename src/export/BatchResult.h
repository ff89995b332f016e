#pragma once

#include <QtGlobal>

// What one run of the export tool over a batch of assets did.
struct BatchResult {
    qint64 exported = 0;
    qint64 skipped = 0;
    qint64 errors = 0;
    qint64 exportedBytes = 0;
    // Originals the tool found missing (an iCloud download that did not arrive).
    qint64 missing = 0;
    // Assets of the batch whose main original reached the destination (written now,
    // or found up to date) and, for a drive, was proven and recorded.
    qint64 assetsArchived = 0;
    // The tool could not start, or ended with a failure of its own.
    bool toolFailed = false;
};
