/*
 * Widget tests for ActionsSection. Each test builds an ActionsFixture and drives the shared view
 * model through its setters: phase, stats, destination, engine status and dialog flags. It then
 * checks the panel's named children for visibility, enablement, text and geometry. Some tests
 * click real buttons and use QTRY_* to wait for scans, engine installation or deletion to finish.
 * Dialog tests look for a QMessageBox under the panel and press its buttons by role, so they rely
 * on the panel creating and removing the box as the view-model flags change. A RulesSection is
 * built beside the panel wherever a rule toggle must change state the panel reacts to.
 */
#include "ui/ActionsSection.h"
#include "EngineFixture.h"
#include "ScanCounts.h"
#include "WidgetTestMain.h"
#include "engine/OrvaneViewModel.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "ui/DetailsDisclosure.h"
#include "ui/InfoBanner.h"
#include "ui/RuleToggle.h"
#include "ui/RulesSection.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QToolButton>

#include <QCoro/QCoroTask>

namespace {

// An engine over the scripted library and the panel over it, on screen.
struct ActionsFixture {
    // Members are initialised in declaration order, so engine exists before vm binds to what
    // makeEngine returns, and section is built over that vm; reordering the three fields would
    // bind vm to an unbuilt engine.
    ActionsFixture()
        : vm(engine.makeEngine())
        , section(vm) {
        // Showing the panel at a fixed size lets isVisible report true for shown children, since
        // children of a hidden parent always report false, and gives the buttons stable geometry
        // for the stop-placement test.
        section.resize(640, 400);
        section.show();
    }

    // Searches all descendants by object name and type and returns nullptr when none matches;
    // callers dereference the result directly.
    template <typename T = QWidget> T *child(const char *name) const { return section.findChild<T *>(name); }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    // Returns the first QMessageBox under the panel, or nullptr when none exists; tests use that
    // nullptr to tell that a dialog has been torn down.
    QMessageBox *dialog() const { return section.findChild<QMessageBox *>(); }
    // A finished, verified export to a folder: what the delete button waits for.
    void verifiedExport() {
        // Points the destination at the fixture's temporary directory, so a folder export has a
        // real path; phase Done and verified are the other two conditions the delete tests rely
        // on.
        vm.setDestinationURL(QUrl::fromLocalFile(engine.dir.path()));
        vm.setPhase(AppPhase::Done);
        vm.setExportVerified(true);
    }

    // Declared first, so it is destroyed last: members are destroyed in reverse order, so the
    // panel and the reference go before the engine they observe.
    EngineFixture engine;
    OrvaneViewModel &vm;
    ActionsSection section;
};

// Returns the first button of box that has the given role, or nullptr; a test can press the
// destructive or cancel button without knowing its text or object name.
QAbstractButton *buttonOfRole(QMessageBox *box, QMessageBox::ButtonRole role) {
    for (QAbstractButton *each : box->buttons())
        if (box->buttonRole(each) == role)
            return each;
    return nullptr;
}

} // namespace

class ActionsSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void engineStatusShowsItsNotice_data();
    void engineStatusShowsItsNotice();
    void retryInstallsTheEngineAgain();
    void buttonsFollowThePhase_data();
    void buttonsFollowThePhase();
    void stopHasItsOwnPlaceAndIgnoresADoubleClick();
    void exportWaitsForAScanOfTheRulesShown();
    void exportFollowsDestinationAndEligibleCount_data();
    void exportFollowsDestinationAndEligibleCount();
    void storageHintVanishesWithSkipICloudDownloads();
    void deleteOpensTheConfirmationAndCancelClosesIt();
    void confirmingStartsTheDeletion_data();
    void confirmingStartsTheDeletion();
    void engineClosingTheRequestClosesTheDialog();
};

// Each row pairs a status kind with the single notice expected, by object name; Unknown, Checking
// and Ready expect none of the three notices.
void ActionsSectionTest::engineStatusShowsItsNotice_data() {
    QTest::addColumn<EngineStatus>("status");
    QTest::addColumn<QString>("shown"); // object name, or empty for nothing
    QTest::newRow("unknown") << EngineStatus{EngineStatus::Unknown, {}} << QString();
    QTest::newRow("checking") << EngineStatus{EngineStatus::Checking, {}} << QString();
    QTest::newRow("ready") << EngineStatus{EngineStatus::Ready, {}} << QString();
    QTest::newRow("not installed") << EngineStatus{EngineStatus::NotInstalled, {}} << "engineNotInstalled";
    QTest::newRow("installing") << EngineStatus{EngineStatus::Installing, {}} << "engineInstalling";
    QTest::newRow("failed") << EngineStatus::failed(QStringLiteral("Failed to install uv: no network"))
                            << "engineFailed";
}

void ActionsSectionTest::engineStatusShowsItsNotice() {
    QFETCH(EngineStatus, status);
    QFETCH(QString, shown);
    ActionsFixture f;
    f.vm.setEngineStatus(status);
    // All three notices are checked in every row, so a status that shows two notices at once
    // fails; for "installing", only engineInstalling may be visible.
    for (const char *name : {"engineNotInstalled", "engineInstalling", "engineFailed"})
        QCOMPARE(f.child(name)->isVisible(), shown == QLatin1String(name));

    if (status.kind == EngineStatus::NotInstalled) {
        auto *banner = f.child<InfoBanner>("engineNotInstalled");
        QCOMPARE(banner->title(), QStringLiteral("Export engine not installed"));
        QCOMPARE(banner->message(), QStringLiteral("Will be installed automatically on first export."));
    }
    if (status.kind == EngineStatus::Failed) {
        // What to do in words; the installer's own text behind "Details".
        QVERIFY(!f.child<QLabel>("engineFailedAdvice")->text().contains(QStringLiteral("uv")));
        auto *details = f.child<DetailsDisclosure>("engineFailedMessage");
        QCOMPARE(details->detail(), status.message);
        QVERIFY(!details->isOpen());
        // The disclosure opens only through a click on its own tool button, detailsButton; the
        // detail text is already set while it is still closed.
        QTest::mouseClick(details->findChild<QToolButton *>(QStringLiteral("detailsButton")), Qt::LeftButton);
        QVERIFY(details->isOpen());
        // How the installer was trusted is part of that detail.
        f.vm.setEngineInstallerNote(QStringLiteral("The installer is trusted by its HTTPS address alone."));
        QVERIFY(details->detail().endsWith(QStringLiteral("HTTPS address alone.")));
        QVERIFY(f.button("retryButton")->isVisible());
    }
}

void ActionsSectionTest::retryInstallsTheEngineAgain() {
    ActionsFixture f;
    // QTemporaryFile creates the file only when opened. The test gives it owner execute permission
    // and puts its path in the override, so the retry can resolve the engine from that path
    // instead of installing one.
    QTemporaryFile osxphotos; // an engine of the user's choosing is found at once
    QVERIFY(osxphotos.open());
    QVERIFY(osxphotos.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Config::setOverride(PreferenceKeys::osxphotosPath, osxphotos.fileName());
    f.vm.setEngineStatus(EngineStatus::failed(QStringLiteral("Failed to create venv: disk full")));

    QTest::mouseClick(f.button("retryButton"), Qt::LeftButton);
    // Polls until the retry, which runs asynchronously, reports Ready; the failure notice must be
    // gone by then.
    QTRY_COMPARE(f.vm.engineStatus().kind, EngineStatus::Ready);
    QVERIFY(!f.child("engineFailed")->isVisible());
}

// Scan is disabled only while Scanning or Running; the progress bar is shown in Done as well as
// Running.
void ActionsSectionTest::buttonsFollowThePhase_data() {
    QTest::addColumn<AppPhase>("phase");
    QTest::addColumn<bool>("scanEnabled");
    QTest::addColumn<bool>("running"); // stop shown, export and delete disabled
    QTest::addColumn<bool>("progressShown");
    QTest::newRow("idle") << AppPhase::Idle << true << false << false;
    QTest::newRow("scanning") << AppPhase::Scanning << false << false << false;
    QTest::newRow("ready") << AppPhase::Ready << true << false << false;
    QTest::newRow("running") << AppPhase::Running << false << true << true;
    QTest::newRow("done") << AppPhase::Done << true << false << true;
}

void ActionsSectionTest::buttonsFollowThePhase() {
    QFETCH(AppPhase, phase);
    QFETCH(bool, scanEnabled);
    QFETCH(bool, running);
    QFETCH(bool, progressShown);
    ActionsFixture f;
    // Export and delete would be allowed but for a run.
    f.vm.setExportDestination(ExportDestination::GooglePhotos);
    f.vm.setStats(scanStats({.readyOriginals = 5}));
    f.verifiedExport();
    // Set after verifiedExport, which itself sets Done, so this is the phase under test.
    f.vm.setPhase(phase);

    QCOMPARE(f.button("scanButton")->isEnabled(), scanEnabled);
    QCOMPARE(f.button("stopButton")->isVisible(), running);
    // Delete stays enabled in every phase except Running, including Scanning.
    QCOMPARE(f.button("deleteButton")->isEnabled(), !running);
    // Export's state is asserted only for the running row.
    if (running)
        QVERIFY(!f.button("exportButton")->isEnabled());
    QCOMPARE(f.child("exportProgress")->isVisible(), progressShown);
}

// Stop appears in a place of its own, never under a button just pressed, and the second
// click of a double click on Export does not reach it.
void ActionsSectionTest::stopHasItsOwnPlaceAndIgnoresADoubleClick() {
    ActionsFixture f;
    f.vm.setPhase(AppPhase::Ready);
    // Records each button's geometry in Ready so the layout during Running can be compared with
    // it; any shift would move a button out from under the cursor.
    QHash<QString, QRect> before;
    for (const char *name : {"scanButton", "exportButton", "deleteButton"})
        before.insert(QLatin1String(name), f.button(name)->geometry());

    f.vm.setPhase(AppPhase::Running);
    QPushButton *stop = f.button("stopButton");
    QVERIFY(stop->isVisible());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Converts the QString key back to a C string for the name lookup; stop must also not
        // overlap any of the recorded rectangles.
        QCOMPARE(f.button(it.key().toLatin1().constData())->geometry(), it.value());
        QVERIFY(!stop->geometry().intersects(it.value()));
    }
    // This click comes straight after stop appears and must be ignored; only after the
    // double-click interval plus 50 ms does a click cancel and set the label to "Stopping…".
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!f.vm.isCancelledUI());

    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(f.vm.isCancelledUI());
    QCOMPARE(f.vm.progressLabel(), QStringLiteral("Stopping…"));
}

// Changing a rule after the scan holds export back, says why beside the buttons, and the
// engine itself refuses; a scan of the rules shown, or the rules put back, frees it again.
void ActionsSectionTest::exportWaitsForAScanOfTheRulesShown() {
    ActionsFixture f;
    // Two images, one marked favourite: with skipping favourites off, both are eligible (count 2);
    // with it on, only one is (count 1).
    f.engine.library.addAsset("PLAIN", MediaType::Image, "2001-01-01T00:00:00Z", 10, true);
    f.engine.library.addAsset("FAV", MediaType::Image, "2001-01-01T00:00:00Z", 10, true).asset.isFavorite =
        true;
    RulesSection rules(f.vm);
    rules.show();
    f.vm.setDestinationURL(QUrl::fromLocalFile(f.engine.dir.path()));
    // The first toggle click turns skipping favourites off, so the scan that follows counts the
    // favourite.
    QTest::mouseClick(rules.findChild<RuleToggle *>("favouritesToggle")->toggleSwitch(), Qt::LeftButton);
    QVERIFY(!f.vm.skipFavourites());
    f.engine.scan();
    QCOMPARE(f.vm.eligibleCount(), 2);
    QPushButton *exportButton = f.button("exportButton");
    QWidget *reason = f.child("rulesChangedReason");
    QVERIFY(exportButton->isEnabled());
    QVERIFY(!reason->isVisible());

    // Protect favourites again: the last scan's list still holds the favourite.
    QTest::mouseClick(rules.findChild<RuleToggle *>("favouritesToggle")->toggleSwitch(), Qt::LeftButton);
    QVERIFY(f.vm.skipFavourites());
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(reason->isVisible());
    QCOMPARE(reason->findChild<QLabel *>(QStringLiteral("rulesChangedText"))->text(),
             QStringLiteral("Rules changed — scan again"));
    // History is captured before the export attempt so the refusal can be shown to record no run.
    const HistoryList history = f.vm.historyRuns();
    // waitFor runs the coroutine to completion; finished being false means the engine refused
    // instead of exporting.
    QVERIFY(!QCoro::waitFor(f.vm.startExport()).finished);
    QCOMPARE(f.vm.historyRuns(), history);
    // The refusal must be the engine's latest log line.
    QCOMPARE(f.engine.logTexts().last(),
             QStringLiteral("✗ The rules changed after the last scan — scan again first."));

    // A rescan from the button returns to Ready with one eligible item, and the stored scan
    // settings now match the toggle that is shown.
    QTest::mouseClick(f.button("scanButton"), Qt::LeftButton);
    QTRY_COMPARE(f.vm.phase(), AppPhase::Ready);
    QCOMPARE(f.vm.eligibleCount(), 1);
    QVERIFY(exportButton->isEnabled());
    QVERIFY(!reason->isVisible());
    QVERIFY(f.vm.scannedSettings()->skipFavourites);
}

// A Google Photos destination needs no folder and counts optimised-only items. A drive destination
// needs a chosen folder. With localOnly on, nine optimised-only items leave nothing eligible, so
// export is disabled. The label names the destination kind.
void ActionsSectionTest::exportFollowsDestinationAndEligibleCount_data() {
    QTest::addColumn<bool>("google");
    QTest::addColumn<bool>("folderChosen");
    QTest::addColumn<LibraryStats>("stats");
    QTest::addColumn<bool>("localOnly");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Google Photos needs no folder")
        << true << false << scanStats({.optimisedOnly = 2}) << false << "Export to Google Photos" << true;
    QTest::newRow("drive without a folder")
        << false << false << scanStats({.readyOriginals = 2}) << false << "Export to SSD" << false;
    QTest::newRow("drive with a folder")
        << false << true << scanStats({.readyOriginals = 2}) << false << "Export to SSD" << true;
    QTest::newRow("only iCloud originals, skipped")
        << false << true << scanStats({.optimisedOnly = 9}) << true << "Export to SSD" << false;
}

void ActionsSectionTest::exportFollowsDestinationAndEligibleCount() {
    QFETCH(bool, google);
    QFETCH(bool, folderChosen);
    QFETCH(LibraryStats, stats);
    QFETCH(bool, localOnly);
    QFETCH(QString, label);
    QFETCH(bool, enabled);
    ActionsFixture f;
    f.vm.setPhase(AppPhase::Ready);
    f.vm.setExportDestination(google ? ExportDestination::GooglePhotos : ExportDestination::LocalFolder);
    if (folderChosen)
        f.vm.setDestinationURL(QUrl::fromLocalFile(f.engine.dir.path()));
    f.vm.setStats(stats);
    // localOnly is applied after the stats, so the button state must react to the rule changing,
    // not only to new stats.
    f.vm.setLocalOnly(localOnly);

    QCOMPARE(f.button("exportButton")->text(), label);
    QCOMPARE(f.button("exportButton")->isEnabled(), enabled);
}

void ActionsSectionTest::storageHintVanishesWithSkipICloudDownloads() {
    ActionsFixture f;
    RulesSection rules(f.vm);
    rules.show();
    auto *hint = f.child<InfoBanner>("storageHint");
    // With no stats yet, the hint is hidden.
    QVERIFY(!hint->isVisible());

    // One optimised-only item among four is enough to show the hint.
    f.vm.setStats(scanStats({.readyOriginals = 3, .optimisedOnly = 1}));
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->title(), QStringLiteral("Enable Optimise Mac Storage"));

    // Turning on the local-only rule through RulesSection must hide the hint again.
    QTest::mouseClick(rules.findChild<RuleToggle *>("localOnlyToggle")->toggleSwitch(), Qt::LeftButton);
    QVERIFY(f.vm.localOnly());
    QVERIFY(!hint->isVisible());
}

void ActionsSectionTest::deleteOpensTheConfirmationAndCancelClosesIt() {
    ActionsFixture f;
    f.engine.scan();
    // The dialog below still says 0 items, so its count comes from the scan of the unscripted
    // library, not from this exported count.
    f.vm.setExportedCount(3); // files the tool wrote, not the items a deletion takes
    f.verifiedExport();
    QVERIFY(f.button("deleteButton")->isEnabled());

    QTest::mouseClick(f.button("deleteButton"), Qt::LeftButton);
    // Clicking sets the view model's confirmation flag, and the panel creates the box in response.
    QVERIFY(f.vm.showDeleteConfirm());
    QMessageBox *box = f.dialog();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("Delete 0 items from iCloud?"));
    // Cancel is the default button, so Return picks Cancel rather than the destructive action.
    QCOMPARE(box->defaultButton()->objectName(), QStringLiteral("cancelDelete"));

    // Escape takes the cancel path: the flag clears and the phase stays Done.
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!f.vm.showDeleteConfirm());
    QCOMPARE(f.vm.phase(), AppPhase::Done); // nothing started
    // The box is removed later, not at once, so its absence is polled.
    QTRY_VERIFY(!f.dialog());
}

// The same destructive-button flow is run from each of the two dialog flags.
void ActionsSectionTest::confirmingStartsTheDeletion_data() {
    QTest::addColumn<bool>("googleWarning");
    QTest::newRow("delete confirmation") << false;
    QTest::newRow("Google-only warning") << true;
}

void ActionsSectionTest::confirmingStartsTheDeletion() {
    QFETCH(bool, googleWarning);
    ActionsFixture f;
    f.engine.scan();
    f.verifiedExport();
    f.vm.setPhase(AppPhase::Ready);
    // The spy is attached before the dialog opens so the deletionFinished emission cannot be
    // missed.
    QSignalSpy finished(&f.vm, &OrvaneViewModel::deletionFinished);
    // Two Google-only items produce the warning text "2 photos have no local backup".
    f.vm.setGoogleOnlyCount(2);
    if (googleWarning)
        f.vm.setShowGooglePhotosDeleteWarning(true);
    else
        f.vm.setShowDeleteConfirm(true);
    QMessageBox *box = f.dialog();
    QVERIFY(box);
    QCOMPARE(box->text(), googleWarning ? QStringLiteral("2 photos have no local backup")
                                        : QStringLiteral("Delete 0 items from iCloud?"));

    // Presses whichever button has DestructiveRole; the deletion must finish exactly once and both
    // flags must end up cleared.
    QTest::mouseClick(buttonOfRole(box, QMessageBox::DestructiveRole), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!f.vm.showDeleteConfirm());
    QVERIFY(!f.vm.showGooglePhotosDeleteWarning());
    QTRY_VERIFY(!f.dialog());
}

// The dialog follows the view-model flag: clearing it closes the box, and setting it again builds
// a new one.
void ActionsSectionTest::engineClosingTheRequestClosesTheDialog() {
    ActionsFixture f;
    f.vm.setShowGooglePhotosDeleteWarning(true);
    QVERIFY(f.dialog());
    f.vm.setShowGooglePhotosDeleteWarning(false);
    QTRY_VERIFY(!f.dialog());
    // Asked again, it opens again.
    f.vm.setShowGooglePhotosDeleteWarning(true);
    QVERIFY(f.dialog());
}

ORVANE_WIDGET_TEST_MAIN(ActionsSectionTest)
#include "ActionsSectionTest.moc"
