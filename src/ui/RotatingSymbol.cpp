/*
 * Paints an icon rotated about its own centre. turnTo animates the angle over 200 ms with
 * ease-in-out, and each animation step stores the new angle and repaints.
 */
#include "ui/RotatingSymbol.h"

#include "ui/SymbolIcons.h"

#include <QPainter>

RotatingSymbol::RotatingSymbol(const QString &symbol, const QColor &colour, int size, QWidget *parent)
    : QWidget(parent)
    , m_icon(symbolIcon(symbol, colour)) {
    setFixedSize(size, size);
    m_turn.setDuration(200);
    m_turn.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void RotatingSymbol::turnTo(double degrees) {
    m_target = degrees;
    m_turn.stop();
    // The turn starts from the current angle, even mid-animation, so quick reversals never jump.
    // For example, at 45° of a turn from 0 to 90, turnTo(0) runs from 45 back to 0.
    m_turn.setStartValue(m_angle);
    m_turn.setEndValue(degrees);
    m_turn.start();
}

void RotatingSymbol::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rotates about the widget centre: the origin moves to the centre, the painter rotates, and
    // the origin moves back before painting.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    painter.translate(-width() / 2.0, -height() / 2.0);
    m_icon.paint(&painter, rect());
}
