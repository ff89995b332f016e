/*
 * A legend row that paints its colour dot itself in the left layout margin and keeps the label and
 * the count in two labels. Each change to the label or the count rebuilds the accessible name as
 * "label: count", while a colour change only repaints.
 */
#include "ui/DonutLegendRow.h"

#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

namespace {

// Dot diameter in pixels; with dotGap it sets the left margin (7 + 6 = 13 px) that leaves room for
// the dot.
constexpr int dotSize = 7;
constexpr int dotGap = 6;

} // namespace

DonutLegendRow::DonutLegendRow(const QColor &colour, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_label(new QLabel(label))
    , m_count(new QLabel(QStringLiteral("0"))) {
    m_label->setFont(Theme::font(10));
    Theme::setTextColour(m_label, Theme::secondaryText());
    m_count->setFont(Theme::font(10, QFont::Medium));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *layout = new QHBoxLayout(this);
    // The dot is painted in the left margin.
    layout->setContentsMargins(dotSize + dotGap, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_count);
    describe();
}

void DonutLegendRow::setColour(const QColor &colour) {
    m_colour = colour;
    update();
}

void DonutLegendRow::setLabel(const QString &label) {
    m_label->setText(label);
    describe();
}

void DonutLegendRow::setCount(qint64 count) {
    // Locale grouping, so 12345 shows as "12,345" in an English locale; count() returns this
    // formatted text, not the number.
    m_count->setText(QLocale().toString(count));
    describe();
}

QString DonutLegendRow::label() const {
    return m_label->text();
}

QString DonutLegendRow::count() const {
    return m_count->text();
}

void DonutLegendRow::describe() {
    setAccessibleName(m_label->text() + QStringLiteral(": ") + m_count->text());
}

void DonutLegendRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // Centred vertically: in a row 20 px high the dot's top sits at (20 − 7) / 2 = 6.5.
    painter.drawEllipse(QRectF(0, (height() - dotSize) / 2.0, dotSize, dotSize));
}
