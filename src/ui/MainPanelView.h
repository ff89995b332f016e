#pragma once

#include <QScrollArea>

class GoogleOAuthManager;
class InfoBanner;
class LogSection;
class OrvaneViewModel;

// The overview page: statistics, rules, destination, actions and, once the log has a
// line, the activity log, one under the other in a scrolling column.
class MainPanelView : public QScrollArea {
    Q_OBJECT
public:
    MainPanelView(OrvaneViewModel &vm, GoogleOAuthManager &oauth, QWidget *parent = nullptr);

    bool showsLog() const;
    bool showsLibraryProblem() const;

private:
    void showLibraryProblem();
    void showLogWhenItHasLines();

    OrvaneViewModel &m_vm;
    InfoBanner *m_libraryBanner;
    QWidget *m_libraryNotice = nullptr;
    QWidget *m_logDivider;
    LogSection *m_log;
};
