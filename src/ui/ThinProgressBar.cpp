/*
 * A QProgressBar that keeps a fraction alongside an integer value from 0 to 1000 and paints itself
 * as a rounded track with a coloured fill. The integer value stays current for screen readers,
 * while the painting uses the fraction.
 */
#include "ui/ThinProgressBar.h"

#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int steps = 1000;

} // namespace

ThinProgressBar::ThinProgressBar(QColor colour, QWidget *parent)
    : QProgressBar(parent)
    , m_colour(std::move(colour)) {
    setRange(0, steps);
    setValue(0);
    setTextVisible(false);
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThinProgressBar::setFraction(double fraction) {
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // Skips the repaint when the clamped value is unchanged; 1.2 and 1.0 both clamp to 1.
    if (clamped == m_fraction)
        return;
    m_fraction = clamped;
    // 0.4567 × 1000 rounds to 457.
    setValue(int(std::lround(m_fraction * steps)));
    update();
}

void ThinProgressBar::setColour(const QColor &colour) {
    m_colour = colour;
    update();
}

void ThinProgressBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    painter.setBrush(Theme::withOpacity(Theme::primaryText(), 0.08));
    painter.drawRoundedRect(track, 2, 2);
    // At zero, only the track is drawn.
    if (m_fraction > 0) {
        painter.setBrush(m_colour);
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * m_fraction, track.height())),
                                2, 2);
    }
}
