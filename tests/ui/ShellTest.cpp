/*
 * Tests the application's outer frame: the page the content view shows for each account state, the
 * welcome sheet, the sidebar, the overview panels, focus and accessibility, and the remembered
 * window geometry. ShellFixture owns an account fixture, a Google connection over that account's
 * secret store and a scripted photo library. It builds a ContentView on demand, and auth() creates
 * the account manager the first time it is asked for. Tests change state through the view model or
 * the account manager and then read the widgets; checks that need the event loop retry or wait.
 * cleanup empties preferences and configuration overrides after each test, so a hasLaunchedBefore
 * flag or a library path does not carry into the next test.
 */
#include "WidgetTestMain.h"
#include "account/AccountFixture.h"
#include "engine/ArchiveRun.h"
#include "google/GoogleOAuthManager.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "support/FakePhotoLibrary.h"
#include "ui/ContentView.h"
#include "ui/MainAppView.h"
#include "ui/MainPanelView.h"
#include "ui/OnboardingView.h"
#include "ui/OrvaneWindow.h"
#include "ui/SidebarRow.h"
#include "ui/SidebarView.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <functional>
#include <memory>

// The window's frame over a scripted library, a fake account project and a private
// Google connection.
struct ShellFixture {
    // google is declared after account, so the account fixture and its secret store exist when the
    // connection is built over them.
    ShellFixture()
        : google(account.secrets) {}

    // Passing false leaves services.library null. Any earlier content view is destroyed when the
    // pointer is replaced.
    ContentView &makeContent(bool withLibrary = true) {
        EngineServices services;
        if (withLibrary)
            services.library = &library;
        // content is declared last, so it is destroyed first, before the manager and the
        // connection it was given.
        content = std::make_unique<ContentView>(services, auth(), google);
        content->resize(900, 640);
        content->show();
        return *content;
    }
    // Creates the account manager on first use. Later calls return that same manager.
    SupabaseManager &auth() { return account.manager ? *account.manager : account.makeManager(); }

    AccountFixture account;
    GoogleOAuthManager google;
    FakePhotoLibrary library;
    std::unique_ptr<ContentView> content;
};

class ShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void onboardingShowsOncePerInstallation();
    void signInFormUntilSignedIn();
    void noAccountServiceOpensTheMainInterface();
    void selectedTabSurvivesSigningOutAndIn();
    void sidebarShowsDriveAndHistoryCount();
    void logPanelAppearsWithTheFirstLine();
    void missingLibraryIsShownWithTheReason();
    void windowSizeAndPlaceAreRemembered_data();
    void windowSizeAndPlaceAreRemembered();
    void pageSwitchFocusesAHarmlessPlace();
    void everyFocusableControlHasAName();
    void panelsGoingAwayMoveNothingUnderThePointer();
};

// Ctrl+2 from the overview must not leave the focus on "Clear history", where a Space
// would erase every run.
void ShellTest::pageSwitchFocusesAHarmlessPlace() {
    ShellFixture fixture;
    Preferences().setValue(PreferenceKeys::hasLaunchedBefore, true); // no welcome sheet in front
    ContentView &content = fixture.makeContent();
    fixture.auth().setIsAuthenticated(true);
    OrvaneViewModel &vm = content.engine();
    ArchiveRun run;
    run.id = QUuid::createUuid();
    run.date = QDateTime::currentDateTime();
    vm.setHistoryRuns({run});
    content.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&content));
    // Focus starts on the scan button, so the shortcut is pressed from the overview page.
    content.findChild<QPushButton *>(QStringLiteral("scanButton"))->setFocus();

    QTest::keyClick(&content, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(vm.selectedTab(), QStringLiteral("history"));
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QVERIFY(focused->isVisible());
    QVERIFY(focused->objectName() != QStringLiteral("clearHistoryButton"));
    QVERIFY(!focused->accessibleName().isEmpty());
    // Whatever took the focus, Space and Return on it must leave the single run in the history.
    QTest::keyClick(focused, Qt::Key_Space);
    QTest::keyClick(focused, Qt::Key_Return);
    QCOMPARE(vm.historyRuns().size(), 1);
}

// Walks the accessibility tree of each page after a scan: a control that takes the focus
// but has no name is read out as nothing.
void ShellTest::everyFocusableControlHasAName() {
    ShellFixture fixture;
    Preferences().setValue(PreferenceKeys::hasLaunchedBefore, true);
    // Gives the scan one asset to find.
    fixture.library.addAsset("A", MediaType::Image, "2001-01-01T00:00:00Z", 10, true);
    ContentView &content = fixture.makeContent();
    fixture.auth().setIsAuthenticated(true);
    OrvaneViewModel &vm = content.engine();
    vm.startScan();
    // Waits for the scan to reach Ready before the tree is read.
    QTRY_COMPARE(vm.phase(), AppPhase::Ready);
    vm.appendLog(QStringLiteral("line"), LogColour::Secondary);
    QStringList unnamed;
    int focusable = 0;
    // Held in a std::function because a lambda cannot call itself by name, and the walk recurses
    // into children.
    std::function<void(QAccessibleInterface *, const QString &)> walk = [&](QAccessibleInterface *node,
                                                                            const QString &path) {
        // An invisible node ends the walk of its whole subtree, so hidden pages add nothing.
        if (!node || node->state().invisible)
            return;
        // The path joins role numbers in hex. For example, a node of role 0x2b under "overview"
        // becomes "overview/2b". It serves only to locate a failure in the message.
        const QString here = path + QLatin1Char('/') + QString::number(int(node->role()), 16);
        // Counted over all three tabs, so a control that shows on more than one page is counted
        // each time.
        focusable += node->state().focusable ? 1 : 0;
        // A name of only whitespace counts as none. The class name is appended to help find the
        // widget.
        if (node->state().focusable && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << here + QLatin1Char(' ') +
                           (node->object() ? node->object()->metaObject()->className() : "");
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), here);
    };
    for (const QString &tab :
         {QStringLiteral("overview"), QStringLiteral("history"), QStringLiteral("settings")}) {
        // The tab is switched through the view model, and each walk starts again from the content
        // view's root.
        vm.setSelectedTab(tab);
        walk(QAccessible::queryAccessibleInterface(&content), tab);
    }
    // Guards against a walk that stopped early and so passed with an empty list.
    QVERIFY(focusable >= 20); // the walk reached the controls
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
}

// Scrolled to the end after an export, a new scan hides the progress below the buttons:
// the page keeps its height, so the buttons stay where the pointer is.
void ShellTest::panelsGoingAwayMoveNothingUnderThePointer() {
    ShellFixture fixture;
    Preferences().setValue(PreferenceKeys::hasLaunchedBefore, true);
    ContentView &content = fixture.makeContent();
    fixture.auth().setIsAuthenticated(true);
    OrvaneViewModel &vm = content.engine();
    vm.setPhase(AppPhase::Ready);
    vm.setPhase(AppPhase::Done); // the export's progress shows under the buttons
    vm.appendLog(QStringLiteral("line"), LogColour::Secondary);
    auto *panel = content.findChild<MainPanelView *>();
    // Waits until the panel holds more than it can show, so scrolling to the end actually moves
    // its contents.
    QTRY_VERIFY(panel->verticalScrollBar()->maximum() > 0);
    QTest::qWait(50); // every panel laid out
    panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
    auto *scan = content.findChild<QPushButton *>(QStringLiteral("scanButton"));
    // Processes pending events so the scroll is settled before the button's position is read.
    QTest::qWait(0);
    // The position is taken in the content view's coordinates, so any shift of the scrolled
    // contents shows up.
    const QPoint before = scan->mapTo(&content, QPoint());

    vm.setPhase(AppPhase::Ready); // the progress goes
    QTest::qWait(50);
    QCOMPARE(scan->mapTo(&content, QPoint()), before);
}

void ShellTest::cleanup() {
    // Runs after every test function. Preferences otherwise persist between tests, which would
    // hide the welcome sheet or keep a library path.
    Preferences().clear();
    Config::clearOverrides();
}

void ShellTest::onboardingShowsOncePerInstallation() {
    ShellFixture fixture;
    ContentView &first = fixture.makeContent();
    // On a first launch the welcome sheet shows over the sign-in page.
    QCOMPARE(first.page(), ContentView::Page::SignIn);
    QTRY_VERIFY(first.onboarding() && first.onboarding()->isVisible());
    QPushButton *getStarted = nullptr;
    // Found by its text. If several buttons matched, the last one found would be clicked.
    for (QPushButton *button : first.onboarding()->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Get Started"))
            getStarted = button;
    QVERIFY(getStarted);
    QTest::mouseClick(getStarted, Qt::LeftButton);
    QTRY_VERIFY(!first.onboarding());
    // Dismissing it clears the engine's flag, and the preferences kept for the restart below carry
    // the choice.
    QVERIFY(!first.engine().showOnboarding());

    // The next start of the application: a new window and engine over the same preferences.
    fixture.content.reset();
    ContentView &restarted = fixture.makeContent();
    // Gives the restarted view time to show the sheet, were it going to.
    QTest::qWait(50);
    QVERIFY(!restarted.onboarding());
}

void ShellTest::signInFormUntilSignedIn() {
    ShellFixture fixture;
    ContentView &content = fixture.makeContent();
    QCOMPARE(content.page(), ContentView::Page::SignIn);
    // The sign-in page allows a width below 780, while the main interface requires at least 780 by
    // 520.
    QVERIFY(content.minimumSize().width() < 780);
    fixture.auth().setIsAuthenticated(true);
    QCOMPARE(content.page(), ContentView::Page::Main);
    QCOMPARE(content.minimumSize(), QSize(780, 520));
    // While a stored session is being looked up, neither the form nor the window shows.
    fixture.auth().setIsAuthenticated(false);
    fixture.auth().setIsRestoring(true);
    // Restoring without a session shows the Waiting page. When restoring ends, still signed out,
    // the sign-in form returns.
    QCOMPARE(content.page(), ContentView::Page::Waiting);
    fixture.auth().setIsRestoring(false);
    QCOMPARE(content.page(), ContentView::Page::SignIn);
}

void ShellTest::noAccountServiceOpensTheMainInterface() {
    ShellFixture fixture;
    // The manager is made before the URL override is emptied. The content view built afterwards
    // must open on Main with no account service.
    fixture.auth();
    Config::setOverride(QStringLiteral("ov.supabaseURL"), QString());
    QCOMPARE(fixture.makeContent().page(), ContentView::Page::Main);
}

void ShellTest::selectedTabSurvivesSigningOutAndIn() {
    ShellFixture fixture;
    ContentView &content = fixture.makeContent();
    fixture.auth().setIsAuthenticated(true);
    // Clicking the sidebar row selects the tab in the view model. The selection must survive a
    // sign-out and a sign-in.
    QTest::mouseClick(content.mainView()->sidebar()->row(QStringLiteral("history")), Qt::LeftButton);
    QCOMPARE(content.engine().selectedTab(), QStringLiteral("history"));
    fixture.auth().setIsAuthenticated(false);
    QCOMPARE(content.page(), ContentView::Page::SignIn);
    fixture.auth().setIsAuthenticated(true);
    QCOMPARE(content.page(), ContentView::Page::Main);
    QVERIFY(content.mainView()->sidebar()->row(QStringLiteral("history"))->isSelected());
    // After signing back in, the current page is not the overview panel.
    QVERIFY(!qobject_cast<MainPanelView *>(content.mainView()->currentPage()));
}

void ShellTest::sidebarShowsDriveAndHistoryCount() {
    ShellFixture fixture;
    OrvaneViewModel &vm = fixture.makeContent().engine();
    SidebarView &sidebar = *fixture.content->mainView()->sidebar();
    QCOMPARE(sidebar.driveText(), QStringLiteral("No drive selected"));
    QCOMPARE(sidebar.row(QStringLiteral("history"))->trailingText(), QString());

    // The folder is created under the account fixture's directory, and the sidebar shows only its
    // last name.
    const QString drive = fixture.account.dir.filePath(QStringLiteral("Archive SSD"));
    QDir().mkpath(drive);
    vm.setDestinationFolder(drive);
    QCOMPARE(sidebar.driveText(), QStringLiteral("Archive SSD"));
    // Two default runs are enough, because only their count is shown.
    vm.setHistoryRuns({ArchiveRun{}, ArchiveRun{}});
    QCOMPARE(sidebar.row(QStringLiteral("history"))->trailingText(), QStringLiteral("2"));
}

void ShellTest::logPanelAppearsWithTheFirstLine() {
    ShellFixture fixture;
    OrvaneViewModel &vm = fixture.makeContent().engine();
    fixture.auth().setIsAuthenticated(true);
    auto *overview = qobject_cast<MainPanelView *>(fixture.content->mainView()->currentPage());
    QVERIFY(overview);
    // The overview hides the log until the first line arrives.
    QVERIFY(!overview->showsLog());
    vm.appendLog(QStringLiteral("Scanning library…"), LogColour::Secondary);
    QVERIFY(overview->showsLog());
}

void ShellTest::missingLibraryIsShownWithTheReason() {
    ShellFixture fixture;
    const QString missing = fixture.account.dir.filePath(QStringLiteral("Gone.photoslibrary"));
    // The path is saved before the content view exists and is never created. With no library
    // service, the engine's problem must name that path.
    Preferences().setValue(PreferenceKeys::photosLibraryPath, missing);
    ContentView &content = fixture.makeContent(false);
    fixture.auth().setIsAuthenticated(true);
    auto *overview = qobject_cast<MainPanelView *>(content.mainView()->currentPage());
    QVERIFY(overview->showsLibraryProblem());
    QVERIFY(content.engine().libraryProblem().contains(missing));
    QVERIFY(overview->findChild<QPushButton *>(QStringLiteral("chooseLibraryButton")));
}

void ShellTest::windowSizeAndPlaceAreRemembered_data() {
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<QRect>("reopened");
    // Expectations are computed from the primary screen's available area, so they hold on any
    // screen size.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // As small as the main interface allows, so it fits even the test's small screen.
    const QRect inside(screen.left() + 10, screen.top() + 30, 780, 560);
    QTest::newRow("on the screen") << inside << inside;
    // Worked example for an available area of 1920 by 1080 at the origin: the rect is placed at
    // (310, 810), past the bottom edge. It is expected back at (1140, 520), whose right edge is
    // 1919 and bottom edge is 1079.
    QTest::newRow("partly below and beyond the edge: moved in")
        << inside.translated(300, screen.height() - 300)
        << QRect(screen.right() - 779, screen.bottom() - 559, 780, 560);
    // A rect 300 by 200 larger than the available area must come back exactly equal to that area.
    QTest::newRow("larger than the screen: shrunk to it")
        << QRect(screen.topLeft(), screen.size() + QSize(300, 200)) << screen;
}

void ShellTest::windowSizeAndPlaceAreRemembered() {
    QFETCH(QRect, placed);
    QFETCH(QRect, reopened);
    ShellFixture fixture;
    Preferences().setValue(PreferenceKeys::hasLaunchedBefore, true); // no welcome sheet in front
    {
        // Built inside a scope, so it is destroyed before the second window reads the saved
        // geometry.
        OrvaneWindow window(EngineServices{.library = &fixture.library}, fixture.auth(), fixture.google);
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvane"));
        window.setGeometry(placed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Ctrl+Q closes it, remembering where it was.
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        // Closing may complete after the key press returns, so the check retries.
        QTRY_VERIFY(!window.isVisible());
    }
    // A second window over the same preferences must come back at the saved place, adjusted to fit
    // the screen.
    OrvaneWindow again(EngineServices{.library = &fixture.library}, fixture.auth(), fixture.google);
    QCOMPARE(again.geometry(), reopened);
}

ORVANE_WIDGET_TEST_MAIN(ShellTest)
#include "ShellTest.moc"
