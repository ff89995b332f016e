/*
 * Draws an on/off switch by hand: a pill-shaped track filled blue when checked and with a faint
 * tint of the text colour when not, a white knob with a thin grey outline, and a focus ring just
 * outside the track. The track sits 2 pixels in from the widget's corner, inside the 38×24 size
 * hint, so the focus ring has room. A disabled switch keeps its colours at half opacity.
 */
#include "ui/ToggleSwitch.h"

#include "ui/Theme.h"

#include <QPainter>

namespace {
// Track geometry in pixels. The knob is inset from the track's edges by knobInset on every side.
constexpr int trackWidth = 34;
constexpr int trackHeight = 20;
constexpr int knobInset = 2;
} // namespace

ToggleSwitch::ToggleSwitch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    // Room for the focus ring around the track.
    return QSize(trackWidth + 4, trackHeight + 4);
}

// The whole widget counts as the button, including the focus margin around the track, so a click
// just outside the track still toggles it.
bool ToggleSwitch::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The offset of (2, 2) is half of the 4 extra pixels that sizeHint adds.
    const QRectF track(2, 2, trackWidth, trackHeight);
    const qreal radius = track.height() / 2;

    const QColor off = Theme::withOpacity(Theme::primaryText(), 0.18);
    QColor fill = isChecked() ? Theme::systemBlue() : off;
    if (!isEnabled())
        fill = Theme::withOpacity(fill, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    // Knob is 20 - 2*2 = 16 pixels; when checked it sits at 36 - 2 - 16 = 18, and when off at 2 +
    // 2 = 4.
    const qreal knobSize = track.height() - 2 * knobInset;
    const qreal knobX = isChecked() ? track.right() - knobInset - knobSize : track.left() + knobInset;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(knobX, track.top() + knobInset, knobSize, knobSize));

    if (hasFocus()) {
        painter.setPen(QPen(Theme::withOpacity(Theme::lightBlue(), 0.9), 2));
        painter.setBrush(Qt::NoBrush);
        // One pixel outside the track on each side; the radius grows by the same pixel so the ring
        // stays parallel to the track's curve.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}
