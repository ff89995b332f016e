#include "ui/LibraryDonut.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int side = 84;
constexpr double ringWidth = 10;
constexpr int sixteenthsPerTurn = 360 * 16;

} // namespace

LibraryDonut::LibraryDonut(QWidget *parent)
    : QWidget(parent) {
    setFixedSize(side, side);
    setStats({}, false);
}

QList<DonutSegment> LibraryDonut::segmentsFor(const LibraryStats &stats, bool localOnly) {
    // Totals of 0 and 1 both divide by 1, so an empty library draws no arc at all.
    const double d = stats.total < 2 ? 1.0 : double(stats.total);
    const QColor iCloudColour =
        localOnly ? Theme::withOpacity(Theme::grey(), 0.30) : Theme::withOpacity(Theme::systemBlue(), 0.45);
    const std::pair<qint64, QColor> parts[] = {
        {stats.tooRecent, Theme::withOpacity(Theme::systemBlue(), 0.35)},
        {stats.favourited, Theme::withOpacity(Theme::green(), 0.50)},
        {stats.inAlbum, Theme::withOpacity(Theme::purple(), 0.45)},
        {stats.readyOriginals, Theme::lightBlue()},
        {stats.optimisedOnly, iCloudColour},
    };
    QList<DonutSegment> segments;
    qint64 before = 0;
    for (const auto &[count, colour] : parts) {
        segments.append(
            {.fraction = count / d, .offset = before / d, .color = colour, .lineWidth = ringWidth});
        before += count;
    }
    return segments;
}

void LibraryDonut::setStats(const LibraryStats &stats, bool localOnly) {
    m_segments = segmentsFor(stats, localOnly);
    m_centreText = QString::number(stats.readyOriginals + stats.optimisedOnly);
    setAccessibleName(
        QStringLiteral("Library chart: %1 ready of %2 items").arg(m_centreText).arg(stats.total));
    update();
}

void LibraryDonut::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(Theme::withOpacity(Theme::primaryText(), 0.07), ringWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);

    // Qt measures angles counter-clockwise from three o'clock; the arcs run clockwise
    // from twelve o'clock.
    for (const DonutSegment &segment : m_segments) {
        const int span = int(std::lround(segment.fraction * sixteenthsPerTurn));
        if (span <= 0)
            continue;
        const int start = 90 * 16 - int(std::lround(segment.offset * sixteenthsPerTurn));
        painter.setPen(QPen(segment.color, segment.lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, start, -span);
    }

    const QFont countFont = Theme::font(15, QFont::DemiBold);
    const QFont wordFont = Theme::font(9);
    const QFontMetricsF countMetrics(countFont);
    const QFontMetricsF wordMetrics(wordFont);
    const double blockHeight = countMetrics.height() + wordMetrics.height() - 2;
    const double top = (height() - blockHeight) / 2;
    painter.setPen(Theme::primaryText());
    painter.setFont(countFont);
    painter.drawText(QRectF(0, top, width(), countMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                     m_centreText);
    painter.setFont(wordFont);
    painter.setPen(Theme::secondaryText());
    painter.drawText(QRectF(0, top + countMetrics.height() - 2, width(), wordMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("ready"));
}
