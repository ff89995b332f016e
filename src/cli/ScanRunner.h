#pragma once

#include "platform/Error.h"

#include <QCoro/QCoroTask>

class OrvaneViewModel;

// Starts the engine's scan and waits for it; an Error when the library refused access.
QCoro::Task<Status> scanThroughEngine(OrvaneViewModel &engine);
