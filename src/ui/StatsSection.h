#pragma once

#include <QList>
#include <QWidget>

class DonutLegendRow;
class LibraryDonut;
class MiniStatCard;
class OrvaneViewModel;
class QLabel;
class ThinProgressBar;

// The overview of the last scan: totals, the ring chart with its legend, the scan's
// progress while it runs, and four cards; before any scan, a way to start one. A tag beside
// the heading says when the figures no longer match the rules or the library.
class StatsSection : public QWidget {
    Q_OBJECT
public:
    explicit StatsSection(OrvaneViewModel &vm, QWidget *parent = nullptr);

private:
    QWidget *buildLeftColumn();
    QWidget *buildCards();
    QWidget *buildNoScanYet();
    void refreshStaleTag();
    void refreshStats();
    void refreshScanning();
    void refreshAge();

    OrvaneViewModel &m_vm;

    QLabel *m_staleTag = nullptr;
    QWidget *m_noScanYet = nullptr;
    QWidget *m_figures = nullptr;
    QLabel *m_items = nullptr;
    QLabel *m_photosVideos = nullptr;
    LibraryDonut *m_donut = nullptr;
    QList<DonutLegendRow *> m_legend;
    QWidget *m_scanning = nullptr;
    QLabel *m_scanCount = nullptr;
    ThinProgressBar *m_scanBar = nullptr;
    MiniStatCard *m_readyCard = nullptr;
    MiniStatCard *m_iCloudCard = nullptr;
    MiniStatCard *m_sizeCard = nullptr;
    MiniStatCard *m_ageCard = nullptr;
};
