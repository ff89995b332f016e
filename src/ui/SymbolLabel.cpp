/*
 * Paints a symbolIcon centred in a fixed square, and rebuilds the icon whenever the symbol or
 * colour changes.
 */
#include "ui/SymbolLabel.h"

#include "ui/SymbolIcons.h"

#include <QPainter>

SymbolLabel::SymbolLabel(const QString &symbol, const QColor &colour, int size, QWidget *parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_icon(symbolIcon(symbol, colour)) {
    setFixedSize(size, size);
}

void SymbolLabel::setSymbol(const QString &symbol, const QColor &colour) {
    m_symbol = symbol;
    m_icon = symbolIcon(symbol, colour);
    update();
}

void SymbolLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // A disabled label asks the engine for Disabled mode, which draws the symbol at reduced
    // opacity.
    m_icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
