/*
 * Drives the settings view through its widgets: the account row, the sign-out confirmation, the
 * library row, keyboard reach, the version row and the about rows. Each test builds a fresh
 * SettingsFixture. The fixture sets configuration overrides, writes session tokens into a
 * file-only secret store and marks the account client signed in before the view is created over
 * it. Widgets are looked up by object name. Any URL the view would open is caught by an opener
 * installed on the view and collected in the fixture's list.
 */
#include "ui/SettingsView.h"
#include "EngineFixture.h"
#include "WidgetTestMain.h"
#include "account/SupabaseManager.h"
#include "platform/AppVersion.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "platform/SecretStore.h"
#include "ui/DetailsDisclosure.h"
#include "ui/ElidedLabel.h"
#include "ui/SettingsRow.h"

#include "support/AwaitTask.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// An engine and an account client that talks to nothing: a signed-in user whose
// session tokens sit in a private secret store.
struct SettingsFixture {
    // Overrides are set in the body, after every member has been built, so the engine fixture's
    // emptying of overrides cannot undo them. An unconfigured fixture sets both account settings
    // to empty strings. Extra pairs in settings are applied afterwards and may replace either of
    // them.
    explicit SettingsFixture(bool configured, const QHash<QString, QString> &settings = {}) {
        Config::setOverride(PreferenceKeys::supabaseURL,
                            configured ? QStringLiteral("http://127.0.0.1:9") : QString());
        Config::setOverride(PreferenceKeys::supabaseAnonKey,
                            configured ? QStringLiteral("anon-key") : QString());
        for (auto it = settings.begin(); it != settings.end(); ++it)
            Config::setOverride(it.key(), it.value());
        auth = std::make_unique<SupabaseManager>(secrets);
        // Waits up to 10000 ms for the client's start-up restore to end before the tokens are
        // written and the signed-in state is set.
        QTRY_VERIFY_WITH_TIMEOUT(!auth->isRestoring(), 10000);
        secrets.write(SupabaseManager::accessTokenKey, QStringLiteral("access-1"));
        secrets.write(SupabaseManager::refreshTokenKey, QStringLiteral("refresh-1"));
        auth->setIsAuthenticated(true);
        auth->setUserEmail(QStringLiteral("ann@example.com"));
        // The view is made only after the client is signed in with an email, so its first layout
        // already reflects the signed-in account.
        view = std::make_unique<SettingsView>(*auth, engine.makeEngine());
        // The opener records each URL and reports success, so tests can count opens without
        // starting a browser or mail client.
        view->setUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        view->show();
    }

    // findChild returns null when no widget has that name, which the tests use to check that a row
    // or label is absent.
    SettingsRow *row(const QString &name) const { return view->findChild<SettingsRow *>(name); }
    QLabel *label(const QString &name) const { return view->findChild<QLabel *>(name); }

    EngineFixture engine; // first: it empties the preferences and the setting overrides
    QTemporaryDir dir;
    // dir is declared before secrets, so the temporary directory already exists when the store's
    // fallback path is taken from it.
    SecretStore secrets{{.fallbackPath = dir.filePath(QStringLiteral("secrets.json")),
                         .backend = SecretStore::Backend::FileOnly}};
    // auth is declared before view, which is given *auth. Members are destroyed in reverse order,
    // so the view goes first.
    std::unique_ptr<SupabaseManager> auth;
    std::unique_ptr<SettingsView> view;
    QList<QUrl> opened;
};

// Presses "Sign out" and returns the question it raised.
QMessageBox *askToSignOut(SettingsFixture &f) {
    // Clicks the row itself. The view keeps the open dialog in signOutConfirmation, which is null
    // again once the dialog has been answered.
    QTest::mouseClick(f.row(QStringLiteral("signOutRow")), Qt::LeftButton);
    return f.view->signOutConfirmation();
}

} // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accountRowShowsTheSignedInUser();
    void signOutConfirmationAsksFirst();
    void answeringTheConfirmation_data();
    void answeringTheConfirmation();
    void unconfiguredAccountSaysHowToConfigure();
    void libraryRowShowsThePathOrTheProblem_data();
    void libraryRowShowsThePathOrTheProblem();
    void tabReachesEveryControl();
    void versionRowHasNoAction();
    void aboutRowsOpenTheirAddresses_data();
    void aboutRowsOpenTheirAddresses();
};

void SettingsViewTest::accountRowShowsTheSignedInUser() {
    SettingsFixture f(true);
    // An empty email falls back to the text "Signed in". The not-configured label does not exist
    // when the service is configured.
    QCOMPARE(f.label(QStringLiteral("accountEmail"))->text(), QStringLiteral("ann@example.com"));
    f.auth->setUserEmail({});
    QCOMPARE(f.label(QStringLiteral("accountEmail"))->text(), QStringLiteral("Signed in"));
    QVERIFY(!f.label(QStringLiteral("accountNotConfigured")));
}

void SettingsViewTest::signOutConfirmationAsksFirst() {
    SettingsFixture f(true);
    QMessageBox *box = askToSignOut(f);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Sign out"));
    QCOMPARE(box->text(), QStringLiteral("Sign out of Orvane?"));
    QCOMPARE(box->informativeText(), QStringLiteral("You'll need to sign in again to use the app."));
    QStringList buttons;
    for (QAbstractButton *button : box->buttons())
        buttons << button->text();
    // Sorted so the check does not depend on the order in which the box lays out its buttons.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "Sign out"}));
    auto *signOut = box->findChild<QPushButton *>(QStringLiteral("confirmSignOutButton"));
    auto *cancel = box->findChild<QPushButton *>(QStringLiteral("cancelSignOutButton"));
    QCOMPARE(box->buttonRole(signOut), QMessageBox::DestructiveRole);
    // Cancel is both the default and the escape button, so Return or Escape on the box keeps the
    // user signed in.
    QCOMPARE(box->defaultButton(), cancel);
    QCOMPARE(box->escapeButton(), cancel);
    QVERIFY(f.auth->isAuthenticated()); // only asked so far
}

void SettingsViewTest::answeringTheConfirmation_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("Sign out") << "confirmSignOutButton" << false;
    QTest::newRow("Cancel") << "cancelSignOutButton" << true;
    // Each row names the button to click. An empty name means pressing Escape on the box instead.
    QTest::newRow("Escape") << "" << true;
}

void SettingsViewTest::answeringTheConfirmation() {
    QFETCH(QString, answer);
    QFETCH(bool, signedIn);
    SettingsFixture f(true);
    QMessageBox *box = askToSignOut(f);
    if (answer.isEmpty())
        QTest::keyClick(box, Qt::Key_Escape);
    else
        QTest::mouseClick(box->findChild<QPushButton *>(answer), Qt::LeftButton);

    // The dialog may go away after the click returns, so this retries until the view has dropped
    // it.
    QTRY_VERIFY(!f.view->signOutConfirmation());
    QCOMPARE(f.auth->isAuthenticated(), signedIn);
    // After signing out, the row shows the fallback text used for an empty email.
    QCOMPARE(f.label(QStringLiteral("accountEmail"))->text(),
             signedIn ? QStringLiteral("ann@example.com") : QStringLiteral("Signed in"));
    // awaitTask waits on the store's read. Signing out must remove the stored access token, while
    // both ways of cancelling leave it in place.
    QCOMPARE(awaitTask(f.secrets.read(SupabaseManager::accessTokenKey)).has_value(), signedIn);
}

void SettingsViewTest::unconfiguredAccountSaysHowToConfigure() {
    SettingsFixture f(false);
    QCOMPARE(f.label(QStringLiteral("accountNotConfigured"))->text(),
             QStringLiteral("No account service configured"));
    // People read what it means; the settings' names wait behind "Details".
    for (const QLabel *shown : f.view->findChildren<QLabel *>())
        if (shown->isVisible())
            QVERIFY2(!shown->text().contains(QStringLiteral("ORVANE_")), qPrintable(shown->text()));
    auto *details = f.view->findChild<DetailsDisclosure *>(QStringLiteral("accountConfigureHint"));
    // The disclosure starts visible but closed, and its detail carries both names of the URL
    // setting.
    QVERIFY(details && details->isVisible() && !details->isOpen());
    const QString hint = details->detail();
    QVERIFY2(hint.contains(QStringLiteral("ORVANE_SUPABASE_URL")) &&
                 hint.contains(QStringLiteral("ov.supabaseURL")),
             qPrintable(hint));
    QTest::mouseClick(details->findChild<QToolButton *>(QStringLiteral("detailsButton")), Qt::LeftButton);
    QVERIFY(details->isOpen());
    // Without a configured service, neither the email label nor the sign-out row is created.
    QVERIFY(!f.label(QStringLiteral("accountEmail")));
    QVERIFY(!f.row(QStringLiteral("signOutRow")));
}

void SettingsViewTest::libraryRowShowsThePathOrTheProblem_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("problem");
    QTest::newRow("open") << "/home/ann/Photos.photoslibrary"
                          << "";
    QTest::newRow("refused") << "/home/ann/Documents"
                             << "Not a Photos library: /home/ann/Documents";
}

void SettingsViewTest::libraryRowShowsThePathOrTheProblem() {
    QFETCH(QString, path);
    QFETCH(QString, problem);
    SettingsFixture f(true);
    OrvaneViewModel &vm = *f.engine.engine;
    // Path and problem are set straight on the view model, and the labels must follow. fullText is
    // compared so that a long path elided on screen still matches.
    vm.setPhotosLibraryPath(path);
    vm.setLibraryProblem(problem);
    QCOMPARE(f.view->findChild<ElidedLabel *>(QStringLiteral("libraryPath"))->fullText(), path);
    QLabel *shownProblem = f.label(QStringLiteral("libraryProblem"));
    // With an empty problem the label is hidden but still holds that empty text.
    QCOMPARE(shownProblem->isVisible(), !problem.isEmpty());
    QCOMPARE(shownProblem->text(), problem);
    // The choose button stays enabled whether or not the path was refused.
    QVERIFY(f.view->findChild<QPushButton *>(QStringLiteral("chooseLibraryButton"))->isEnabled());
}

void SettingsViewTest::tabReachesEveryControl() {
    SettingsFixture f(true);
    // The window must be active for Tab to move the focus between its widgets.
    QApplication::setActiveWindow(f.view.get());
    QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
    QStringList reached;
    // Twelve presses are taken as enough to pass every control. Each key goes to the focused
    // widget, or to the view while nothing has focus. Widgets without an object name are not
    // recorded.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.view.get(),
                        Qt::Key_Tab);
        if (QWidget *focus = QApplication::focusWidget(); focus && !focus->objectName().isEmpty())
            reached << focus->objectName();
    }
    for (const char *control : {"signOutRow", "chooseLibraryButton", "supportRow", "privacyRow", "termsRow"})
        QVERIFY2(reached.contains(control), qPrintable(control));
    // The version row has no action, so Tab must skip it.
    QVERIFY(!reached.contains(QStringLiteral("versionRow")));
}

void SettingsViewTest::versionRowHasNoAction() {
    SettingsFixture f(true);
    SettingsRow *version = f.row(QStringLiteral("versionRow"));
    QCOMPARE(version->label(), QStringLiteral("Orvane"));
    // The value is the application's version text, and clicking it must open nothing.
    QCOMPARE(version->value(), applicationVersionText());
    QVERIFY(version->value().startsWith(QStringLiteral("Version ")));
    QVERIFY(!version->hasAction());
    QTest::mouseClick(version, Qt::LeftButton);
    QVERIFY(f.opened.isEmpty());
}

void SettingsViewTest::aboutRowsOpenTheirAddresses_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("support") << "supportRow"
                             << "Support"
                             << "help@example.org" << QUrl(QStringLiteral("mailto:help@example.org"));
    QTest::newRow("privacy") << "privacyRow"
                             << "Privacy Policy"
                             << "" << QUrl(QStringLiteral("https://example.org/privacy"));
    QTest::newRow("terms") << "termsRow"
                           << "Terms of Use"
                           << "" << QUrl(QStringLiteral("https://example.org/terms"));
}

void SettingsViewTest::aboutRowsOpenTheirAddresses() {
    QFETCH(QString, row);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QUrl, url);
    // The three about settings come in as overrides. The privacy and terms rows show an empty
    // value and only open their address.
    SettingsFixture f(true,
                      {{PreferenceKeys::supportEmail, QStringLiteral("help@example.org")},
                       {PreferenceKeys::privacyPolicyURL, QStringLiteral("https://example.org/privacy")},
                       {PreferenceKeys::termsOfUseURL, QStringLiteral("https://example.org/terms")}});
    SettingsRow *settingsRow = f.row(row);
    QCOMPARE(settingsRow->label(), label);
    QCOMPARE(settingsRow->value(), value);

    QTest::mouseClick(settingsRow, Qt::LeftButton);
    // A click opens exactly its one URL.
    QCOMPARE(f.opened, QList<QUrl>{url});
    settingsRow->setFocus();
    // Space on the focused row opens it again, giving a second entry.
    QTest::keyClick(settingsRow, Qt::Key_Space);
    QCOMPARE(f.opened.size(), 2);
}

ORVANE_WIDGET_TEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
