/*
 * Shows the activity log as a flat toggle button above a fixed-height list fed by an
 * ActivityLogModel. Each click flips setExpanded, which updates the label, the accessible name,
 * the chevron's angle and the list's visibility. Rows inserted into the model, or a reset of it,
 * call scrollToNewestSoon. While the section is expanded, that queues one scroll to the bottom for
 * the next pass of the event loop.
 */
#include "ui/LogSection.h"

#include "ui/ActivityLogModel.h"
#include "ui/RotatingSymbol.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

LogSection::LogSection(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_model(new ActivityLogModel(vm, this))
    , m_toggle(new QPushButton)
    , m_toggleText(new QLabel)
    , m_chevron(new RotatingSymbol(QStringLiteral("chevron.down"), Theme::secondaryText(), 12))
    , m_list(new QListView) {
    m_toggle->setObjectName(QStringLiteral("logToggle"));
    m_chevron->setObjectName(QStringLiteral("logChevron"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggleText->setFont(Theme::font(12, QFont::Medium));
    Theme::setTextColour(m_toggleText, Theme::secondaryText());
    // The button's own text stays empty; its content is laid out inside it.
    auto *toggleRow = new QHBoxLayout(m_toggle);
    toggleRow->setContentsMargins(4, 2, 4, 2);
    toggleRow->setSpacing(6);
    toggleRow->addWidget(new SymbolLabel(QStringLiteral("terminal"), Theme::secondaryText(), 14));
    toggleRow->addWidget(m_toggleText);
    toggleRow->addWidget(m_chevron);
    toggleRow->addStretch(1);
    // The symbol, text and chevron ignore the mouse, so a click on any of them reaches the button.
    for (QWidget *child : m_toggle->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_list->setObjectName(QStringLiteral("logList"));
    m_list->setAccessibleName(QStringLiteral("Activity log"));
    m_list->setModel(m_model);
    // Every line has the same height, so a long log is laid out without measuring it.
    m_list->setUniformItemSizes(true);
    m_list->setFont(Theme::font(10));
    // At a fixed 160 pixels, the list scrolls instead of making the page taller.
    m_list->setFixedHeight(160);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    layout->addWidget(m_list);

    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &LogSection::scrollToNewestSoon);
    connect(m_model, &QAbstractItemModel::modelReset, this, &LogSection::scrollToNewestSoon);
    // The section starts collapsed, with the list hidden and the label "Show activity log".
    setExpanded(false);
}

void LogSection::setExpanded(bool expanded) {
    m_expanded = expanded;
    const QString text = expanded ? QStringLiteral("Hide activity log") : QStringLiteral("Show activity log");
    m_toggleText->setText(text);
    m_toggle->setAccessibleName(text);
    // The button measures its own (empty) text, not the row laid out inside it.
    m_toggle->setMinimumSize(m_toggle->layout()->sizeHint());
    // The chevron is turned 180 degrees when expanded and sits at 0 when collapsed.
    m_chevron->turnTo(expanded ? 180 : 0);
    m_list->setVisible(expanded);
    // Opening jumps straight to the newest line, because nothing scrolled the list while it was
    // hidden.
    if (expanded)
        m_list->scrollToBottom();
}

// A burst of lines scrolls once, after the burst, instead of once per line.
void LogSection::scrollToNewestSoon() {
    // While collapsed, nothing is queued; while a scroll is pending, every further signal folds
    // into that one scroll.
    if (!m_expanded || m_scrollPending)
        return;
    m_scrollPending = true;
    QTimer::singleShot(0, this, [this] {
        m_scrollPending = false;
        // The section may collapse between queueing and firing, so the check is repeated.
        if (m_expanded)
            m_list->scrollToBottom();
    });
}
