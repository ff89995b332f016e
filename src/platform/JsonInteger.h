#pragma once

#include <QJsonValue>

#include <optional>

// A JSON number as a 64-bit integer, exactly: Qt keeps whole numbers as integers, so
// sizes above 2^53 survive. Fractions and out-of-range values give nothing.
std::optional<qint64> jsonInteger(const QJsonValue &value);
