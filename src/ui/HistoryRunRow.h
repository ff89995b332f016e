#pragma once

#include "engine/ArchiveRun.h"
#include "ui/TintedBox.h"

#include <QStringList>

// One archive run: when, where, how much, the rules in force and its figures.
class HistoryRunRow : public TintedBox {
    Q_OBJECT
public:
    explicit HistoryRunRow(const ArchiveRun &run, QWidget *parent = nullptr);

    // The rules in force, in the order they are shown ("Older than 1 year", "Videos only", …).
    static QStringList tagsFor(const ArchiveRun &run);
};
