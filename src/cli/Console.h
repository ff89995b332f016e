#pragma once

#include "engine/EngineTypes.h"

#include <QString>

// Terminal output of the headless commands.
namespace Console {

void out(const QString &text);
// One line on standard error: "orvane: " + message.
void error(const QString &message);
// A log line, coloured when standard output is a terminal.
void logLine(const LogLine &line);

} // namespace Console
