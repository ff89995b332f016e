#pragma once

#include <QString>

// Now, in the forms Python's datetime.isoformat() gives: microseconds unless zero.
namespace IsoTime {

// Local time without a zone: "2024-05-04T10:11:12.345678".
QString localNow();
// UTC with its offset: "2024-05-04T08:11:12.345678+00:00".
QString utcNow();

} // namespace IsoTime
