/*
 * Checks the export progress view as the view model's setters change: the overall progress line,
 * the iCloud download box, the export and upload phase panels, and the summary counts. init builds
 * a fresh engine and view before each test, with the phase set to Running, and cleanup destroys
 * the view before the engine it reads. Each test finds widgets by object name. It checks that
 * their text and visibility follow the model straight after each setter, with no turn of the event
 * loop in between.
 */
#include "ui/ExportProgressView.h"
#include "EngineFixture.h"
#include "WidgetTestMain.h"
#include "ui/ElidedLabel.h"
#include "ui/IconTextLabel.h"
#include "ui/PhasePanel.h"

#include <QLabel>

class ExportProgressViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function and cleanup after it.
    void init();
    void cleanup();

    void overallLineShowsLabelAndWholePercent();
    void downloadBoxFollowsItsFields();
    void exportPanelCountsFilesOnce();
    void uploadTitleAndBusyIndicator_data();
    void uploadTitleAndBusyIndicator();
    void googleCountsOnlyAfterTheUploadPhase();
    void summaryShowsCountsThatApply();

private:
    // Searches the whole tree under the view; a name that is not found aborts the run with qFatal
    // instead of returning null.
    template <typename T> T *child(const char *name) const {
        T *found = view->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    // The fixture is held by pointer so each test gets a new engine; the view must be destroyed
    // before it, and cleanup keeps that order.
    std::unique_ptr<EngineFixture> fixture;
    OrvaneViewModel *vm = nullptr;
    std::unique_ptr<ExportProgressView> view;
};

void ExportProgressViewTest::init() {
    fixture = std::make_unique<EngineFixture>();
    vm = &fixture->makeEngine();
    // The phase is set before the view is built, so the view starts from the running state.
    vm->setPhase(AppPhase::Running);
    view = std::make_unique<ExportProgressView>(*vm);
    view->resize(560, 400);
    view->show();
}

void ExportProgressViewTest::cleanup() {
    // The view goes first, because it refers to the model that the fixture owns.
    view.reset();
    fixture.reset();
}

void ExportProgressViewTest::overallLineShowsLabelAndWholePercent() {
    auto *label = child<QLabel>("progressLabel");
    // isHidden reads the label's own hidden flag, whatever its parent's visibility.
    QVERIFY(label->isHidden());
    vm->setProgressLabel(QStringLiteral("Exporting 12 originals…"));
    vm->setProgress(0.456);
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Exporting 12 originals…"));
    // 0.456 shows as 45%, not 46%, so the percentage is truncated to a whole number rather than
    // rounded.
    QCOMPARE(child<QLabel>("progressPercent")->text(), QStringLiteral("45%"));
    vm->setProgress(1.0);
    QCOMPARE(child<QLabel>("progressPercent")->text(), QStringLiteral("100%"));
}

void ExportProgressViewTest::downloadBoxFollowsItsFields() {
    auto *box = child<QWidget>("downloadBox");
    QVERIFY(box->isHidden());
    vm->setDownloadPhase(true);
    QVERIFY(!box->isHidden());
    // Before any field is set, the title and the file name fall back to fixed texts, and the badge
    // and the failure count stay hidden.
    QCOMPARE(child<QLabel>("downloadTitle")->text(), QStringLiteral("Downloading from iCloud…"));
    QCOMPARE(child<ElidedLabel>("downloadFile")->fullText(), QStringLiteral("Preparing…"));
    QVERIFY(!child<IconTextLabel>("freeSpaceBadge")->isVisible());
    QVERIFY(child<QLabel>("downloadFailedCount")->isHidden());

    vm->setChunkLabel(QStringLiteral("chunk 2 of 5"));
    vm->setAvailableSpaceGB(41.26);
    vm->setCurrentDownloadFile(QStringLiteral("IMG_0042.HEIC"));
    vm->setDownloadedFromCloud(7);
    vm->setDownloadFailures(2);
    // Once a chunk label exists, the title embeds it.
    QCOMPARE(child<QLabel>("downloadTitle")->text(), QStringLiteral("Downloading — chunk 2 of 5"));
    QVERIFY(child<IconTextLabel>("freeSpaceBadge")->isVisible());
    // 41.26 GB is shown with one decimal place, as 41.3.
    QCOMPARE(child<IconTextLabel>("freeSpaceBadge")->text(), QStringLiteral("41.3 GB free"));
    QCOMPARE(child<ElidedLabel>("downloadFile")->fullText(), QStringLiteral("IMG_0042.HEIC"));
    QCOMPARE(child<QLabel>("downloadedCount")->text(), QStringLiteral("7 downloaded"));
    QCOMPARE(child<QLabel>("downloadFailedCount")->text(), QStringLiteral("2 failed"));

    vm->setDownloadPhase(false);
    QVERIFY(box->isHidden());
}

// One count of the batch's files, the title's: a second one against the eligible assets
// (items, not files) showed two totals at once.
void ExportProgressViewTest::exportPanelCountsFilesOnce() {
    // The eligible count of 3 must not show up anywhere: the title is the batch label as given,
    // and xOfY stays empty.
    vm->setEligibleCount(3);
    auto *panel = child<PhasePanel>("exportPhasePanel");
    QVERIFY(panel->isHidden());
    vm->setBatchLabel(QStringLiteral("Writing… 4 of 5 files"));
    vm->setBatchFileCount(4);
    vm->setBatchPhase(true);
    QVERIFY(!panel->isHidden());
    QCOMPARE(panel->title(), QStringLiteral("Writing… 4 of 5 files"));
    QCOMPARE(panel->xOfY(), QString());
    // The export panel shows a spinner rather than a bar here.
    QVERIFY(panel->showsSpinner());
}

void ExportProgressViewTest::uploadTitleAndBusyIndicator_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("uploaded");
    QTest::addColumn<qint64>("alreadyThere");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("xOfY");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<double>("progress");
    // With no total, the title carries no count, the spinner stands in for the bar, and progress
    // is 0.
    QTest::newRow("no total yet") << qint64(0) << qint64(0) << qint64(0)
                                  << QStringLiteral("Uploading to Google Photos…") << QString() << true
                                  << 0.0;
    // Done is uploaded plus already there, 3 + 2 = 5 of 10, which gives progress 0.5.
    QTest::newRow("under way") << qint64(10) << qint64(3) << qint64(2)
                               << QStringLiteral("Uploading to Google Photos — 5 of 10")
                               << QStringLiteral("3 uploaded · 2 already there") << false << 0.5;
    // 1500 of 2000 gives 0.75; these counts are written without grouping separators.
    QTest::newRow("plain integers") << qint64(2000) << qint64(1500) << qint64(0)
                                    << QStringLiteral("Uploading to Google Photos — 1500 of 2000")
                                    << QStringLiteral("1500 uploaded · 0 already there") << false << 0.75;
}

void ExportProgressViewTest::uploadTitleAndBusyIndicator() {
    QFETCH(qint64, total);
    QFETCH(qint64, uploaded);
    QFETCH(qint64, alreadyThere);
    QFETCH(QString, title);
    QFETCH(QString, xOfY);
    QFETCH(bool, spinner);
    QFETCH(double, progress);
    auto *panel = child<PhasePanel>("uploadPhasePanel");
    QVERIFY(panel->isHidden());
    // The phase is switched on before the counts arrive, so the panel has to update as each one is
    // set.
    vm->setUploadPhase(true);
    vm->setUploadTotalCount(total);
    vm->setUploadedCount(uploaded);
    vm->setGoogleSkippedCount(alreadyThere);
    QVERIFY(!panel->isHidden());
    QCOMPARE(panel->title(), title);
    QCOMPARE(panel->xOfY(), xOfY);
    QCOMPARE(panel->showsSpinner(), spinner);
    QCOMPARE(panel->progress(), progress);
}

void ExportProgressViewTest::googleCountsOnlyAfterTheUploadPhase() {
    vm->setUploadPhase(true);
    vm->setUploadTotalCount(6);
    vm->setUploadedCount(4);
    vm->setGoogleSkippedCount(2);
    auto *toGoogle = child<IconTextLabel>("summaryToGoogle");
    auto *alreadyInGoogle = child<IconTextLabel>("summaryAlreadyInGoogle");
    // While the upload is running, the Google summary labels stay hidden even though their counts
    // are set.
    QVERIFY(toGoogle->isHidden());
    QVERIFY(alreadyInGoogle->isHidden());

    // Ending the phase hides the upload panel and reveals the summary with 4 uploaded and 2
    // already there.
    vm->setUploadPhase(false);
    QVERIFY(!toGoogle->isHidden());
    QVERIFY(!alreadyInGoogle->isHidden());
    QCOMPARE(toGoogle->text(), QStringLiteral("4 to Google Photos"));
    QCOMPARE(alreadyInGoogle->text(), QStringLiteral("2 already in Google Photos"));
    QVERIFY(child<PhasePanel>("uploadPhasePanel")->isHidden());
}

void ExportProgressViewTest::summaryShowsCountsThatApply() {
    // With every count at zero these five labels are hidden, while the exported and on-SSD labels
    // show even at 0.
    const QStringList optional{"summaryFromICloud", "summaryToGoogle", "summaryAlreadyInGoogle",
                               "summaryDownloadFailed", "summaryErrors"};
    for (const QString &name : optional)
        QVERIFY2(child<IconTextLabel>(qPrintable(name))->isHidden(), qPrintable(name));
    QCOMPARE(child<IconTextLabel>("summaryExported")->text(), QStringLiteral("0 exported"));
    QCOMPARE(child<IconTextLabel>("summaryOnSSD")->text(), QStringLiteral("0 already on SSD"));

    vm->setExportedCount(1234);
    vm->setSkippedCount(56789);
    vm->setDownloadedFromCloud(12);
    vm->setDownloadFailures(1);
    vm->setErrorCount(3);
    // Summary counts are expected with grouping separators, so 1234 appears as 1,234.
    QCOMPARE(child<IconTextLabel>("summaryExported")->text(), QStringLiteral("1,234 exported"));
    QCOMPARE(child<IconTextLabel>("summaryOnSSD")->text(), QStringLiteral("56,789 already on SSD"));
    QCOMPARE(child<IconTextLabel>("summaryFromICloud")->text(), QStringLiteral("12 from iCloud"));
    QCOMPARE(child<IconTextLabel>("summaryDownloadFailed")->text(), QStringLiteral("1 DL failed"));
    QCOMPARE(child<IconTextLabel>("summaryErrors")->text(), QStringLiteral("3 errors"));
    // Each of these three labels shows once its count is above zero.
    for (const char *name : {"summaryFromICloud", "summaryDownloadFailed", "summaryErrors"})
        QVERIFY2(!child<IconTextLabel>(name)->isHidden(), name);
}

ORVANE_WIDGET_TEST_MAIN(ExportProgressViewTest)
#include "ExportProgressViewTest.moc"
