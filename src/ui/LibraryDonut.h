#pragma once

#include "engine/EngineTypes.h"

#include <QColor>
#include <QList>
#include <QWidget>

// One arc of the ring: the part of a full turn from `offset` to `offset + fraction`.
struct DonutSegment {
    double fraction = 0;
    double offset = 0;
    QColor color;
    double lineWidth = 10;
};

// Where each asset of a scan went, in the ring's order: every asset counts in exactly one
// part, so the parts add up to the library's total. "Other" (the wrong kind for the rules,
// Live Photos, no date or no original) is the part of the ring left bare.
struct ScanPart {
    QString label;
    qint64 count = 0;
    QColor colour;
    const char *objectName = "";
};
QList<ScanPart> scanParts(const LibraryStats &stats, bool localOnly);

// The ring chart of a scan: a faint full ring with five arcs clockwise from the top (too
// recent, favourited, in album, ready, iCloud only) and the ready count in the centre.
class LibraryDonut : public QWidget {
    Q_OBJECT
public:
    explicit LibraryDonut(QWidget *parent = nullptr);

    void setStats(const LibraryStats &stats, bool localOnly);

    // The five arcs for `stats`, in drawing order.
    static QList<DonutSegment> segmentsFor(const LibraryStats &stats, bool localOnly);
    QList<DonutSegment> segments() const { return m_segments; }
    QString centreText() const { return m_centreText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DonutSegment> m_segments;
    QString m_centreText;
};
