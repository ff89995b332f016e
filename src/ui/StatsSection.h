#pragma once

#include <QWidget>

class DonutLegendRow;
class InfoBanner;
class LibraryDonut;
class MiniStatCard;
class OrvaneViewModel;
class QLabel;
class ThinProgressBar;

// The overview of the last scan: totals, the ring chart with its legend, the scan's
// progress while it runs, and four cards.
class StatsSection : public QWidget {
    Q_OBJECT
public:
    explicit StatsSection(OrvaneViewModel &vm, QWidget *parent = nullptr);

private:
    QWidget *buildLeftColumn();
    QWidget *buildCards();
    void refreshBanner();
    void refreshStats();
    void refreshScanning();
    void refreshAge();

    OrvaneViewModel &m_vm;

    InfoBanner *m_settingsChanged = nullptr;
    QLabel *m_items = nullptr;
    QLabel *m_photosVideos = nullptr;
    LibraryDonut *m_donut = nullptr;
    DonutLegendRow *m_tooRecent = nullptr;
    DonutLegendRow *m_favourited = nullptr;
    DonutLegendRow *m_inAlbum = nullptr;
    DonutLegendRow *m_ready = nullptr;
    DonutLegendRow *m_iCloud = nullptr;
    QWidget *m_scanning = nullptr;
    QLabel *m_scanCount = nullptr;
    ThinProgressBar *m_scanBar = nullptr;
    MiniStatCard *m_readyCard = nullptr;
    MiniStatCard *m_iCloudCard = nullptr;
    MiniStatCard *m_sizeCard = nullptr;
    MiniStatCard *m_ageCard = nullptr;
};
