#pragma once

#include <QString>

#include <optional>

// The RAW half of a RAW+JPEG pair.
struct RawOriginal {
    QString path;   // where the library keeps it; empty when unknown
    QString suffix; // ".cr2": the RAW's exported name is the JPEG's stem plus this
};

// The full-size rendering of an edited photo or video.
struct EditedVersion {
    QString path;      // where the library keeps it; empty when it is not there
    QString extension; // "jpeg": its exported name is the original's stem, "_edited" and this
};

// A photo of the library as the exporter needs it.
struct SourcePhoto {
    QString uuid;
    QString originalName;    // "IMG_0001.JPG", or the library file's name when the library has none
    QString libraryFileName; // "<UUID>.jpeg"
    // Seconds since 1970 on the photo's own wall clock (UTC when its zone is unknown).
    qint64 createdWallClock = 0;
    QString originalPath; // the main original; it may be absent on disk
    std::optional<RawOriginal> raw;
    std::optional<EditedVersion> edited;
};
