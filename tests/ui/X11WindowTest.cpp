/*
 * Opens the full OrvaneWindow on the xcb platform. It checks that the window is exposed, titled,
 * at least 780 by 520, switches tab on a sidebar click and can be grabbed. The test fails at once
 * on any other platform. The account fixture, Google manager and fake library live on the stack
 * for the whole test because the window is built from them.
 */
#include "WidgetTestMain.h"
#include "account/AccountFixture.h"
#include "google/GoogleOAuthManager.h"
#include "platform/Config.h"
#include "support/FakePhotoLibrary.h"
#include "ui/ContentView.h"
#include "ui/MainAppView.h"
#include "ui/OrvaneWindow.h"
#include "ui/SidebarRow.h"
#include "ui/SidebarView.h"

#include <QGuiApplication>

// The real window on a real X server (Xvfb), so a fault of the platform plugin cannot
// hide behind the offscreen platform the other window tests use.
class X11WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowOpensAndAnswersClicks();
};

void X11WindowTest::windowOpensAndAnswersClicks() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    AccountFixture account;
    // The ov.supabaseURL override is set to an empty string before any object that reads Config is
    // built.
    Config::setOverride(QStringLiteral("ov.supabaseURL"), QString());
    GoogleOAuthManager google(account.secrets);
    FakePhotoLibrary library;
    OrvaneWindow window(EngineServices{.library = &library}, account.makeManager(), google);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvane"));
    QVERIFY(window.width() >= 780 && window.height() >= 520);

    SidebarRow *settings = window.content()->mainView()->sidebar()->row(QStringLiteral("settings"));
    QTest::mouseClick(settings, Qt::LeftButton);
    QCOMPARE(window.engine().selectedTab(), QStringLiteral("settings"));

    const QImage picture = window.grab().toImage();
    // A grab measures device pixels, so its size is the window size times the device pixel ratio.
    QCOMPARE(picture.size(), window.size() * window.devicePixelRatio());
    window.close();
}

ORVANE_WIDGET_TEST_MAIN(X11WindowTest)
#include "X11WindowTest.moc"
