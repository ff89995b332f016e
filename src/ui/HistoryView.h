#pragma once

#include <QPointer>
#include <QWidget>

class OrvaneViewModel;
class QLabel;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The archive history: a header with the number of runs and a clear action, then one
// row per run, newest first, or a placeholder while there is none.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    explicit HistoryView(OrvaneViewModel &vm, QWidget *parent = nullptr);

    // "1 run recorded", "2 runs recorded".
    static QString countText(qint64 runs);
    // The question before clearing, while it is open.
    QMessageBox *clearConfirmation() const;

private:
    void askToClear();
    void refresh();

    OrvaneViewModel &m_vm;
    QLabel *m_count;
    QPushButton *m_clear;
    QPointer<QMessageBox> m_clearConfirm;
    QStackedWidget *m_pages;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};
