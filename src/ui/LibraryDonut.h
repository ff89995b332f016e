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
