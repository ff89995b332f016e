#pragma once

#include <QWidget>

#include <optional>

class OrvaneViewModel;
class QLabel;
class QPushButton;
class SymbolLabel;
class ThinProgressBar;
struct ArchiveCheckResult;

// "Check archive" on the history screen: reads every copy of the newest archive back
// against its records, shows how far it has come (from the engine's numbers) and ends on
// one result row; damage found offers a repair.
class ArchiveCheckPanel : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveCheckPanel(OrvaneViewModel &vm, QWidget *parent = nullptr);

    // The folder a check reads: the newest drive export's, else the chosen destination.
    QString archiveFolder() const;

private:
    void start(bool repair);
    void refresh();
    void showProgress();
    void showResult(const ArchiveCheckResult &result);

    OrvaneViewModel &m_vm;
    bool m_checking = false;
    QString m_folder;
    QLabel *m_subject;
    QPushButton *m_check;
    QPushButton *m_stop;
    QWidget *m_progressRow;
    ThinProgressBar *m_bar;
    QLabel *m_progressText;
    QWidget *m_resultRow;
    SymbolLabel *m_resultIcon;
    QLabel *m_resultText;
    QPushButton *m_repair;
};
