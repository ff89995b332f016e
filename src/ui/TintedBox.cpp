/*
 * A frame painted as a rounded rectangle with a fill colour and an optional one-pixel outline.
 */
#include "ui/TintedBox.h"

#include <QPainter>

TintedBox::TintedBox(QColor fill, QColor outline, QWidget *parent)
    : QFrame(parent)
    , m_fill(std::move(fill))
    , m_outline(std::move(outline)) {}

void TintedBox::setColours(QColor fill, QColor outline) {
    m_fill = std::move(fill);
    m_outline = std::move(outline);
    update();
}

void TintedBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A fully transparent outline draws no stroke at all.
    painter.setPen(m_outline.alpha() ? QPen(m_outline, 1) : Qt::NoPen);
    painter.setBrush(m_fill);
    // The half-pixel inset keeps the one-pixel stroke inside the widget and on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
