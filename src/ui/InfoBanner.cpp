/*
 * Builds a tinted notice: `colour` at 10% for the fill and 25% for the border, with the icon
 * top-aligned at the start of a row and the title above the message beside it. The setters keep
 * each line hidden while it is empty. addTrailingWidget appends after the stretching text column.
 */
#include "ui/InfoBanner.h"

#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

InfoBanner::InfoBanner(const QString &icon, const QColor &colour, const QString &title,
                       const QString &message, QWidget *parent)
    : TintedBox(Theme::withOpacity(colour, 0.1), Theme::withOpacity(colour, 0.25), parent)
    , m_icon(new SymbolLabel(icon, colour, 18))
    , m_title(new QLabel(title))
    , m_message(new QLabel(message))
    , m_row(new QHBoxLayout(this)) {
    m_title->setFont(Theme::font(12, QFont::DemiBold));
    m_title->setWordWrap(true);
    m_message->setFont(Theme::font(11));
    m_message->setWordWrap(true);
    Theme::setTextColour(m_message, Theme::secondaryText());
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    m_row->setContentsMargins(12, 10, 12, 10);
    m_row->setSpacing(10);
    m_row->addWidget(m_icon, 0, Qt::AlignTop);
    m_row->addLayout(texts, 1);
    // A banner may be a title or a message alone; an empty line would leave a gap.
    m_title->setVisible(!title.isEmpty());
    m_message->setVisible(!message.isEmpty());
    // The accessible name is the title alone, even when the title is empty and the message is not.
    setAccessibleName(title);
}

void InfoBanner::setTitle(const QString &title) {
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    // The accessible name stays in step with the title; setMessage leaves the name as it is.
    setAccessibleName(title);
}

void InfoBanner::setMessage(const QString &message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

QString InfoBanner::title() const {
    return m_title->text();
}

QString InfoBanner::message() const {
    return m_message->text();
}

// The widget goes after the stretching text column, so it sits at the row's far end, and adding it
// to the banner's layout reparents it to the banner.
void InfoBanner::addTrailingWidget(QWidget *widget) {
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}
