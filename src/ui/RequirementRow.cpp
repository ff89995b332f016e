/*
 * Draws one checklist line, a small status symbol beside a label. setMet switches the symbol, its
 * colour and the label colour together. The constructor calls setMet(false), so a new row starts
 * in the same state, with the same accessible text, as any unmet row.
 */
#include "ui/RequirementRow.h"

#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QColor unmetColour() {
    // The primary text colour at 35% opacity, so the dimmed circle follows light and dark
    // palettes.
    return Theme::withOpacity(Theme::primaryText(), 0.35);
}

} // namespace

RequirementRow::RequirementRow(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_icon(new SymbolLabel(QStringLiteral("circle"), unmetColour(), 12))
    , m_label(new QLabel(label)) {
    m_label->setFont(Theme::font(11));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_icon);
    row->addWidget(m_label, 1);
    setMet(false);
}

void RequirementRow::setMet(bool met) {
    m_met = met;
    if (met)
        m_icon->setSymbol(QStringLiteral("checkmark.circle.fill"), Theme::green());
    else
        m_icon->setSymbol(QStringLiteral("circle"), unmetColour());
    // The label also dims while unmet, so met rules stand out by text as well as by icon.
    Theme::setTextColour(m_label, met ? Theme::primaryText() : Theme::secondaryText());
    setAccessibleName(m_label->text());
    // The state goes in the description and the rule text stays the name, for example "One number"
    // with "Not met".
    setAccessibleDescription(met ? QStringLiteral("Met") : QStringLiteral("Not met"));
}

QString RequirementRow::label() const {
    return m_label->text();
}
