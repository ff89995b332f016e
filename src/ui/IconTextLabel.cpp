/*
 * Pairs a symbol with a text in one colour. The icon is one point larger than the text, truncated
 * to an int, so 12 points gives a 13 icon and 11.5 gives 12.
 */
#include "ui/IconTextLabel.h"

#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

IconTextLabel::IconTextLabel(const QString &symbol, const QColor &colour, double points, QWidget *parent)
    : QWidget(parent)
    , m_icon(new SymbolLabel(symbol, colour, int(points + 1)))
    , m_text(new QLabel) {
    m_text->setFont(Theme::font(points));
    Theme::setTextColour(m_text, colour);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
}

// The accessible name follows the text, so assistive tools read the same words.
void IconTextLabel::setText(const QString &text) {
    m_text->setText(text);
    setAccessibleName(text);
}

QString IconTextLabel::text() const {
    return m_text->text();
}
