#include "platform/JsonInteger.h"

std::optional<qint64> jsonInteger(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() answers 0 for numbers it cannot hold; comparing with the double
    // form tells that apart from a real 0 without losing the low bits of large values.
    const qint64 integer = value.toInteger();
    if (static_cast<double>(integer) != value.toDouble())
        return std::nullopt;
    return integer;
}
