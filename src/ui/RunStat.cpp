#include "ui/RunStat.h"

#include <QLayout>

RunStat::RunStat(qint64 value, const QString &label, const QColor &colour, QWidget *parent)
    : MiniStatCard(QString::number(value), label, colour, parent) {
    setColours(Qt::transparent);
    // Without a card of its own the figure lines up with the entry's other lines.
    layout()->setContentsMargins(0, 2, 18, 0);
}
