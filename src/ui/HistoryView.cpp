/*
 * Shows the archive history page: a header with the run count and a red Clear history button, then
 * the check panel, then a stack that flips between a placeholder (index 0) and a scrolling list of
 * run cards (index 1). refresh rebuilds the count, the list and the page choice from the view
 * model's history list. It runs once at construction and again on every historyRunsChanged signal.
 * Clearing goes through a confirmation box held in a QPointer, and only a confirmed answer calls
 * the view model's clearHistory.
 */
#include "ui/HistoryView.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ArchiveCheckPanel.h"
#include "ui/ButtonStyles.h"
#include "ui/ConfirmationBox.h"
#include "ui/HistoryRunRow.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// This is page 0 of the stack; the two stretches centre the clock symbol, title and hint
// vertically.
QWidget *placeholder() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("historyPlaceholder"));
    auto *title = new QLabel(QStringLiteral("No archive runs yet"));
    title->setFont(Theme::font(15, QFont::DemiBold));
    Theme::setTextColour(title, Theme::secondaryText());
    auto *hint = new QLabel(QStringLiteral("Run an export to see your history here."));
    hint->setFont(Theme::font(12));
    Theme::setTextColour(hint, Theme::secondaryText());
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(new SymbolLabel(QStringLiteral("clock"), Theme::tertiaryText(), 40), 0,
                      Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

} // namespace

// Only exactly 1 takes the singular: 0 gives "0 runs recorded", 1 gives "1 run recorded" and 2
// gives "2 runs recorded".
QString HistoryView::countText(qint64 runs) {
    return QString::number(runs) + (runs == 1 ? QStringLiteral(" run") : QStringLiteral(" runs")) +
           QStringLiteral(" recorded");
}

HistoryView::HistoryView(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_count(new QLabel)
    , m_clear(new QPushButton(QStringLiteral("Clear history")))
    , m_pages(new QStackedWidget)
    , m_rows(new QWidget)
    , m_rowsLayout(new QVBoxLayout(m_rows)) {
    auto *title = new QLabel(QStringLiteral("Archive history"));
    title->setFont(Theme::font(20, QFont::DemiBold));
    m_count->setObjectName(QStringLiteral("historyCount"));
    m_count->setFont(Theme::font(12));
    Theme::setTextColour(m_count, Theme::secondaryText());
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(m_count);

    m_clear->setObjectName(QStringLiteral("clearHistoryButton"));
    RedButtonStyle::apply(m_clear);
    connect(m_clear, &QPushButton::clicked, this, &HistoryView::askToClear);

    auto *header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(m_clear, 0, Qt::AlignVCenter);

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("historyList"));
    scroll->setAccessibleName(QStringLiteral("Archive runs"));
    // A page switch lands here, where a key press only scrolls.
    scroll->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the view, as MainAppView gives it on a tab switch, is forwarded to the scroll
    // area.
    setFocusProxy(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_rows);
    // Neither the rows widget nor the viewport fills its background, so the page's own background
    // shows behind the cards.
    m_rows->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    // The order matters: refresh picks index 0 for the placeholder and index 1 for the list.
    m_pages->addWidget(placeholder());
    m_pages->addWidget(scroll);

    auto *check = new ArchiveCheckPanel(vm);
    check->setObjectName(QStringLiteral("archiveCheckPanel"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(header);
    layout->addWidget(check);
    layout->addWidget(m_pages, 1);

    connect(&m_vm, &OrvaneViewModel::historyRunsChanged, this, &HistoryView::refresh);
    refresh();
}

QMessageBox *HistoryView::clearConfirmation() const {
    return m_clearConfirm;
}

void HistoryView::askToClear() {
    // A second click while the box is open does nothing, so at most one confirmation exists at a
    // time; the QPointer turns null once the box is destroyed, which lets the next click open a
    // new one.
    if (m_clearConfirm)
        return;
    m_clearConfirm = makeConfirmation(
        {.question = QStringLiteral("Clear the archive history?"),
         .explanation = QStringLiteral("Every run goes from this list. The archive and its records stay as "
                                       "they are; only the history is cleared. This cannot be undone."),
         .actLabel = QStringLiteral("Clear history"),
         .actObjectName = QStringLiteral("confirmClearHistory"),
         .cancelObjectName = QStringLiteral("cancelClearHistory")},
        this);
    // deleteLater only schedules the box's deletion for the event loop, so confirmedAction can
    // still read the box's answer within the same call.
    connect(m_clearConfirm, &QMessageBox::finished, this, [this, box = m_clearConfirm.data()] {
        box->deleteLater();
        if (confirmedAction(*box))
            m_vm.clearHistory();
    });
    // open() shows the box and returns at once; the answer arrives later through finished.
    m_clearConfirm->open();
}

void HistoryView::refresh() {
    const HistoryList runs = m_vm.historyRuns();
    m_count->setText(countText(runs.size()));
    m_clear->setVisible(!runs.isEmpty());
    // Each pass takes the first item: a row's widget is deleted along with its layout item, and
    // the trailing stretch, which has no widget, is deleted as a bare item because deleting a null
    // pointer does nothing.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ArchiveRun &run : runs)
        m_rowsLayout->addWidget(new HistoryRunRow(run));
    // The stretch keeps a short list packed at the top.
    m_rowsLayout->addStretch();
    // A non-empty history shows the list page, and an empty one shows the placeholder with the
    // clear button hidden.
    m_pages->setCurrentIndex(runs.isEmpty() ? 0 : 1);
}
