#include "cli/Console.h"

#include <cstdio>
#include <unistd.h>

namespace {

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
    return "\033[2m";
}

} // namespace

namespace Console {

void out(const QString &text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void error(const QString &message) {
    std::fputs(("orvane: " + message + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void logLine(const LogLine &line) {
    static const bool terminal = ::isatty(STDOUT_FILENO);
    if (terminal)
        out(QString::fromLatin1(colourCode(line.colour)) + line.text + QStringLiteral("\033[0m\n"));
    else
        out(line.text + QLatin1Char('\n'));
}

} // namespace Console
