/*
 * A rule row: a medium-weight label over a wrapping subtitle, with a switch centred at the right.
 * It stores no state of its own: isOn and setOn read and write the switch directly. User clicks
 * are forwarded as switched, while setOn only changes the checked state.
 */
#include "ui/RuleToggle.h"

#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

RuleToggle::RuleToggle(const QString &label, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label))
    , m_subtitle(new QLabel(subtitle))
    , m_switch(new ToggleSwitch(label)) {
    m_label->setFont(Theme::font(12, QFont::Medium));
    m_subtitle->setFont(Theme::font(11));
    m_subtitle->setWordWrap(true);
    Theme::setTextColour(m_subtitle, Theme::secondaryText());
    // Locked, the rule stays readable: the palette's own disabled grey is too faint to read.
    QPalette locked = m_label->palette();
    // Only the disabled WindowText role is replaced, so the enabled look is unchanged.
    locked.setColor(QPalette::Disabled, QPalette::WindowText, Theme::secondaryText());
    m_label->setPalette(locked);
    // The subtitle doubles as the switch's accessible description, and setSubtitle keeps the two
    // in step.
    m_switch->setAccessibleDescription(subtitle);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_label);
    texts->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    // Forwards clicked rather than a checked-state change, so setOn from a refresh never reaches
    // the engine as a user choice.
    connect(m_switch, &ToggleSwitch::clicked, this, &RuleToggle::switched);
}

void RuleToggle::setSubtitle(const QString &subtitle) {
    m_subtitle->setText(subtitle);
    m_switch->setAccessibleDescription(subtitle);
}

QString RuleToggle::label() const {
    return m_label->text();
}

QString RuleToggle::subtitle() const {
    return m_subtitle->text();
}

void RuleToggle::setOn(bool on) {
    m_switch->setChecked(on);
}

bool RuleToggle::isOn() const {
    return m_switch->isChecked();
}
