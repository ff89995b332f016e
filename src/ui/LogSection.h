#pragma once

#include <QWidget>

class ActivityLogModel;
class OrvaneViewModel;
class QLabel;
class QListView;
class QPushButton;
class RotatingSymbol;

// The activity log behind a disclosure button; starts collapsed. While expanded it
// follows the newest line.
class LogSection : public QWidget {
    Q_OBJECT
public:
    explicit LogSection(OrvaneViewModel &vm, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

private:
    void scrollToNewestSoon();

    ActivityLogModel *m_model;
    QPushButton *m_toggle;
    QLabel *m_toggleText;
    RotatingSymbol *m_chevron;
    QListView *m_list;
    bool m_expanded = false;
    bool m_scrollPending = false;
};
