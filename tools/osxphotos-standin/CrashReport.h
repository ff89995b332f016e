#pragma once

#include <QString>

// What osxphotos does with an exception nothing caught: a message on stderr and a
// crash log in the working folder. Returns the exit code, 1.
int reportCrash(const QString &message);
