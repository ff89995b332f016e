/*
 * Shows five requirement rows under a heading and ticks each one from a single checkPassword
 * result. setPassword stores the text returned by password() and then updates every row, so it has
 * to be called on each edit for the ticks to keep up. Rows start unmet until the first call.
 */
#include "ui/PasswordRequirementsView.h"

#include "account/PasswordRules.h"
#include "ui/RequirementRow.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Each row gets an object name, such as "lengthRequirement", so it can be found by name.
RequirementRow *makeRow(const QString &label, const QString &name) {
    auto *row = new RequirementRow(label);
    row->setObjectName(name);
    return row;
}

} // namespace

PasswordRequirementsView::PasswordRequirementsView(QWidget *parent)
    : QWidget(parent)
    , m_length(makeRow(QStringLiteral("At least 8 characters"), QStringLiteral("lengthRequirement")))
    , m_uppercase(makeRow(QStringLiteral("One uppercase letter"), QStringLiteral("uppercaseRequirement")))
    , m_lowercase(makeRow(QStringLiteral("One lowercase letter"), QStringLiteral("lowercaseRequirement")))
    , m_number(makeRow(QStringLiteral("One number"), QStringLiteral("numberRequirement")))
    , m_symbol(makeRow(QStringLiteral("One symbol (e.g. !@#$)"), QStringLiteral("symbolRequirement"))) {
    auto *heading = new QLabel(QStringLiteral("Password requirements"));
    heading->setFont(Theme::font(11, QFont::Medium));
    Theme::setTextColour(heading, Theme::secondaryText());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(heading);
    // The order of this list is the order the rows appear on screen.
    for (RequirementRow *row : {m_length, m_uppercase, m_lowercase, m_number, m_symbol})
        layout->addWidget(row);
    // The heading text doubles as the widget's accessible name.
    setAccessibleName(heading->text());
}

void PasswordRequirementsView::setPassword(const QString &password) {
    m_password = password;
    // One call judges every rule, and each row takes only its own flag, so a failing rule never
    // hides whether the others pass.
    const PasswordChecks checks = checkPassword(password);
    m_length->setMet(checks.length);
    m_uppercase->setMet(checks.uppercase);
    m_lowercase->setMet(checks.lowercase);
    m_number->setMet(checks.number);
    m_symbol->setMet(checks.symbol);
}
