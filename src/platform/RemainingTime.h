#pragma once

#include <QString>

// "~1h 2m left", "~14m left", "~5s left" for a number of seconds (truncated).
QString remainingTimeText(double seconds);

// "%.1f files/sec"
QString filesPerSecondText(double rate);
