/*
 * Shows the view model's library figures, the scan progress and a staleness notice, and switches
 * between a first-scan prompt and the figures. The constructor builds every child widget first. It
 * then connects the model's signals to four refresh methods, each of which rereads the model and
 * rewrites only its own widgets. The refresh calls must come after the build calls, because they
 * dereference the member pointers that the builds set. Legend rows are created once from the parts
 * of an empty scan and are later updated by position.
 */
#include "ui/StatsSection.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ButtonStyles.h"
#include "ui/DonutLegendRow.h"
#include "ui/LibraryDonut.h"
#include "ui/MiniStatCard.h"
#include "ui/SectionLabel.h"
#include "ui/Theme.h"
#include "ui/ThinProgressBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Uses the locale's digit grouping: 1234567 becomes "1,234,567" in an English locale.
QString grouped(qint64 count) {
    return QLocale().toString(count);
}

} // namespace

StatsSection::StatsSection(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm) {
    m_staleTag = new QLabel;
    m_staleTag->setObjectName(QStringLiteral("statsStaleTag"));
    m_staleTag->setFont(Theme::font(11, QFont::Medium));
    Theme::setTextColour(m_staleTag, Theme::orange());

    m_figures = new QWidget;
    auto *row = new QHBoxLayout(m_figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(buildLeftColumn(), 0, Qt::AlignTop);
    row->addWidget(buildCards(), 1, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(headingWithNotice(QStringLiteral("Library overview"), m_staleTag));
    layout->addWidget(buildNoScanYet());
    layout->addWidget(m_figures);

    using VM = OrvaneViewModel;
    // The signals are grouped by the refresh they trigger; any one of them reruns that whole
    // refresh.
    for (auto signal :
         {&VM::settingsChangedAfterScanChanged, &VM::exportVerifiedChanged, &VM::statsPredateDeletionChanged})
        connect(&vm, signal, this, &StatsSection::refreshStaleTag);
    for (auto signal : {&VM::statsChanged, &VM::localOnlyChanged})
        connect(&vm, signal, this, &StatsSection::refreshStats);
    for (auto signal : {&VM::phaseChanged, &VM::scanProgressChanged, &VM::scanTotalChanged})
        connect(&vm, signal, this, &StatsSection::refreshScanning);
    connect(&vm, &VM::ageLabelChanged, this, &StatsSection::refreshAge);

    // Run once so the widgets start from the model's current state instead of empty text.
    refreshStaleTag();
    refreshStats();
    refreshScanning();
    refreshAge();
}

// Before the first scan there are no figures to show, and scanning is the thing to do.
QWidget *StatsSection::buildNoScanYet() {
    m_noScanYet = new QWidget;
    m_noScanYet->setObjectName(QStringLiteral("noScanYet"));
    auto *title = new QLabel(QStringLiteral("No scan yet"));
    title->setFont(Theme::font(15, QFont::DemiBold));
    auto *message = new QLabel(
        QStringLiteral("Scan the library to see which photos and videos the rules below make eligible."));
    message->setFont(Theme::font(11));
    message->setWordWrap(true);
    Theme::setTextColour(message, Theme::secondaryText());
    auto *scan = new QPushButton(QStringLiteral("Scan library"));
    scan->setObjectName(QStringLiteral("firstScanButton"));
    PrimaryButtonStyle::apply(scan);
    // The button starts the scan on the model directly. refreshScanning hides this panel for any
    // phase other than Idle.
    connect(scan, &QPushButton::clicked, &m_vm, &OrvaneViewModel::startScan);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(message);
    auto *row = new QHBoxLayout(m_noScanYet);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    row->addLayout(texts, 1);
    row->addWidget(scan, 0, Qt::AlignVCenter);
    return m_noScanYet;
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
    auto *legend = new QVBoxLayout;
    legend->setSpacing(3);
    // The stretches above and below the rows centre the legend vertically beside the donut.
    legend->addStretch(1);
    // Empty stats with localOnly false are used only for each part's colour, label and object
    // name. refreshStats later fills in the real labels, counts and colours by index.
    for (const ScanPart &part : scanParts({}, false)) {
        auto *row = new DonutLegendRow(part.colour, part.label);
        row->setObjectName(QString::fromLatin1(part.objectName));
        legend->addWidget(row);
        m_legend.append(row);
    }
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
    // The scanning block is one widget, so refreshScanning can show or hide the text, count and
    // bar together.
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
        // Cards start with an empty value; refreshStats and refreshAge fill them in.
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

void StatsSection::refreshStaleTag() {
    QString tag;
    // The deletion notice wins when both notices apply. A settings change is not flagged while the
    // model reports the export as verified.
    if (m_vm.statsPredateDeletion())
        tag = QStringLiteral("Counted before the last deletion — scan again to update");
    else if (m_vm.settingsChangedAfterScan() && !m_vm.exportVerified())
        tag = QStringLiteral("Settings changed — scan again to update");
    m_staleTag->setText(tag);
    // An empty tag hides the label, so the heading stands alone.
    m_staleTag->setVisible(!tag.isEmpty());
}

void StatsSection::refreshStats() {
    const LibraryStats stats = m_vm.stats();
    const bool localOnly = m_vm.localOnly();
    m_items->setText(grouped(stats.total) + QStringLiteral(" items"));
    m_photosVideos->setText(grouped(stats.totalPhotos) + QStringLiteral(" photos ") +
                            grouped(stats.totalVideos) + QStringLiteral(" videos"));

    m_donut->setStats(stats, localOnly);
    const QList<ScanPart> parts = scanParts(stats, localOnly);
    // Matched by position: legend row i shows part i of this call.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        m_legend[i]->setLabel(parts[i].label);
        m_legend[i]->setCount(parts[i].count);
        m_legend[i]->setColour(parts[i].colour);
    }

    m_readyCard->setValue(grouped(stats.readyOriginals), Theme::deepBlueText());
    // In local-only mode the card stays in place but is greyed and relabelled as skipped.
    m_iCloudCard->setValue(grouped(stats.optimisedOnly),
                           localOnly ? Theme::secondaryText() : Theme::systemBlue());
    m_iCloudCard->setLabel(localOnly ? QStringLiteral("iCloud (skipped)") : QStringLiteral("From iCloud"));
    // One decimal place: 3.456 shows as "3.5 GB".
    m_sizeCard->setValue(QString::asprintf("%.1f GB", stats.estimatedGB), Theme::primaryText());
}

void StatsSection::refreshScanning() {
    const bool scanning = m_vm.phase() == AppPhase::Scanning;
    // Idle shows only the first-scan prompt. Every other phase shows the figures, and only
    // Scanning adds the progress block.
    m_noScanYet->setVisible(m_vm.phase() == AppPhase::Idle);
    m_figures->setVisible(m_vm.phase() != AppPhase::Idle);
    m_scanning->setVisible(scanning);
    const qint64 total = m_vm.scanTotal();
    // Until a total of at least one item is known, the count and the bar stay hidden, leaving just
    // "Scanning…".
    m_scanCount->setVisible(total >= 1);
    m_scanBar->setVisible(total >= 1);
    // The done count is progress times total, truncated: 0.2567 of 1,000 gives "256 / 1,000".
    m_scanCount->setText(grouped(qint64(m_vm.scanProgress() * double(total))) + QStringLiteral(" / ") +
                         grouped(total));
    m_scanBar->setFraction(m_vm.scanProgress());
}

void StatsSection::refreshAge() {
    // The age card has its own signal and is refreshed apart from the other figures.
    m_ageCard->setValue(m_vm.ageLabel(), Theme::primaryText());
}
