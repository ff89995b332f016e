#include "WidgetTestMain.h"
#include "account/AccountFixture.h"
#include "engine/OrvaneViewModel.h"
#include "google/GoogleOAuthManager.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "support/EngineFixture.h"
#include "support/LibraryFixtures.h"
#include "ui/ContentView.h"
#include "ui/HistoryRunRow.h"
#include "ui/OnboardingView.h"
#include "ui/RuleToggle.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

using namespace std::chrono_literals;

// A person's first session, through the real widgets of the window over a sample library
// and the export tool's stand-in: first launch, scan, a rule changed, export, delete, history.
class MainFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstSessionDoesWhatTheScreenShows();
};

void MainFlowTest::firstSessionDoesWhatTheScreenShows() {
    EngineFixture engine;
    AccountFixture account;
    GoogleOAuthManager google(account.secrets);
    Config::setOverride(PreferenceKeys::supabaseURL, QString()); // no account service: straight in
    Config::setOverride(PreferenceKeys::osxphotosPath, QStringLiteral(ORVANE_BIN_DIR "/osxphotos-standin"));
    SampleLibraryOptions small;
    small.assetCount = 24;
    const QString library = LibraryFixtures::writeSample(engine.dir.path(), small);
    const QString archive = engine.dir.filePath(QStringLiteral("Archive"));
    QVERIFY(QDir().mkpath(archive));
    ContentView window(EngineServices{.library = &engine.openReader(library)}, account.makeManager(), google);
    window.resize(960, 680);
    window.show();
    OrvaneViewModel &vm = window.engine();
    vm.exportTuning.settleWait = 1ms;
    const auto find = [&](const char *name) {
        auto *button = window.findChild<QPushButton *>(QLatin1String(name));
        if (!button)
            qFatal("no %s", name);
        return button;
    };

    // First launch: the welcome sheet, then nothing counted yet and Scan the thing to do.
    QTRY_VERIFY(window.onboarding() && window.onboarding()->isVisible());
    QTest::mouseClick(window.onboarding()->findChild<QPushButton *>(QStringLiteral("getStartedButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!window.onboarding());
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("noScanYet"))->isVisible());
    auto *slider = window.findChild<QSlider *>(QStringLiteral("ageSlider"));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home); // 6 months: nearly everything is old enough
    QTest::mouseClick(find("firstScanButton"), Qt::LeftButton);
    QTRY_COMPARE(vm.phase(), AppPhase::Ready);
    vm.setDestinationFolder(archive);
    QVERIFY(find("exportButton")->isEnabled());

    // A rule changed after the scan: export waits for a scan of it.
    auto *favourites = window.findChild<RuleToggle *>(QStringLiteral("favouritesToggle"));
    QTest::mouseClick(favourites->toggleSwitch(), Qt::LeftButton);
    QVERIFY(!vm.skipFavourites());
    QVERIFY(!find("exportButton")->isEnabled());
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("rulesChangedReason"))->isVisible());
    QTest::mouseClick(find("scanButton"), Qt::LeftButton);
    QTRY_COMPARE(vm.phase(), AppPhase::Ready);
    QVERIFY(find("exportButton")->isEnabled());
    const qint64 eligible = vm.eligibleCount();
    QVERIFY(eligible > 0);

    // Export: the rules lock, and the history records the rules the scan applied.
    QTest::mouseClick(find("exportButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(vm.phase() == AppPhase::Done, 60000);
    QVERIFY(vm.exportVerified());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("rulesArea"))->isEnabled());
    QCOMPARE(vm.historyRuns().size(), 1);
    QVERIFY(!vm.historyRuns().first().skipFavourites);

    // Delete: the question counts the items that will go, and exactly those go.
    QTest::mouseClick(find("deleteButton"), Qt::LeftButton);
    QMessageBox *question = nullptr;
    QTRY_VERIFY((question = window.findChild<QMessageBox *>()) && question->isVisible());
    const qint64 proven = vm.hasSSDCount();
    QVERIFY(proven > 0);
    QCOMPARE(question->text(), QStringLiteral("Delete %1 items from iCloud?").arg(proven));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("confirmDelete")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(vm.phase() == AppPhase::Done && !vm.exportVerified(), 60000);
    QCOMPARE(vm.historyRuns().first().deleted, proven);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("statsStaleTag"))->text(),
             QStringLiteral("Counted before the last deletion — scan again to update"));

    // History: one run with what was archived and deleted.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(vm.selectedTab(), QStringLiteral("history"));
    QTRY_COMPARE(window.findChildren<HistoryRunRow *>().size(), 1);
}

ORVANE_WIDGET_TEST_MAIN(MainFlowTest)
#include "MainFlowTest.moc"
