#pragma once

#include "platform/Error.h"

#include <QCoro/QCoroTask>

// Brings the uv package manager into the engine folder: downloads its installer script
// over HTTPS from a version-pinned address, checks the script's SHA-256 when one is
// configured, and only then runs it. A failure carries the text shown after
// "Failed to install uv: ".
QCoro::Task<Status> installUv();
