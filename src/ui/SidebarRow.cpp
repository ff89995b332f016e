/*
 * Paints one sidebar tab as a custom button: a rounded highlight, a themed icon, the label on the
 * left and an optional trailing text on the right. Selection changes the text colour, so the icon
 * is rebuilt in that colour each time setSelected runs.
 */
#include "ui/SidebarRow.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>

SidebarRow::SidebarRow(const QString &tab, const QString &symbol, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_tab(tab)
    , m_symbol(symbol)
    , m_icon(symbolIcon(symbol, textColour())) {
    setText(label);
    setFont(Theme::font(13));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

void SidebarRow::setSelected(bool selected) {
    m_selected = selected;
    m_icon = symbolIcon(m_symbol, textColour());
    update();
}

void SidebarRow::setTrailingText(const QString &text) {
    m_trailing = text;
    // The trailing text also becomes the accessible description, read after the name.
    setAccessibleDescription(text);
    update();
}

QColor SidebarRow::textColour() const {
    return m_selected ? Theme::deepBlueText() : Theme::primaryText();
}

QSize SidebarRow::sizeHint() const {
    // A fixed base width of 160; the height is one text line plus 14 px, which leaves 7 px above
    // and below the vertically centred text.
    return QSize(160, fontMetrics().height() + 14);
}

void SidebarRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 1, -4, -1);
    // The focus ring shows once the keyboard has moved the focus, as the platform's own do.
    const bool focusRing = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    // A press alone fills with transparent and draws no pen, so only selection or the focus ring
    // is ever visible.
    if (m_selected || focusRing || isDown()) {
        painter.setPen(focusRing ? QPen(Theme::withOpacity(Theme::lightBlue(), 0.8), 1.5) : Qt::NoPen);
        painter.setBrush(m_selected ? Theme::withOpacity(Theme::deepBlue(), 0.12) : Qt::transparent);
        painter.drawRoundedRect(box, 6, 6);
    }
    const int iconSize = 16;
    const QRect icon(int(box.left()) + 8, (height() - iconSize) / 2, iconSize, iconSize);
    m_icon.paint(&painter, icon);
    painter.setPen(textColour());
    painter.setFont(font());
    // The text rect starts 9 px right of the icon and ends about 8 px short of the box's right
    // edge, so label and trailing text share one span, aligned left and right.
    const QRect text(icon.right() + 9, 0, int(box.right()) - icon.right() - 17, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, this->text());
    if (!m_trailing.isEmpty()) {
        painter.setPen(Theme::secondaryText());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignRight, m_trailing);
    }
}
