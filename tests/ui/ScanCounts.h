#pragma once

#include "engine/EngineTypes.h"

// The counters of a scan that the panels word, the rest zero and the dates absent.
struct ScanCounts {
    qint64 favourited = 0;
    qint64 inAlbum = 0;
    qint64 readyOriginals = 0;
    qint64 optimisedOnly = 0;
};

inline LibraryStats scanStats(const ScanCounts &counts) {
    LibraryStats stats;
    stats.favourited = counts.favourited;
    stats.inAlbum = counts.inAlbum;
    stats.readyOriginals = counts.readyOriginals;
    stats.optimisedOnly = counts.optimisedOnly;
    return stats;
}
