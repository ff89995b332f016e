#pragma once

#include <QStringList>

// Runs one headless subcommand (`arguments` without the program name) and returns the
// process exit status. Expects a QCoreApplication.
int runCli(const QStringList &arguments);

// True when `arguments` name a headless subcommand rather than the window.
bool isCliInvocation(const QStringList &arguments);
