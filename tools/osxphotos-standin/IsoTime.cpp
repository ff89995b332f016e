/*
 * Formats the current instant as ISO 8601 text in local time or UTC, taken from one clock reading.
 */
#include "IsoTime.h"

#include <chrono>
#include <ctime>

namespace IsoTime {

namespace {

QString isoNow(bool utc) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The fraction comes from the same reading as the seconds, so both describe one instant: a
    // reading of 12.345678 s gives 345678.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm parts{};
    if (utc)
        gmtime_r(&seconds, &parts);
    else
        localtime_r(&seconds, &parts);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    QString iso = QString::fromLatin1(text);
    // A whole second prints no fraction, as isoformat() does; otherwise it is padded to six
    // digits, so 4500 µs gives ".004500".
    if (micros != 0)
        iso += QStringLiteral(".%1").arg(qint64(micros), 6, 10, QLatin1Char('0'));
    return utc ? iso + QStringLiteral("+00:00") : iso;
}

} // namespace

QString localNow() {
    return isoNow(false);
}

QString utcNow() {
    return isoNow(true);
}

} // namespace IsoTime
