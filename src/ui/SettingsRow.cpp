/*
 * Draws one settings line as a button whose layout holds an icon, the label, the value and, when
 * an action is given, a chevron, with a click running that action. Rows without an action take no
 * focus and paint nothing of their own, so they read as plain lines. Rows with one paint a hover
 * or press tint and a focus ring behind the layout's child labels.
 */
#include "ui/SettingsRow.h"

#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SettingsRow::SettingsRow(const QString &icon, const QString &label, const QString &value, Action action,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_label(label)
    , m_value(value)
    , m_action(std::move(action)) {
    auto *labelText = new QLabel(label);
    labelText->setFont(Theme::font(13));
    auto *valueText = new QLabel(value);
    valueText->setObjectName(QStringLiteral("settingsValue"));
    valueText->setFont(Theme::font(12));
    // The value is display text only, not selectable or clickable as text.
    valueText->setTextInteractionFlags(Qt::NoTextInteraction);
    Theme::setTextColour(valueText, Theme::secondaryText());
    // Inside a button a label would take the button's text role, not the colour set here.
    valueText->setForegroundRole(QPalette::WindowText);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(new SymbolLabel(icon, Theme::deepBlue(), 18));
    row->addWidget(labelText);
    row->addStretch(1);
    row->addWidget(valueText);
    // The button's own text is the label even though the layout's labels draw it; the accessible
    // name adds the value after a colon, e.g. "Support: address", or is the label alone when the
    // value is empty.
    setText(label);
    setAccessibleName(value.isEmpty() ? label : label + QStringLiteral(": ") + value);

    if (m_action) {
        row->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), Theme::tertiaryText(), 12));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover); // repaints on entering and leaving, for the highlight
        connect(this, &QAbstractButton::clicked, this, [this] { m_action(); });
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
}

// The size comes straight from the row layout of icon, texts and chevron.
QSize SettingsRow::sizeHint() const {
    return layout()->sizeHint();
}

void SettingsRow::paintEvent(QPaintEvent *) {
    if (!m_action)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A press gives a 10% tint and a hover 5%, inset 2 px by 1 px so the tint sits inside the
    // row's edges.
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Theme::primaryText(), isDown() ? 0.10 : 0.05));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6, 6);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::withOpacity(Theme::lightBlue(), 0.9), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }
}
