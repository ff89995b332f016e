/*
 * Builds a tinted one-message notice: a symbol pinned to the top left beside word-wrapping,
 * mouse-selectable text that takes the rest of the width. The one colour supplies both box tints
 * (10% and 30% opacity), the symbol and the text, which is darkened on light palettes.
 */
#include "ui/MessageBanner.h"

#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// The system colours are bright; on a light ground their text needs a darker shade to read.
QColor readableOnPalette(const QColor &colour) {
    // darker(135) divides the brightness by 1.35, so a colour at full brightness ends at about
    // 74%; on a dark palette the colour is kept unchanged.
    return Theme::isDarkPalette() ? colour : colour.darker(135);
}

} // namespace

MessageBanner::MessageBanner(const QString &icon, const QColor &colour, QWidget *parent)
    : TintedBox(Theme::withOpacity(colour, 0.1), Theme::withOpacity(colour, 0.3), parent)
    , m_text(new QLabel) {
    m_text->setFont(Theme::font(12));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Theme::setTextColour(m_text, readableOnPalette(colour));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(icon, colour, 14), 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
}

void MessageBanner::setText(const QString &text) {
    m_text->setText(text);
    // The accessible name follows the text, so a screen reader announces the current message
    // rather than an earlier one.
    setAccessibleName(text);
}

QString MessageBanner::text() const {
    return m_text->text();
}
