/*
 * Lays out the sidebar and a stack of three pages (overview, history, settings) side by side in a
 * splitter. The view model's selected tab decides which page shows: Ctrl+1 to Ctrl+3 set it here,
 * and showSelectedTab follows every change of it. A show that the program itself causes asks the
 * view model to install the engine if needed.
 */
#include "ui/MainAppView.h"

#include "engine/OrvaneViewModel.h"
#include "ui/HistoryView.h"
#include "ui/MainPanelView.h"
#include "ui/SettingsView.h"
#include "ui/SidebarView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>

MainAppView::MainAppView(OrvaneViewModel &vm, SupabaseManager &auth, GoogleOAuthManager &oauth,
                         QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_sidebar(new SidebarView(vm))
    , m_pages(new QStackedWidget)
    , m_overview(new MainPanelView(vm, oauth))
    , m_history(new HistoryView(vm))
    , m_settings(new SettingsView(auth, vm)) {
    m_pages->addWidget(m_overview);
    m_pages->addWidget(m_history);
    m_pages->addWidget(m_settings);

    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_sidebar);
    split->addWidget(m_pages);
    // Only the page side grows with the window; the sidebar stays between 170 and 260 pixels wide,
    // and neither side can be collapsed.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    m_sidebar->setMinimumWidth(170);
    m_sidebar->setMaximumWidth(260);
    split->setSizes({200, 600});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // Ctrl+1, 2, 3 pick the tabs (the scan button carries the refresh key itself).
    const QStringList tabs{QStringLiteral("overview"), QStringLiteral("history"), QStringLiteral("settings")};
    for (int i = 0; i < tabs.size(); ++i)
        connect(new QShortcut(QKeySequence(Qt::CTRL | (Qt::Key_1 + i)), this), &QShortcut::activated, this,
                [this, tab = tabs.at(i)] { m_vm.setSelectedTab(tab); });

    connect(&vm, &OrvaneViewModel::selectedTabChanged, this, &MainAppView::showSelectedTab);
    showSelectedTab();
}

QWidget *MainAppView::currentPage() const {
    return m_pages->currentWidget();
}

void MainAppView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // shows caused by the program itself run the check.
    if (!event->spontaneous())
        m_vm.installEngineIfNeeded();
}

void MainAppView::showSelectedTab() {
    // Focus on the page about to be hidden would move on to the next control, which could
    // be one that erases; it goes to the new page's own harmless place instead.
    QWidget *focused = QApplication::focusWidget();
    // When nothing has focus or the focus is inside the pages, the new page takes the focus; focus
    // in the sidebar stays where it is.
    const bool focusOnPages = !focused || m_pages->isAncestorOf(focused);
    const QString tab = m_vm.selectedTab();
    if (tab == QLatin1String("history"))
        m_pages->setCurrentWidget(m_history);
    else if (tab == QLatin1String("settings"))
        m_pages->setCurrentWidget(m_settings);
    else
        m_pages->setCurrentWidget(m_overview);
    if (focusOnPages)
        m_pages->currentWidget()->setFocus(Qt::OtherFocusReason);
}
