#pragma once

#include <QtGlobal>

// What a long job did, returned by its coroutine. The window shows the engine's fields
// instead; the headless commands turn these into their exit status.

struct ExportOutcome {
    bool finished = false; // ran to its summary (not refused, not stopped)
    bool stopped = false;
    qint64 exported = 0;
    qint64 skipped = 0;
    // Eligible assets that did not reach the destination: failed downloads, originals
    // the tool found missing, copies that could not be proven.
    qint64 notArchived = 0;
    qint64 errors = 0;
    qint64 uploadFailures = 0;

    bool complete() const { return finished && notArchived == 0 && errors == 0 && uploadFailures == 0; }
};

struct DeletionOutcome {
    qint64 deleted = 0;
    qint64 failedBatches = 0;
    qint64 notVerified = 0;
    // Items only in Google Photos wait for the second confirmation; nothing was deleted.
    bool stoppedForGoogleOnly = false;
    // Stopped while the copies were read back; nothing was deleted.
    bool stopped = false;
    // Refused before anything was checked (say, an archive inside the library).
    bool refused = false;

    bool complete() const {
        return !refused && !stopped && !stoppedForGoogleOnly && failedBatches == 0 && notVerified == 0 &&
               deleted >= 1;
    }
};
