#pragma once

#include "export/CloudDownload.h"
#include "platform/FreeSpace.h"

#include <QString>

#include <chrono>
#include <functional>

// What the export run measures and waits for; tests shorten the waits and fake the disks.
struct ExportTuning {
    std::function<double(const QString &)> freeSpace = freeSpaceGB;
    DownloadTiming download;
    std::chrono::milliseconds settleWait{3000};
    // Drive copies are recorded with their SHA-256; the export benchmark turns it off
    // to measure what the digests cost.
    bool recordDigests = true;
};
