#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

class OrvaneViewModel;
class DetailsDisclosure;
class ExportProgressView;
class InfoBanner;
class QLabel;
class QMessageBox;
class QPushButton;

// The actions of the overview page: the export engine's state, the storage hint, the
// scan, export, delete and stop buttons with the reason export and delete wait for, the progress of a run,
// and the two deletion confirmations, opened whenever the engine asks for one.
class ActionsSection : public QWidget {
    Q_OBJECT
public:
    explicit ActionsSection(OrvaneViewModel &vm, QWidget *parent = nullptr);

private:
    QWidget *buildEngineFailedBox();
    QWidget *buildInstallingRow();
    QWidget *buildRulesChangedReason();
    void stopUnlessJustShown();
    // Scan is the filled main action before the first scan and after the rules changed.
    void showScanAsMainAction(bool main);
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
    DetailsDisclosure *m_engineFailedMessage = nullptr;
    DetailsDisclosure *m_installerNote = nullptr;
    InfoBanner *m_storageHint;
    QPushButton *m_scan;
    bool m_scanIsMainAction = false;
    QPushButton *m_stop;
    QElapsedTimer m_stopShown;
    QWidget *m_rulesChanged = nullptr;
    QPushButton *m_export;
    QPushButton *m_delete;
    ExportProgressView *m_progress;
    QPointer<QMessageBox> m_deleteConfirm;
    QPointer<QMessageBox> m_googleOnlyWarning;
};
