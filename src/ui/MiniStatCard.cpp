/*
 * Shows a preformatted value over a small caption, on a faint box tinted from the primary text
 * colour so it suits light and dark palettes. The constructor routes its first value through
 * setValue, so the colour and accessible name are set exactly as on every later update.
 */
#include "ui/MiniStatCard.h"

#include "ui/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

MiniStatCard::MiniStatCard(const QString &value, const QString &label, const QColor &colour, QWidget *parent)
    : TintedBox(Theme::withOpacity(Theme::primaryText(), 0.04),
                Theme::withOpacity(Theme::primaryText(), 0.08), parent)
    , m_value(new QLabel)
    , m_label(new QLabel(label)) {
    m_value->setFont(Theme::font(17, QFont::DemiBold));
    m_label->setFont(Theme::font(10));
    Theme::setTextColour(m_label, Theme::secondaryText());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    layout->addWidget(m_value);
    layout->addWidget(m_label);
    // Must come after both labels exist, since setValue reads the label text to build the
    // accessible name.
    setValue(value, colour);
}

void MiniStatCard::setValue(const QString &value, const QColor &colour) {
    m_value->setText(value);
    Theme::setTextColour(m_value, colour);
    // The accessible name reads "label: value", for example "Archived: 12". Both setters rebuild
    // it, so it never lags behind either part.
    setAccessibleName(m_label->text() + QStringLiteral(": ") + value);
}

void MiniStatCard::setLabel(const QString &label) {
    m_label->setText(label);
    setAccessibleName(label + QStringLiteral(": ") + m_value->text());
}

QString MiniStatCard::value() const {
    return m_value->text();
}

QString MiniStatCard::label() const {
    return m_label->text();
}
