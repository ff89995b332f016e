#pragma once

#include <QString>

#include <optional>

// What osxphotos compares to call an exported file up to date: file type bits,
// size and whole-second modification time.
struct FileSignature {
    qint64 mode = 0; // S_IFMT bits only
    qint64 size = 0;
    qint64 mtime = 0;

    bool operator==(const FileSignature &) const = default;
};

// The signature of what is at `path` (symlinks followed), or none when nothing is.
std::optional<FileSignature> fileSignature(const QString &path);
