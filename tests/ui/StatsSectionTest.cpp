/*
 * Drives a StatsSection built on a fresh engine from EngineFixture through view-model setters,
 * then reads its named children to check that the donut, legend, mini cards and text lines all
 * show the same figures. Each test gets its own fixture, view model and shown section from init,
 * and cleanup destroys them in reverse order. Children are found only by object name through
 * child<T>, so renaming an object in the widget breaks these tests. The ring's arithmetic is also
 * checked directly through LibraryDonut::segmentsFor and scanParts, with no widget involved.
 */
#include "ui/StatsSection.h"
#include "EngineFixture.h"
#include "WidgetTestMain.h"
#include "ui/DonutLegendRow.h"
#include "ui/LibraryDonut.h"
#include "ui/MiniStatCard.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

#include <cmath>

class StatsSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ringArcsFollowOneAnother_data();
    void ringArcsFollowOneAnother();
    void ringAndLegendFollowTheStats();
    void skippedLabelsWhenLocalOnly_data();
    void skippedLabelsWhenLocalOnly();
    void countsAreGrouped();
    void scanningLineWhileScanning();
    void noFiguresBeforeTheFirstScan();
    void staleFiguresAreTaggedWithoutMovingAnything();

private:
    // Searches the section's whole child tree by object name. A missing name aborts the entire
    // test run through qFatal rather than failing one case, because every later step would
    // otherwise dereference a null pointer.
    template <typename T> T *child(const char *name) const {
        T *found = section->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    std::unique_ptr<EngineFixture> fixture;
    // Points into the engine that fixture owns, so it is valid only between init and cleanup.
    OrvaneViewModel *vm = nullptr;
    std::unique_ptr<StatsSection> section;
};

// Takes the counts in the order the donut's five arcs use. The last argument fills optimisedOnly,
// which the widgets show as the iCloud part.
static LibraryStats statsOf(qint64 total, qint64 tooRecent, qint64 favourited, qint64 inAlbum, qint64 ready,
                            qint64 iCloud) {
    LibraryStats stats;
    stats.total = total;
    stats.tooRecent = tooRecent;
    stats.favourited = favourited;
    stats.inAlbum = inAlbum;
    stats.readyOriginals = ready;
    stats.optimisedOnly = iCloud;
    return stats;
}

void StatsSectionTest::init() {
    fixture = std::make_unique<EngineFixture>();
    vm = &fixture->makeEngine();
    // The section keeps a reference to the view model, so it is built after the engine. The resize
    // gives the layout real room, and show makes the isVisible checks meaningful.
    section = std::make_unique<StatsSection>(*vm);
    section->resize(640, 260);
    section->show();
}

void StatsSectionTest::cleanup() {
    // The section goes first because it refers to the view model that the fixture owns.
    section.reset();
    fixture.reset();
}

void StatsSectionTest::ringArcsFollowOneAnother_data() {
    QTest::addColumn<LibraryStats>("stats");
    QTest::addColumn<QList<double>>("fractions");
    QTest::addColumn<QList<double>>("offsets");
    // Each row gives stats with the expected arc fractions and start offsets, both as parts of the
    // full ring. The arcs run in this order: too recent, favourited, in album, ready, iCloud.
    QTest::newRow("empty library: no arc, no division by zero")
        << statsOf(0, 0, 0, 0, 0, 0) << QList<double>{0, 0, 0, 0, 0} << QList<double>{0, 0, 0, 0, 0};
    QTest::newRow("one ready original fills the ring")
        << statsOf(1, 0, 0, 0, 1, 0) << QList<double>{0, 0, 0, 1, 0} << QList<double>{0, 0, 0, 0, 1};
    // A total of 8 with counts 1, 2, 1, 3, 1 gives fractions 1/8, 2/8, 1/8, 3/8, 1/8. Each offset
    // is the sum of the fractions before it: 0, 0.125, 0.375, 0.5, 0.875.
    QTest::newRow("each arc starts where the one before ends")
        << statsOf(8, 1, 2, 1, 3, 1) << QList<double>{0.125, 0.25, 0.125, 0.375, 0.125}
        << QList<double>{0, 0.125, 0.375, 0.5, 0.875};
}

void StatsSectionTest::ringArcsFollowOneAnother() {
    QFETCH(LibraryStats, stats);
    QFETCH(QList<double>, fractions);
    QFETCH(QList<double>, offsets);
    const QList<DonutSegment> segments = LibraryDonut::segmentsFor(stats, false);
    // Five segments are expected even when most have a zero fraction, so an empty arc keeps its
    // slot and later arcs keep their index.
    QCOMPARE(segments.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(segments[i].fraction, fractions[i]);
        QCOMPARE(segments[i].offset, offsets[i]);
        QCOMPARE(segments[i].lineWidth, 10.0);
    }
}

// Every figure has one source: the centre is the "Ready" of the legend and the card, and
// the legend's parts add up to the items counted (the rest as "Other").
void StatsSectionTest::ringAndLegendFollowTheStats() {
    // Entering Ready before any stats are set shows an all-zero ring with 0 in the centre.
    vm->setPhase(AppPhase::Ready);
    auto *donut = child<LibraryDonut>("libraryDonut");
    QCOMPARE(donut->centreText(), QStringLiteral("0"));
    for (const DonutSegment &segment : donut->segments())
        QCOMPARE(segment.fraction, 0.0);

    // A total of 13 with parts 2+1+1+4+2 = 10 leaves 3 for Other. Ready is arc 3, so its fraction
    // is 4/13.
    vm->setStats(statsOf(13, 2, 1, 1, 4, 2));
    QCOMPARE(donut->centreText(), QStringLiteral("4"));
    QCOMPARE(child<MiniStatCard>("readyCard")->value(), QStringLiteral("4"));
    QCOMPARE(donut->segments()[3].fraction, 4.0 / 13);
    QCOMPARE(donut->segments()[3].color, Theme::lightBlue());
    const QList<std::pair<const char *, QString>> legend = {
        {"legendTooRecent", "2"}, {"legendFavourited", "1"}, {"legendInAlbum", "1"},
        {"legendReady", "4"},     {"legendICloud", "2"},     {"legendOther", "3"}};
    for (const auto &[name, count] : legend) {
        QCOMPARE(child<DonutLegendRow>(name)->count(), count);
        QVERIFY(child<DonutLegendRow>(name)->isVisible());
    }
    QCOMPARE(child<DonutLegendRow>("legendOther")->label(), QStringLiteral("Other"));

    // Neighbouring parts differ in lightness, not only in hue, on either palette.
    const QList<ScanPart> parts = scanParts(statsOf(13, 2, 1, 1, 4, 2), false);
    // Adjacent parts pass when their lightness differs by at least 12 or their alpha differs, so a
    // faded part may match its neighbour's lightness.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        QVERIFY2(std::abs(parts[i].colour.lightness() - parts[i + 1].colour.lightness()) >= 12 ||
                     parts[i].colour.alphaF() != parts[i + 1].colour.alphaF(),
                 qPrintable(parts[i].label + QStringLiteral(" / ") + parts[i + 1].label));
}

void StatsSectionTest::skippedLabelsWhenLocalOnly_data() {
    QTest::addColumn<bool>("localOnly");
    QTest::addColumn<QString>("legend");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QColor>("arcColour");
    // When iCloud downloads are skipped, the iCloud arc turns grey at 40% opacity and both labels
    // change. The card still counts the 3 optimised-only items.
    QTest::newRow("iCloud downloads on")
        << false << QStringLiteral("iCloud only") << QStringLiteral("From iCloud") << Theme::deepBlue();
    QTest::newRow("skip iCloud downloads")
        << true << QStringLiteral("Skipped") << QStringLiteral("iCloud (skipped)")
        << Theme::withOpacity(Theme::grey(), 0.40);
}

void StatsSectionTest::skippedLabelsWhenLocalOnly() {
    QFETCH(bool, localOnly);
    QFETCH(QString, legend);
    QFETCH(QString, card);
    QFETCH(QColor, arcColour);
    vm->setStats(statsOf(5, 0, 0, 0, 2, 3));
    vm->setLocalOnly(localOnly);
    QCOMPARE(child<DonutLegendRow>("legendICloud")->label(), legend);
    QCOMPARE(child<MiniStatCard>("iCloudCard")->label(), card);
    QCOMPARE(child<MiniStatCard>("iCloudCard")->value(), QStringLiteral("3"));
    QCOMPARE(child<LibraryDonut>("libraryDonut")->segments()[4].color, arcColour);
}

void StatsSectionTest::countsAreGrouped() {
    // The main macro sets the locale to US English, so counts group with commas. The 12.345 GB
    // estimate is expected rounded to one decimal.
    LibraryStats stats = statsOf(1234567, 0, 0, 0, 1234, 56789);
    stats.totalPhotos = 1200000;
    stats.totalVideos = 34567;
    stats.estimatedGB = 12.345;
    vm->setStats(stats);
    QCOMPARE(child<QLabel>("itemsLine")->text(), QStringLiteral("1,234,567 items"));
    QCOMPARE(child<QLabel>("photosVideosLine")->text(), QStringLiteral("1,200,000 photos 34,567 videos"));
    QCOMPARE(child<MiniStatCard>("readyCard")->value(), QStringLiteral("1,234"));
    QCOMPARE(child<MiniStatCard>("iCloudCard")->value(), QStringLiteral("56,789"));
    QCOMPARE(child<MiniStatCard>("sizeCard")->value(), QStringLiteral("12.3 GB"));
    // The age card is compared with the view model's own label rather than with a fixed string.
    QCOMPARE(child<MiniStatCard>("ageCard")->value(), vm->ageLabel());
    QCOMPARE(child<LibraryDonut>("libraryDonut")->centreText(), QStringLiteral("1,234"));
    QCOMPARE(child<DonutLegendRow>("legendICloud")->count(), QStringLiteral("56,789"));
}

void StatsSectionTest::scanningLineWhileScanning() {
    // The scanning block stays hidden outside the Scanning phase, and the count stays hidden until
    // a total is known.
    auto *block = child<QWidget>("scanningBlock");
    QVERIFY(block->isHidden());
    vm->setPhase(AppPhase::Scanning);
    QVERIFY(!block->isHidden());
    QVERIFY(child<QLabel>("scanCount")->isHidden());

    vm->setScanTotal(2500);
    // A total of 2500 at progress 0.5 reads "1,250 / 2,500". The accessible bar is expected to
    // report 500, which is the progress scaled by 1000.
    vm->setScanProgress(0.5);
    QVERIFY(!child<QLabel>("scanCount")->isHidden());
    QCOMPARE(child<QLabel>("scanCount")->text(), QStringLiteral("1,250 / 2,500"));
    // A progress bar to a screen reader, with its value.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(child<QWidget>("scanProgressBar"));
    QCOMPARE(bar->role(), QAccessible::ProgressBar);
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), 500);

    vm->setPhase(AppPhase::Ready);
    QVERIFY(block->isHidden());
}

// Before any scan there are no figures, only the way to make them.
void StatsSectionTest::noFiguresBeforeTheFirstScan() {
    // One asset in the fake library gives the first scan something to count. The scan finishes
    // asynchronously, so QTRY_COMPARE polls until the phase reaches Ready.
    fixture->library.addAsset("A", MediaType::Image, "2001-01-01T00:00:00Z", 1, true);
    QVERIFY(child<QWidget>("noScanYet")->isVisible());
    QVERIFY(!child<QLabel>("itemsLine")->isVisible());
    QTest::mouseClick(child<QPushButton>("firstScanButton"), Qt::LeftButton);
    QTRY_COMPARE(vm->phase(), AppPhase::Ready);
    QVERIFY(!child<QWidget>("noScanYet")->isVisible());
    QCOMPARE(child<QLabel>("itemsLine")->text(), QStringLiteral("1 items"));
}

// The tag beside the heading says when the figures no longer describe the rules or the
// library, and showing it moves nothing below the heading.
void StatsSectionTest::staleFiguresAreTaggedWithoutMovingAnything() {
    vm->setPhase(AppPhase::Ready);
    auto *tag = child<QLabel>("statsStaleTag");
    auto *items = child<QLabel>("itemsLine");
    QTRY_VERIFY(items->isVisible());
    // The items line is located in section coordinates, so any reflow caused by the tag would show
    // up as a changed point.
    const QPoint itemsAt = items->mapTo(section.get(), QPoint());
    QVERIFY(tag->isHidden());

    vm->setSettingsChangedAfterScan(true);
    QVERIFY(!tag->isHidden());
    QCOMPARE(tag->text(), QStringLiteral("Settings changed — scan again to update"));
    // qWait(0) lets pending layout events run, so the position check sees the layout after the tag
    // appears.
    QTest::qWait(0);
    QCOMPARE(items->mapTo(section.get(), QPoint()), itemsAt);
    // Verifying an export clears the settings-changed tag. A deletion after the stats were counted
    // brings the tag back with its own text.
    vm->setExportVerified(true);
    QVERIFY(tag->isHidden());

    vm->setStatsPredateDeletion(true);
    QCOMPARE(tag->text(), QStringLiteral("Counted before the last deletion — scan again to update"));
    QVERIFY(!tag->isHidden());
}

ORVANE_WIDGET_TEST_MAIN(StatsSectionTest)
#include "StatsSectionTest.moc"
