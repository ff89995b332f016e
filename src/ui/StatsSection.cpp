#include "ui/StatsSection.h"

#include "engine/OrvaneViewModel.h"
#include "ui/DonutLegendRow.h"
#include "ui/InfoBanner.h"
#include "ui/LibraryDonut.h"
#include "ui/MiniStatCard.h"
#include "ui/SectionLabel.h"
#include "ui/Theme.h"
#include "ui/ThinProgressBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QString grouped(qint64 count) {
    return QLocale().toString(count);
}

} // namespace

StatsSection::StatsSection(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_settingsChanged(
          new InfoBanner(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(),
                         QStringLiteral("Settings changed"),
                         QStringLiteral("Re-scan the library to update results for the new settings."))) {
    m_settingsChanged->setObjectName(QStringLiteral("settingsChangedBanner"));

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(buildLeftColumn(), 0, Qt::AlignTop);
    row->addWidget(buildCards(), 1, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new SectionLabel(QStringLiteral("Library overview")));
    layout->addWidget(m_settingsChanged);
    layout->addLayout(row);

    using VM = OrvaneViewModel;
    for (auto signal : {&VM::settingsChangedAfterScanChanged, &VM::exportVerifiedChanged})
        connect(&vm, signal, this, &StatsSection::refreshBanner);
    for (auto signal : {&VM::statsChanged, &VM::localOnlyChanged})
        connect(&vm, signal, this, &StatsSection::refreshStats);
    for (auto signal : {&VM::phaseChanged, &VM::scanProgressChanged, &VM::scanTotalChanged})
        connect(&vm, signal, this, &StatsSection::refreshScanning);
    connect(&vm, &VM::ageLabelChanged, this, &StatsSection::refreshAge);

    refreshBanner();
    refreshStats();
    refreshScanning();
    refreshAge();
}

QWidget *StatsSection::buildLeftColumn() {
    m_items = new QLabel;
    m_items->setObjectName(QStringLiteral("itemsLine"));
    m_items->setFont(Theme::font(15, QFont::DemiBold));
    m_photosVideos = new QLabel;
    m_photosVideos->setObjectName(QStringLiteral("photosVideosLine"));
    m_photosVideos->setFont(Theme::font(11));
    Theme::setTextColour(m_photosVideos, Theme::secondaryText());

    m_donut = new LibraryDonut;
    m_donut->setObjectName(QStringLiteral("libraryDonut"));
    const auto legendRow = [](const char *name, const QColor &colour, const QString &label) {
        auto *row = new DonutLegendRow(colour, label);
        row->setObjectName(QString::fromLatin1(name));
        return row;
    };
    m_tooRecent = legendRow("legendTooRecent", Theme::withOpacity(Theme::systemBlue(), 0.35),
                            QStringLiteral("Too recent"));
    m_favourited =
        legendRow("legendFavourited", Theme::withOpacity(Theme::green(), 0.50), QStringLiteral("Favourited"));
    m_inAlbum =
        legendRow("legendInAlbum", Theme::withOpacity(Theme::purple(), 0.45), QStringLiteral("In album"));
    m_ready = legendRow("legendReady", Theme::lightBlue(), QStringLiteral("Ready"));
    m_iCloud = legendRow("legendICloud", Theme::withOpacity(Theme::systemBlue(), 0.50),
                         QStringLiteral("iCloud only"));
    auto *legend = new QVBoxLayout;
    legend->setSpacing(3);
    legend->addStretch(1);
    for (DonutLegendRow *row : {m_tooRecent, m_favourited, m_inAlbum, m_ready, m_iCloud})
        legend->addWidget(row);
    legend->addStretch(1);
    auto *chart = new QHBoxLayout;
    chart->setSpacing(14);
    chart->addWidget(m_donut, 0, Qt::AlignVCenter);
    chart->addLayout(legend);

    auto *scanningText = new QLabel(QStringLiteral("Scanning…"));
    scanningText->setFont(Theme::font(11));
    Theme::setTextColour(scanningText, Theme::secondaryText());
    m_scanCount = new QLabel;
    m_scanCount->setObjectName(QStringLiteral("scanCount"));
    m_scanCount->setFont(Theme::font(11));
    Theme::setTextColour(m_scanCount, Theme::secondaryText());
    m_scanBar = new ThinProgressBar(Theme::lightBlue());
    m_scanBar->setObjectName(QStringLiteral("scanProgressBar"));
    m_scanBar->setAccessibleName(QStringLiteral("Scan progress"));
    auto *scanningLine = new QHBoxLayout;
    scanningLine->addWidget(scanningText);
    scanningLine->addStretch(1);
    scanningLine->addWidget(m_scanCount);
    m_scanning = new QWidget;
    m_scanning->setObjectName(QStringLiteral("scanningBlock"));
    auto *scanning = new QVBoxLayout(m_scanning);
    scanning->setContentsMargins(0, 4, 0, 0);
    scanning->setSpacing(4);
    scanning->addLayout(scanningLine);
    scanning->addWidget(m_scanBar);

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_items);
    layout->addWidget(m_photosVideos);
    layout->addSpacing(6);
    layout->addLayout(chart);
    layout->addWidget(m_scanning);
    return column;
}

QWidget *StatsSection::buildCards() {
    const auto card = [](const char *name, const QString &label) {
        auto *card = new MiniStatCard(QString(), label, Theme::primaryText());
        card->setObjectName(QString::fromLatin1(name));
        return card;
    };
    m_readyCard = card("readyCard", QStringLiteral("Ready to archive"));
    m_iCloudCard = card("iCloudCard", QStringLiteral("From iCloud"));
    m_sizeCard = card("sizeCard", QStringLiteral("Archive size"));
    m_ageCard = card("ageCard", QStringLiteral("Cutoff age"));

    auto *cards = new QWidget;
    auto *grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    grid->addWidget(m_readyCard, 0, 0);
    grid->addWidget(m_iCloudCard, 0, 1);
    grid->addWidget(m_sizeCard, 1, 0);
    grid->addWidget(m_ageCard, 1, 1);
    return cards;
}

void StatsSection::refreshBanner() {
    m_settingsChanged->setVisible(m_vm.settingsChangedAfterScan() && !m_vm.exportVerified());
}

void StatsSection::refreshStats() {
    const LibraryStats stats = m_vm.stats();
    const bool localOnly = m_vm.localOnly();
    m_items->setText(grouped(stats.total) + QStringLiteral(" items"));
    m_photosVideos->setText(grouped(stats.totalPhotos) + QStringLiteral(" photos ") +
                            grouped(stats.totalVideos) + QStringLiteral(" videos"));

    m_donut->setStats(stats, localOnly);
    m_tooRecent->setCount(stats.tooRecent);
    m_favourited->setCount(stats.favourited);
    m_inAlbum->setCount(stats.inAlbum);
    m_ready->setCount(stats.readyOriginals);
    m_iCloud->setCount(stats.optimisedOnly);
    m_iCloud->setLabel(localOnly ? QStringLiteral("Skipped") : QStringLiteral("iCloud only"));
    m_iCloud->setColour(localOnly ? Theme::withOpacity(Theme::grey(), 0.40)
                                  : Theme::withOpacity(Theme::systemBlue(), 0.50));

    m_readyCard->setValue(grouped(stats.readyOriginals), Theme::deepBlueText());
    m_iCloudCard->setValue(grouped(stats.optimisedOnly),
                           localOnly ? Theme::secondaryText() : Theme::systemBlue());
    m_iCloudCard->setLabel(localOnly ? QStringLiteral("iCloud (skipped)") : QStringLiteral("From iCloud"));
    m_sizeCard->setValue(QString::asprintf("%.1f GB", stats.estimatedGB), Theme::primaryText());
}

void StatsSection::refreshScanning() {
    const bool scanning = m_vm.phase() == AppPhase::Scanning;
    m_scanning->setVisible(scanning);
    const qint64 total = m_vm.scanTotal();
    m_scanCount->setVisible(total >= 1);
    m_scanBar->setVisible(total >= 1);
    m_scanCount->setText(grouped(qint64(m_vm.scanProgress() * double(total))) + QStringLiteral(" / ") +
                         grouped(total));
    m_scanBar->setFraction(m_vm.scanProgress());
}

void StatsSection::refreshAge() {
    m_ageCard->setValue(m_vm.ageLabel(), Theme::primaryText());
}
