#pragma once

#include "platform/Error.h"

#include <QString>

// Copies of originals into the destination. The bytes go to a file without a name
// in the target folder (or a hidden temporary one where the file system has no
// unnamed files), and only a complete copy gets its real name: a kill never leaves
// a partial file under that name. Only the bytes are copied; the new file's times
// are the copy's own. Ctrl-C stops a copy and discards it.
namespace FileCopy {

enum class Staging {
    Unnamed, // falls back to Named where the file system cannot do it
    Named,
};

// Writes a copy of `source` as `target`, which must not exist: if something took
// the name meanwhile, nothing is replaced and the copy fails.
Status copyNew(const QString &source, const QString &target, Staging staging = Staging::Unnamed);

// Writes a copy of `source` over `target` in one step.
Status copyReplacing(const QString &source, const QString &target, Staging staging = Staging::Unnamed);

// Flushes the file system holding `path` to its device.
void syncFileSystem(const QString &path);

} // namespace FileCopy
