#pragma once

#include <QList>
#include <QWidget>

class OrvaneViewModel;
class AlbumRow;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class RuleToggle;

// The archive rules the next scan uses: the age cutoff, the five rule switches and the
// choice of protected albums. Every rule lives in the engine; this panel shows it and
// writes the user's changes back, marking the last scan's results stale.
class RulesSection : public QWidget {
    Q_OBJECT
public:
    explicit RulesSection(OrvaneViewModel &vm, QWidget *parent = nullptr);

private:
    QWidget *buildLockNotice();
    QWidget *buildAgeBlock();
    QWidget *buildAlbumChooser();
    void connectEngine();
    void refresh();
    void refreshAlbumRows();
    void rebuildAlbumRows();

    // The user's edits; the engine marks the last scan stale by itself.
    void writeSliderValue(int index);
    void writeVideosOnly(bool on);
    void writePhotosOnly(bool on);
    void writeProtectAllAlbums(bool on);
    void toggleAlbumPicker();
    void toggleAlbum(const QString &albumId);

    OrvaneViewModel &m_vm;
    QWidget *m_lockBanner;
    QWidget *m_rulesArea;
    QLabel *m_ageLabel = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_cutoffLine = nullptr;
    RuleToggle *m_favourites;
    RuleToggle *m_videosOnly;
    RuleToggle *m_photosOnly;
    RuleToggle *m_localOnly;
    RuleToggle *m_protectAlbums;
    QWidget *m_albumChooser = nullptr;
    QLabel *m_albumSummary = nullptr;
    QPushButton *m_albumPickerButton = nullptr;
    QWidget *m_albumList = nullptr;
    QVBoxLayout *m_albumRowsLayout = nullptr;
    QLabel *m_noAlbums = nullptr;
    QList<AlbumRow *> m_albumRows;
};
