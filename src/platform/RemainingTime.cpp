/*
 * Formats progress as short labels: 7199.5 seconds truncates to 7199 and reads "~1h 59m left",
 * while 59.9 reads "~59s left".
 */
#include "platform/RemainingTime.h"

QString remainingTimeText(double seconds) {
    const qint64 s = static_cast<qint64>(seconds);
    if (s >= 3600)
        return QStringLiteral("~%1h %2m left").arg(s / 3600).arg((s % 3600) / 60);
    if (s >= 60)
        return QStringLiteral("~%1m left").arg(s / 60);
    return QStringLiteral("~%1s left").arg(s);
}

QString filesPerSecondText(double rate) {
    return QString::asprintf("%.1f files/sec", rate);
}
