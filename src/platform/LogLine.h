#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>

namespace Log {
Q_NAMESPACE

// Progress, success, warning, failure.
enum class LogColour { Secondary, Green, Orange, Red };
Q_ENUM_NS(LogColour)

} // namespace Log

using Log::LogColour;

// One line of the activity log.
struct LogLine {
    QString text;
    LogColour colour = LogColour::Secondary;
    // The technical side of the line (a tool's own words), shown on request; may be empty.
    QString detail = {};
    bool operator==(const LogLine &) const = default;
};

// Where a subsystem's log lines go.
using LogFunction = std::function<void(const QString &text, LogColour colour)>;

Q_DECLARE_METATYPE(LogLine)
