#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// A moment as the locale writes it with a medium date and a short time
// ("Dec 13, 2026, 3:57 AM" in the US, "13 Dec 2026, 03:57" in Britain), in local time.
QString mediumDateTimeText(const QDateTime &moment, const QLocale &locale = QLocale());
