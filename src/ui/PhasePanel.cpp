/*
 * Shows one busy phase: a header with an icon, a title and an optional "x of y" count; the current
 * file, elided to fit; a speed and ETA line; then either a thin progress bar or a spinner. It is
 * built with transparent colours and empty texts, so nothing meaningful shows until setContent
 * fills every part from one PhasePanelContent. Each call fully replaces what the previous one set.
 */
#include "ui/PhasePanel.h"

#include "ui/ElidedLabel.h"
#include "ui/SpinnerView.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"
#include "ui/ThinProgressBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Transparent placeholders keep the box, icon and bar invisible until the first setContent.
PhasePanel::PhasePanel(QWidget *parent)
    : TintedBox(Qt::transparent, Qt::transparent, parent)
    , m_icon(new SymbolLabel(QString(), Qt::transparent, 16))
    , m_title(new QLabel)
    , m_xOfY(new QLabel)
    , m_currentFile(new ElidedLabel)
    , m_speed(new QLabel)
    , m_eta(new QLabel)
    , m_bar(new ThinProgressBar(Qt::transparent))
    , m_spinner(new SpinnerView(12)) {
    m_title->setFont(Theme::font(12, QFont::Medium));
    // The count, speed and ETA share a smaller font and the secondary text colour; the file line
    // keeps the default colour.
    for (QLabel *secondary : {m_xOfY, m_speed, m_eta}) {
        secondary->setFont(Theme::font(11));
        Theme::setTextColour(secondary, Theme::secondaryText());
    }
    m_currentFile->setFont(Theme::font(11));

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(m_icon);
    header->addWidget(m_title, 1);
    header->addWidget(m_xOfY);

    auto *timing = new QHBoxLayout;
    timing->addWidget(m_speed);
    // The stretch pushes the speed to the left edge and the ETA to the right.
    timing->addStretch(1);
    timing->addWidget(m_eta);

    auto *busy = new QHBoxLayout;
    busy->addWidget(m_bar, 1, Qt::AlignVCenter);
    // The bar and the spinner share one row, and setContent keeps exactly one of them visible.
    busy->addWidget(m_spinner, 0, Qt::AlignLeft);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(5);
    layout->addLayout(header);
    layout->addWidget(m_currentFile);
    layout->addLayout(timing);
    layout->addLayout(busy);
}

void PhasePanel::setContent(const PhasePanelContent &content) {
    // Both box tints come from the accent colour, at 8% and 15% opacity.
    setColours(Theme::withOpacity(content.accentColor, 0.08), Theme::withOpacity(content.accentColor, 0.15));
    m_icon->setSymbol(content.icon, content.iconColor);
    m_title->setText(content.title);
    // The count text is cleared when there is none, so an earlier phase's count never lingers in
    // the hidden label.
    m_xOfY->setText(content.xOfY.value_or(QString()));
    m_xOfY->setVisible(content.xOfY.has_value());
    m_currentFile->setFullText(content.currentFile);
    m_speed->setText(content.speedLabel);
    m_eta->setText(content.etaLabel);
    m_bar->setColour(content.accentColor);
    // With progress 0.42 the bar shows 0.42 and the spinner hides. With no progress the fraction
    // falls back to 0, the bar hides and the spinner shows.
    m_bar->setFraction(content.progress.value_or(0));
    m_bar->setVisible(content.progress.has_value());
    m_spinner->setColour(content.accentColor);
    m_spinner->setVisible(!content.progress.has_value());
    setAccessibleName(content.title);
}

QString PhasePanel::title() const {
    return m_title->text();
}

QString PhasePanel::xOfY() const {
    return m_xOfY->text();
}

QString PhasePanel::currentFile() const {
    return m_currentFile->fullText();
}

bool PhasePanel::showsSpinner() const {
    // Uses isHidden rather than isVisible, so the answer reflects setContent even while the panel
    // itself is off screen.
    return !m_spinner->isHidden();
}

double PhasePanel::progress() const {
    // Reads the bar, so the result is 0 whenever the last content had no progress.
    return m_bar->fraction();
}
