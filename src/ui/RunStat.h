#pragma once

#include "ui/MiniStatCard.h"

// One figure of a history entry: the count large in its colour above its label, on the
// entry's own ground rather than a card of its own.
class RunStat : public MiniStatCard {
    Q_OBJECT
public:
    RunStat(qint64 value, const QString &label, const QColor &colour, QWidget *parent = nullptr);
};
