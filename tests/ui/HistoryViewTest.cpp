/*
 * Checks HistoryView and HistoryRunRow over a view model fed with made-up ArchiveRun records.
 * makeRun gives every run the same date, destination and estimated size, while each case picks its
 * counts and RunFlags. labelTexts and statLabels read the built widgets back as strings in child
 * order, so a test can compare whole lists at once. The cases cover the run count header and empty
 * placeholder, tag order, stats shown only when they apply, locale date text, a guarded
 * clear-history flow that persists, and the archive check panel's results.
 */
#include "ui/HistoryView.h"
#include "EngineFixture.h"
#include "WidgetTestMain.h"
#include "engine/ArchiveCheck.h"
#include "ui/ArchiveCheckPanel.h"
#include "ui/DateTimeText.h"
#include "ui/HistoryRunRow.h"
#include "ui/IconTextLabel.h"
#include "ui/RunStat.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The optional tags a run can carry. All default to off with an empty age label, so a case sets
// only the fields it needs through designated initialisers.
struct RunFlags {
    QString ageLabel;
    bool videosOnly = false;
    bool photosOnly = false;
    bool localOnly = false;
    bool skipFavourites = false;
    bool protectAllAlbums = false;
    bool stopped = false;
};

// The defaults of 5 exported and 2 already on the SSD are what the always-shown stats expect
// ("Newly copied=5", "Already on SSD=2"). An estimatedGB of 12.345 shows as "12.3 GB". Each call
// draws a new UUID, so runs put in one list stay distinct.
ArchiveRun makeRun(qint64 exported = 5, qint64 alreadyOnSSD = 2, qint64 deleted = 0, qint64 errors = 0,
                   RunFlags flags = {}) {
    return ArchiveRun{.id = QUuid::createUuid(),
                      .date = QDateTime(QDate(2026, 12, 13), QTime(15, 57), Qt::LocalTime),
                      .exported = exported,
                      .alreadyOnSSD = alreadyOnSSD,
                      .deleted = deleted,
                      .errors = errors,
                      .destination = QStringLiteral("Archive SSD"),
                      .stopped = flags.stopped,
                      .estimatedGB = 12.345,
                      .videosOnly = flags.videosOnly,
                      .photosOnly = flags.photosOnly,
                      .localOnly = flags.localOnly,
                      .ageLabel = flags.ageLabel,
                      .skipFavourites = flags.skipFavourites,
                      .protectAllAlbums = flags.protectAllAlbums};
}

// An empty objectName matches every QLabel below the widget, which is how the placeholder's texts
// are gathered; otherwise only labels with that name are returned.
QStringList labelTexts(const QWidget &widget, const QString &objectName) {
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>(objectName))
        texts << label->text();
    return texts;
}

// Renders each RunStat as "label=value", for example "Errors=3", so a whole row's stats compare as
// one list.
QStringList statLabels(const QWidget &widget) {
    QStringList labels;
    for (const RunStat *stat : widget.findChildren<RunStat *>())
        labels << stat->label() + QLatin1Char('=') + stat->value();
    return labels;
}

} // namespace

class HistoryViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerCountsRuns_data();
    void headerCountsRuns();
    void tagsFollowTheRulesInOrder_data();
    void tagsFollowTheRulesInOrder();
    void statsShowOnlyWhenTheyApply_data();
    void statsShowOnlyWhenTheyApply();
    void rowShowsDateDestinationAndSize();
    void dateIsMediumDateAndShortTime_data();
    void dateIsMediumDateAndShortTime();
    void clearHistoryAsksThenEmptiesForGood();
    void archiveCheckReadsTheNewestArchive();
};

void HistoryViewTest::headerCountsRuns_data() {
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("count");
    // The expected texts cover zero, singular and plural: "1 run" but "0 runs" and "2 runs".
    QTest::newRow("none") << 0 << "0 runs recorded";
    QTest::newRow("one") << 1 << "1 run recorded";
    QTest::newRow("two") << 2 << "2 runs recorded";
}

void HistoryViewTest::headerCountsRuns() {
    QFETCH(int, runs);
    QFETCH(QString, count);
    EngineFixture fixture;
    OrvaneViewModel &vm = fixture.makeEngine();
    HistoryList list;
    for (int i = 0; i < runs; ++i)
        list << makeRun();
    vm.setHistoryRuns(list);
    HistoryView view(vm);

    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("historyCount"))->text(), count);
    // The clear button is hidden exactly when there is nothing to clear.
    QCOMPARE(view.findChild<QPushButton *>(QStringLiteral("clearHistoryButton"))->isHidden(), runs == 0);
    const auto *pages = view.findChild<QStackedWidget *>();
    QCOMPARE(pages->currentWidget()->objectName(),
             runs == 0 ? QStringLiteral("historyPlaceholder") : QStringLiteral("historyList"));
    QCOMPARE(view.findChildren<HistoryRunRow *>().size(), runs);
    if (runs == 0) {
        // With no runs, the placeholder page is current, and its labels must include both the
        // heading and the hint.
        const QStringList texts = labelTexts(*pages->currentWidget(), QString());
        QVERIFY(texts.contains(QStringLiteral("No archive runs yet")));
        QVERIFY(texts.contains(QStringLiteral("Run an export to see your history here.")));
    }
}

void HistoryViewTest::tagsFollowTheRulesInOrder_data() {
    QTest::addColumn<QString>("ageLabel");
    QTest::addColumn<int>("flags"); // videos, photos, local, favourites, albums, stopped as bits 0..5
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("nothing") << "" << 0 << QStringList();
    QTest::newRow("age only") << "1 year" << 0 << QStringList{"Older than 1 year"};
    QTest::newRow("videos") << "" << 1 << QStringList{"Videos only"};
    QTest::newRow("photos") << "" << 2 << QStringList{"Photos only"};
    QTest::newRow("local") << "" << 4 << QStringList{"Local only"};
    QTest::newRow("favourites") << "" << 8 << QStringList{"Skip favourites"};
    QTest::newRow("albums") << "" << 16 << QStringList{"Protect albums"};
    QTest::newRow("stopped") << "" << 32 << QStringList{"Stopped"};
    // 63 sets all six bits (1+2+4+8+16+32). The age tag comes first, and the rest follow in the
    // bit order of the flags.
    QTest::newRow("all, in order")
        << "1.5 years" << 63
        << QStringList{"Older than 1.5 years", "Videos only",    "Photos only", "Local only",
                       "Skip favourites",      "Protect albums", "Stopped"};
}

void HistoryViewTest::tagsFollowTheRulesInOrder() {
    QFETCH(QString, ageLabel);
    QFETCH(int, flags);
    QFETCH(QStringList, tags);
    // Each bit of the flags column is unpacked into one RunFlags field. For example, 5 gives
    // videos only plus local only.
    const HistoryRunRow row(makeRun(5, 2, 0, 0,
                                    {.ageLabel = ageLabel,
                                     .videosOnly = bool(flags & 1),
                                     .photosOnly = bool(flags & 2),
                                     .localOnly = bool(flags & 4),
                                     .skipFavourites = bool(flags & 8),
                                     .protectAllAlbums = bool(flags & 16),
                                     .stopped = bool(flags & 32)}));
    QCOMPARE(labelTexts(row, QStringLiteral("tag")), tags);
}

void HistoryViewTest::statsShowOnlyWhenTheyApply_data() {
    QTest::addColumn<qint64>("deleted");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<QStringList>("stats");
    // The two "always" stats appear on every row. Deleted and errors are added only when nonzero,
    // and the expected value 1234 carries no thousands separator.
    const QStringList always{"Newly copied=5", "Already on SSD=2"};
    QTest::newRow("nothing deleted, no errors") << qint64(0) << qint64(0) << always;
    QTest::newRow("one deleted") << qint64(1) << qint64(0) << always + QStringList{"Deleted from iCloud=1"};
    QTest::newRow("one error") << qint64(0) << qint64(1) << always + QStringList{"Errors=1"};
    QTest::newRow("both") << qint64(1234) << qint64(3)
                          << always + QStringList{"Deleted from iCloud=1234", "Errors=3"};
}

void HistoryViewTest::statsShowOnlyWhenTheyApply() {
    QFETCH(qint64, deleted);
    QFETCH(qint64, errors);
    QFETCH(QStringList, stats);
    const HistoryRunRow row(makeRun(5, 2, deleted, errors));
    QCOMPARE(statLabels(row), stats);
}

void HistoryViewTest::rowShowsDateDestinationAndSize() {
    const ArchiveRun run = makeRun();
    const HistoryRunRow row(run);
    // The date label is compared against mediumDateTimeText itself, so this check does not depend
    // on the locale.
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("runDate"))->text(), mediumDateTimeText(run.date));
    QCOMPARE(row.findChild<IconTextLabel *>(QStringLiteral("runDestination"))->text(),
             QStringLiteral("Archive SSD"));
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("runSize"))->text(), QStringLiteral("12.3 GB"));
}

void HistoryViewTest::dateIsMediumDateAndShortTime_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    // The same wall-clock time is written in US and British medium date and short time, to show
    // the formatting follows the given locale.
    QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Dec 13, 2026, 3:57 PM";
    QTest::newRow("Britain") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "13 Dec 2026, 15:57";
}

void HistoryViewTest::dateIsMediumDateAndShortTime() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(mediumDateTimeText(QDateTime(QDate(2026, 12, 13), QTime(15, 57), Qt::LocalTime), locale), text);
}

// Clearing asks first, with Cancel as the default: a stray Space or Return keeps every run.
void HistoryViewTest::clearHistoryAsksThenEmptiesForGood() {
    EngineFixture fixture;
    OrvaneViewModel &vm = fixture.makeEngine();
    vm.setHistoryRuns({makeRun(), makeRun()});
    // Saved so the history exists in storage; the last check then proves clearing also empties
    // what a new engine would load.
    vm.saveHistory();
    HistoryView view(vm);
    view.show();
    auto *clear = view.findChild<QPushButton *>(QStringLiteral("clearHistoryButton"));

    // Space and Return hit the default button, and Escape closes the box. Each of the three must
    // leave both runs in place.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) {
        QTest::mouseClick(clear, Qt::LeftButton);
        QMessageBox *box = view.clearConfirmation();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Clear the archive history?"));
        // The key goes to the focused button if there is one, or else to the box, the way a real
        // keypress would land.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
        // The box closes after the key event is handled, so this waits until the view reports no
        // open confirmation.
        QTRY_VERIFY(!view.clearConfirmation());
        QCOMPARE(vm.historyRuns().size(), 2);
    }

    QTest::mouseClick(clear, Qt::LeftButton);
    // Each click opens a new confirmation, so the box is looked up again rather than reusing the
    // one from the loop.
    QTRY_VERIFY(view.clearConfirmation() && view.clearConfirmation()->isVisible());
    QTest::mouseClick(
        view.clearConfirmation()->findChild<QPushButton *>(QStringLiteral("confirmClearHistory")),
        Qt::LeftButton);
    QTRY_VERIFY(vm.historyRuns().isEmpty());
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("historyCount"))->text(),
             QStringLiteral("0 runs recorded"));
    QVERIFY(clear->isHidden());
    QVERIFY(view.findChildren<HistoryRunRow *>().isEmpty());
    QVERIFY(fixture.makeEngine().historyRuns().isEmpty()); // the next start
}

// "Check archive" reads the newest drive archive and ends on one result row; damage found
// offers a repair, an archive not there says so.
void HistoryViewTest::archiveCheckReadsTheNewestArchive() {
    EngineFixture fixture;
    OrvaneViewModel &vm = fixture.makeEngine();
    HistoryView view(vm);
    view.show();
    auto *panel = view.findChild<ArchiveCheckPanel *>(QStringLiteral("archiveCheckPanel"));
    auto *check = panel->findChild<QPushButton *>(QStringLiteral("checkArchiveButton"));
    auto *result = panel->findChild<QLabel *>(QStringLiteral("checkResultText"));
    auto *repair = panel->findChild<QPushButton *>(QStringLiteral("repairArchiveButton"));
    QVERIFY(!check->isEnabled()); // nothing archived yet

    const QString archive = fixture.dir.filePath(QStringLiteral("Archive"));
    QVERIFY(QDir().mkpath(archive));
    ArchiveRun run = makeRun();
    // With a local-folder destination, the panel takes the run's destinationPath as the archive to
    // check.
    run.exportDestination = ExportDestination::LocalFolder;
    run.destinationPath = archive;
    vm.setHistoryRuns({run});
    QCOMPARE(panel->archiveFolder(), archive);
    QVERIFY(check->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton);
    QTRY_VERIFY(result->isVisible());
    // The folder was just created and holds nothing, so the check proves zero files and offers no
    // repair.
    QCOMPARE(result->text(), QStringLiteral("All 0 files proven (0.00 GB)."));
    QVERIFY(!repair->isVisible());
    // A check does not move the app out of Idle.
    QCOMPARE(vm.phase(), AppPhase::Idle);

    // Deleting the folder makes the next check report the archive as missing.
    QVERIFY(QDir(archive).removeRecursively());
    QTest::mouseClick(check, Qt::LeftButton);
    QTRY_VERIFY(result->text().contains(QStringLiteral("is not there")));

    ArchiveCheckResult damaged;
    damaged.archive = archive;
    damaged.filesChecked = 3;
    damaged.damage = {
        {ArchiveDamage::Changed, QStringLiteral("2020/May/IMG_1.JPG"), QStringLiteral("A"), {}}};
    // The signal is emitted directly with a made-up result. One damage entry against three files
    // checked gives the "1 of 3" text, and it shows the repair button.
    Q_EMIT vm.archiveCheckFinished(damaged);
    QCOMPARE(result->text(),
             QStringLiteral("1 of 3 files damaged or missing; the library keeps their items until "
                            "they are archived again."));
    QVERIFY(repair->isVisible() && repair->isEnabled());
}

ORVANE_WIDGET_TEST_MAIN(HistoryViewTest)
#include "HistoryViewTest.moc"
