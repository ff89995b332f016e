#pragma once

#include <QWidget>

class OrvaneViewModel;
class QLabel;
class SidebarRow;
class SymbolLabel;

// The window's left column: Overview, History (with the number of runs), the drive in
// use, Settings. A row press selects its tab in the engine.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(OrvaneViewModel &vm, QWidget *parent = nullptr);

    // The row of a tab identifier ("overview", "history", "settings").
    SidebarRow *row(const QString &tab) const;
    QString driveText() const;

private:
    void showSelection();
    void showHistoryCount();
    void showDrive();

    OrvaneViewModel &m_vm;
    QList<SidebarRow *> m_rows;
    SymbolLabel *m_driveIcon;
    QLabel *m_driveLabel;
};
