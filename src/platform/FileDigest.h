#pragma once

#include "platform/Error.h"

#include <QString>

#include <functional>

// SHA-256 of a file's bytes, as 64 lower-case hex digits. Reads the file from start to
// end in large blocks; meant for a worker thread, never the event loop.
//
// `cancelled` is asked between blocks and ends the read early with an error;
// `progress` hears the number of bytes read since its last call.
struct DigestHooks {
    std::function<bool()> cancelled;
    std::function<void(qint64)> progress;
};

Result<QString> sha256OfFile(const QString &path, const DigestHooks &hooks = {});
