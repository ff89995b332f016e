/*
 * Draws a three-quarter arc whose start angle follows a looping 0 to 360 animation. It repaints on
 * every animation step, and the animation runs only between show and hide.
 */
#include "ui/SpinnerView.h"

#include "ui/Theme.h"

#include <QPainter>

SpinnerView::SpinnerView(int size, QWidget *parent)
    : QWidget(parent)
    , m_colour(Theme::secondaryText()) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Busy"));
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(800);
    // -1 loops until hideEvent calls stop().
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void SpinnerView::setColour(const QColor &colour) {
    m_colour = colour;
    update();
}

void SpinnerView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is an eighth of the width, at least 1.5: a 14-point spinner gets 1.75. The rect
    // is inset by that width so the round caps are not clipped.
    const qreal pen = qMax(1.5, width() / 8.0);
    painter.setPen(QPen(m_colour, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF circle = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt's angles run counter-clockwise in sixteenths of a degree.
    const int start = int(-(m_turn.currentValue().toDouble()) * 16) + 90 * 16;
    // Value 0 starts the arc at 12 o'clock and value 90 starts it at 3 o'clock, so the arc moves
    // clockwise. The negative span draws 270° clockwise from the start.
    painter.drawArc(circle, start, -270 * 16);
}

void SpinnerView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void SpinnerView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}
