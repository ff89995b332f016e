/*
 * The export progress view builds its child widgets once and keeps pointers to them, so its
 * refresh slots can change text and visibility in place. Each group of members below belongs to
 * one section: the overall line, the download box, the two phase panels and the summary counts.
 */
#pragma once

#include <QWidget>

class ElidedLabel;
class IconTextLabel;
class OrvaneViewModel;
class PhasePanel;
class QLabel;
class ThinProgressBar;
class TintedBox;

// The progress of an export run: the overall line, the iCloud download box, the export
// and upload phase boxes, and the running counts.
class ExportProgressView : public QWidget {
    Q_OBJECT
public:
    explicit ExportProgressView(OrvaneViewModel &vm, QWidget *parent = nullptr);

private:
    QWidget *buildOverall();
    TintedBox *buildDownloadBox();
    QWidget *buildSummary();
    void refreshOverall();
    void refreshDownload();
    void refreshBatch();
    void refreshUpload();
    void refreshSummary();

    // Held by reference, not owned; every refresh slot reads its current values.
    OrvaneViewModel &m_vm;

    // Null until the build functions run in the constructor; the refresh slots rely on them being
    // set first.
    QLabel *m_progressLabel = nullptr;
    ThinProgressBar *m_progressBar = nullptr;
    QLabel *m_percent = nullptr;

    TintedBox *m_downloadBox = nullptr;
    QLabel *m_downloadTitle = nullptr;
    TintedBox *m_freeSpaceBadge = nullptr;
    IconTextLabel *m_freeSpace = nullptr;
    ElidedLabel *m_downloadFile = nullptr;
    QLabel *m_downloadStatus = nullptr;
    ThinProgressBar *m_chunkBar = nullptr;
    QLabel *m_downloaded = nullptr;
    QLabel *m_downloadFailed = nullptr;

    PhasePanel *m_batchPanel = nullptr;
    PhasePanel *m_uploadPanel = nullptr;

    IconTextLabel *m_exported = nullptr;
    IconTextLabel *m_onSSD = nullptr;
    IconTextLabel *m_fromICloud = nullptr;
    IconTextLabel *m_toGoogle = nullptr;
    IconTextLabel *m_alreadyInGoogle = nullptr;
    IconTextLabel *m_dlFailed = nullptr;
    IconTextLabel *m_errors = nullptr;
};
