#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class OrvaneViewModel;
class ExportProgressView;
class InfoBanner;
class QLabel;
class QMessageBox;
class QPushButton;

// The actions of the overview page: the export engine's state, the storage hint, the
// scan, stop, export and delete buttons, the progress of a run, and the two deletion
// confirmations, opened whenever the engine asks for one.
class ActionsSection : public QWidget {
    Q_OBJECT
public:
    explicit ActionsSection(OrvaneViewModel &vm, QWidget *parent = nullptr);

private:
    QWidget *buildEngineFailedBox();
    QWidget *buildInstallingRow();
    void refresh();
    void presentDeleteConfirm();
    void presentGoogleOnlyWarning();
    // Shows `box` window-modal; once answered runs `confirm` or `cancel`.
    void present(QPointer<QMessageBox> &slot, QMessageBox *box, std::function<void()> confirm,
                 std::function<void()> cancel);

    OrvaneViewModel &m_vm;
    InfoBanner *m_engineNotInstalled;
    QWidget *m_engineInstalling = nullptr;
    QWidget *m_engineFailed = nullptr;
    QLabel *m_engineFailedMessage = nullptr;
    InfoBanner *m_storageHint;
    QPushButton *m_scan;
    QPushButton *m_stop;
    QPushButton *m_export;
    QPushButton *m_delete;
    ExportProgressView *m_progress;
    QPointer<QMessageBox> m_deleteConfirm;
    QPointer<QMessageBox> m_googleOnlyWarning;
};
