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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLibraryProblem();
    void showLogWhenItHasLines();

    OrvaneViewModel &m_vm;
    InfoBanner *m_libraryBanner;
    QWidget *m_libraryNotice = nullptr;
    QWidget *m_logDivider;
    LogSection *m_log;
    // The tallest the page has been: it never gets shorter while shown, so a panel that
    // goes away (the progress after a new scan, say) never pulls the controls under the
    // pointer down when the page is scrolled to its end.
    int m_tallest = 0;
};
