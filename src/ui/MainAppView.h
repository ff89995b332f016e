#pragma once

#include <QWidget>

class GoogleOAuthManager;
class MainPanelView;
class OrvaneViewModel;
class QStackedWidget;
class SidebarView;
class SupabaseManager;

// The signed-in window: the sidebar beside the page of the selected tab. Each time it
// appears (after every sign-in) it checks the export tool's installation.
class MainAppView : public QWidget {
    Q_OBJECT
public:
    MainAppView(OrvaneViewModel &vm, SupabaseManager &auth, GoogleOAuthManager &oauth,
                QWidget *parent = nullptr);

    SidebarView *sidebar() const { return m_sidebar; }
    // The page on show: the overview, history or settings.
    QWidget *currentPage() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSelectedTab();

    OrvaneViewModel &m_vm;
    SidebarView *m_sidebar;
    QStackedWidget *m_pages;
    MainPanelView *m_overview;
    QWidget *m_history;
    QWidget *m_settings;
};
