#pragma once

#include <QtGlobal>

// What an export run did. The window shows the engine's fields instead; the headless
// commands turn it into their exit status.
struct ExportOutcome {
    bool finished = false; // ran to its summary (not refused, not stopped)
    bool stopped = false;
    qint64 exported = 0;
    qint64 skipped = 0;
    // Eligible assets whose every file reached the destination (for a drive, proven).
    qint64 archived = 0;
    // Eligible assets that did not reach the destination: failed downloads, originals
    // the tool found missing, copies that could not be proven.
    qint64 notArchived = 0;
    // The export's own errors (the tool's, the downloads'), and apart from them the files
    // that did not reach Google Photos: each failure is counted once.
    qint64 errors = 0;
    qint64 uploadFailures = 0;

    bool complete() const { return finished && notArchived == 0 && errors == 0 && uploadFailures == 0; }
};
