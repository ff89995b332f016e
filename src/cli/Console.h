#pragma once

#include "engine/EngineTypes.h"

#include <QString>

class StatusLine;

// Terminal output of the headless commands.
namespace Console {

void out(const QString &text);
// One line on standard error: "orvane: " + message.
void error(const QString &message);
// A log line, coloured when its stream is a terminal.
void logLine(const LogLine &line);
// Text that belongs with the log rather than the command's result.
void note(const QString &text);
// Sends the log to standard error, so that standard output holds a JSON document alone.
void logToStandardError();
// The progress line to wipe before each line printed and to redraw after it (none: nullptr).
void setStatusLine(StatusLine *line);

} // namespace Console
