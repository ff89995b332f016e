/*
 * A collapsible detail text under a "Details" tool button. setDetail fills the label and shows the
 * whole widget only when that text is non-empty, and each click flips the label's visibility and
 * turns the arrow between right and down. The open state is read from the label itself, so no
 * separate flag can drift from what is on screen.
 */
#include "ui/DetailsDisclosure.h"

#include "ui/Theme.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

DetailsDisclosure::DetailsDisclosure(QWidget *parent)
    : QWidget(parent)
    , m_button(new QToolButton)
    , m_text(new QLabel) {
    m_button->setObjectName(QStringLiteral("detailsButton"));
    m_button->setText(QStringLiteral("Details"));
    m_button->setAutoRaise(true);
    m_button->setArrowType(Qt::RightArrow);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setFont(Theme::font(11));
    m_button->setCursor(Qt::PointingHandCursor);
    m_text->setObjectName(QStringLiteral("detailsText"));
    m_text->setFont(Theme::font(10));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Theme::setTextColour(m_text, Theme::secondaryText());
    // Starts closed; isOpen reads this hidden state.
    m_text->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    column->addWidget(m_text);
    connect(m_button, &QToolButton::clicked, this, &DetailsDisclosure::toggle);
    // Stays hidden until setDetail receives a non-empty text.
    setVisible(false);
}

void DetailsDisclosure::setDetail(const QString &detail) {
    m_text->setText(detail);
    m_button->setAccessibleDescription(detail);
    // An empty detail hides the whole widget but leaves the label's own open or closed state as it
    // was.
    setVisible(!detail.isEmpty());
}

QString DetailsDisclosure::detail() const {
    return m_text->text();
}

bool DetailsDisclosure::isOpen() const {
    // isHidden reports the label's own flag, so this stays true even while the whole widget is
    // hidden.
    return !m_text->isHidden();
}

void DetailsDisclosure::toggle() {
    const bool open = !isOpen();
    m_text->setVisible(open);
    m_button->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}
