#pragma once

#include "export/ExportOutcome.h"

#include <QtGlobal>

// What a long job did, returned by its coroutine. The window shows the engine's fields
// instead; the headless commands turn these into their exit status.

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
