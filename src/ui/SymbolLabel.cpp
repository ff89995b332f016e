#include "ui/SymbolLabel.h"

#include "ui/SymbolIcons.h"

#include <QPainter>

SymbolLabel::SymbolLabel(const QString &symbol, const QColor &colour, int size, QWidget *parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_colour(colour)
    , m_size(size) {
    setFixedSize(size, size);
}

void SymbolLabel::setSymbol(const QString &symbol, const QColor &colour) {
    m_symbol = symbol;
    m_colour = colour;
    update();
}

void SymbolLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    symbolIcon(m_symbol, m_colour)
        .paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
