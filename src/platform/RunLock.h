#pragma once

#include "platform/Error.h"

#include <QLockFile>

#include <memory>

// One run at a time per data folder: an export, Google upload or deletion holds this
// while it works on the records there. A lock left by a process that is gone is taken
// over; a lock held by a running one is never broken, however old.
class RunLock {
public:
    // Takes the lock in `folder` (creating the folder when missing), or says who holds it.
    static Result<std::unique_ptr<RunLock>> take(const QString &folder);

    explicit RunLock(const QString &path);

private:
    QLockFile m_file;
};
