#include "ui/DateTimeText.h"

#include <QRegularExpression>

namespace {

// Qt offers only short and long date patterns. The medium one is the long pattern
// without its weekday and with the month abbreviated: "MMMM d, yyyy" gives "MMM d, yyyy",
// "dddd d MMMM yyyy" gives "d MMM yyyy".
QString mediumDatePattern(const QLocale &locale) {
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("[,\\s]*dddd[,\\s]*"));
    pattern.replace(weekday, QStringLiteral(" "));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern.trimmed();
}

} // namespace

QString mediumDateTimeText(const QDateTime &moment, const QLocale &locale) {
    const QDateTime local = moment.toLocalTime();
    return locale.toString(local.date(), mediumDatePattern(locale)) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}
