/*
 * Draws the scan's ring chart in a fixed 84-pixel square. scanParts divides the library into
 * labelled, coloured parts, and segmentsFor turns every part but the last into fractions of a turn
 * laid end to end. setStats stores those segments and the ready count for painting. paintEvent
 * draws a faint full track, then each arc over it clockwise from the top, then the ready count
 * with the word "ready" beneath it.
 */
#include "ui/LibraryDonut.h"

#include "ui/Theme.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int side = 84;
constexpr double ringWidth = 10;
// QPainter measures arc angles in sixteenths of a degree, so a full turn is 5760.
constexpr int sixteenthsPerTurn = 360 * 16;

QColor ringTrack() {
    return Theme::withOpacity(Theme::primaryText(), 0.14);
}

} // namespace

LibraryDonut::LibraryDonut(QWidget *parent)
    : QWidget(parent) {
    setFixedSize(side, side);
    // It starts from empty stats, where every segment has fraction 0, so only the track and "0"
    // are drawn.
    setStats({}, false);
}

// Colours that differ in lightness as well as hue, and stay visible on a dark palette.
QList<ScanPart> scanParts(const LibraryStats &stats, bool localOnly) {
    // With localOnly, the fifth part reads "Skipped" in a 40% grey instead of "iCloud only" in
    // deep blue; its object name is the same either way.
    QList<ScanPart> parts = {
        {QStringLiteral("Too recent"), stats.tooRecent, Theme::grey(), "legendTooRecent"},
        {QStringLiteral("Favourited"), stats.favourited, Theme::green(), "legendFavourited"},
        {QStringLiteral("In album"), stats.inAlbum, Theme::purple(), "legendInAlbum"},
        {QStringLiteral("Ready"), stats.readyOriginals, Theme::lightBlue(), "legendReady"},
        {localOnly ? QStringLiteral("Skipped") : QStringLiteral("iCloud only"), stats.optimisedOnly,
         localOnly ? Theme::withOpacity(Theme::grey(), 0.40) : Theme::deepBlue(), "legendICloud"},
    };
    qint64 counted = 0;
    for (const ScanPart &part : parts)
        counted += part.count;
    // "Other" is whatever the five parts leave of the total, floored at 0: a total of 100 with
    // parts summing to 90 gives 10, and parts that overrun the total give 0 rather than a negative
    // count.
    parts.append(
        {QStringLiteral("Other"), std::max<qint64>(0, stats.total - counted), ringTrack(), "legendOther"});
    return parts;
}

QList<DonutSegment> LibraryDonut::segmentsFor(const LibraryStats &stats, bool localOnly) {
    // Totals of 0 and 1 both divide by 1, so an empty library draws no arc at all.
    const double d = stats.total < 2 ? 1.0 : double(stats.total);
    QList<ScanPart> parts = scanParts(stats, localOnly);
    parts.removeLast(); // the bare track shows the rest
    QList<DonutSegment> segments;
    // Each offset is the sum of the earlier counts over the divisor: counts of 10 and 20 in a
    // total of 100 give fraction 0.1 at offset 0, then fraction 0.2 at offset 0.1.
    qint64 before = 0;
    for (const ScanPart &part : parts) {
        segments.append(
            {.fraction = part.count / d, .offset = before / d, .color = part.colour, .lineWidth = ringWidth});
        before += part.count;
    }
    return segments;
}

void LibraryDonut::setStats(const LibraryStats &stats, bool localOnly) {
    m_segments = segmentsFor(stats, localOnly);
    // The centre shows the ready count with the locale's digit grouping, for example "12,345" in
    // an English locale.
    m_centreText = QLocale().toString(stats.readyOriginals);
    setAccessibleName(QStringLiteral("Library chart: %1 ready of %2 items")
                          .arg(m_centreText, QLocale().toString(stats.total)));
    update();
}

void LibraryDonut::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is inset by half the pen width, so the 10-pixel stroke, which is centred on the
    // path, stays inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ringTrack(), ringWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);

    // Qt measures angles counter-clockwise from three o'clock; the arcs run clockwise
    // from twelve o'clock.
    for (const DonutSegment &segment : m_segments) {
        // A quarter (0.25) gives 1440 sixteenths; a fraction that rounds below one sixteenth of a
        // degree draws nothing.
        const int span = int(std::lround(segment.fraction * sixteenthsPerTurn));
        if (span <= 0)
            continue;
        // The arc starts at twelve o'clock (90 × 16 = 1440) minus its offset, and the negative
        // span runs clockwise: an offset of 0.25 starts at 0, which is three o'clock.
        const int start = 90 * 16 - int(std::lround(segment.offset * sixteenthsPerTurn));
        painter.setPen(QPen(segment.color, segment.lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, start, -span);
    }

    const QFont countFont = Theme::font(15, QFont::DemiBold);
    const QFont wordFont = Theme::font(9);
    const QFontMetricsF countMetrics(countFont);
    const QFontMetricsF wordMetrics(wordFont);
    // The two text lines overlap by 2 pixels so they sit closer together, and the block is centred
    // vertically in the widget.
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
