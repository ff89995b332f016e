/*
 * Sends all headless output through one print function that writes UTF-8 to a C stream and flushes
 * it at once. It wipes the registered progress line first and redraws it afterwards, so progress
 * and text never mix. Log lines and notes go to standard output until logToStandardError switches
 * them; out always writes to standard output and error to standard error.
 */
#include "cli/Console.h"

#include "cli/StatusLine.h"

#include <cstdio>
#include <unistd.h>

namespace {

FILE *logStream = stdout;
StatusLine *statusLine = nullptr;

const char *colourCode(LogColour colour) {
    switch (colour) {
    case LogColour::Green:
        return "\033[32m";
    case LogColour::Orange:
        return "\033[33m";
    case LogColour::Red:
        return "\033[31m";
    case LogColour::Secondary:
        break;
    }
    // Secondary falls through to the dim code.
    return "\033[2m";
}

void print(FILE *stream, const QString &text) {
    if (statusLine)
        statusLine->clear();
    std::fputs(text.toUtf8().constData(), stream);
    // Flushing before restore keeps the text ahead of the redrawn progress line.
    std::fflush(stream);
    if (statusLine)
        statusLine->restore();
}

} // namespace

namespace Console {

void out(const QString &text) {
    print(stdout, text);
}

void error(const QString &message) {
    print(stderr, QStringLiteral("orvane: ") + message + QLatin1Char('\n'));
}

void logLine(const LogLine &line) {
    // Colour codes are added only when the stream is a terminal, so piped or redirected logs stay
    // plain. A coloured line ends with the reset code before its newline.
    if (::isatty(::fileno(logStream)))
        print(logStream,
              QString::fromLatin1(colourCode(line.colour)) + line.text + QStringLiteral("\033[0m\n"));
    else
        print(logStream, line.text + QLatin1Char('\n'));
}

void note(const QString &text) {
    print(logStream, text);
}

void logToStandardError() {
    logStream = stderr;
}

void setStatusLine(StatusLine *line) {
    statusLine = line;
}

} // namespace Console
