#pragma once

#include "platform/Error.h"
#include "platform/StopHook.h"

#include <QCoro/QCoroTask>

// The version of osxphotos the installer puts in place: the export runner reads its output.
QString pinnedOsxphotosVersion();

// Whether the installed osxphotos runs and says it is the pinned version; a file that is
// there but empty, not executable or another version fails, with what it printed.
QCoro::Task<Status> checkInstalledOsxphotos(StopHook onStop);
// Whether the installed tool passed that check before in this process, unchanged since.
bool installedOsxphotosKnownGood();

// Whether the uv in the engine folder runs and says it is uv.
QCoro::Task<Status> checkUv(StopHook onStop);
