/*
 * Drives the destination section over a real engine, a file-backed secret store and a Google OAuth
 * manager whose browser step is intercepted. DesktopBrowser takes over the http and https
 * addresses opened through QDesktopServices and records them. When asked, it also fetches the
 * address, so that a fake Google server can complete the sign-in. DestinationFixture builds the
 * engine first, then the manager and the section, and tears the section down before cancelling any
 * pending connection. The tests cover the no-destination and changed-destination banners and the
 * folder or Google Photos choice by mouse, model and accessibility action. They also cover
 * connecting, cancelling, a failed connection and a successful one.
 */
#include "ui/DestinationSection.h"
#include "EngineFixture.h"
#include "FakeGoogleServer.h"
#include "WidgetTestMain.h"
#include "google/GoogleOAuthManager.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "platform/SecretStore.h"
#include "ui/DetailsDisclosure.h"
#include "ui/ElidedLabel.h"
#include "ui/InfoBanner.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace std::chrono_literals;

// The desktop's browser, as QDesktopServices reaches it: it records the addresses it is
// asked to open and, when told to, plays a user who signs in at Google, sending the
// redirect with a code to the address's redirect_uri.
class DesktopBrowser : public QObject {
    Q_OBJECT
public:
    DesktopBrowser();
    ~DesktopBrowser() override;

    // Every address handed to open, in order; the tests count these entries to know how often the
    // browser was launched.
    QList<QUrl> opened;
    // When false the browser only records; when true it also requests the address, standing in for
    // a user who finishes signing in.
    bool signsIn = false;

public Q_SLOTS:
    void open(const QUrl &url);

private:
    // Issues the GET requests when signsIn is set; each reply is deleted once it has finished.
    QNetworkAccessManager m_network;
};

namespace {

// The panel over an engine and a Google connection whose browser is only recorded.
struct DestinationFixture {
    explicit DestinationFixture(bool googleConnected = false) {
        // A client ID is set before the manager exists, so connecting can proceed unless a test
        // clears it again.
        Config::setOverride(PreferenceKeys::googleClientID, QStringLiteral("client-id"));
        // A stored access token makes the manager start out connected.
        if (googleConnected)
            secrets.write(GoogleOAuthManager::accessTokenKey, QStringLiteral("access-1"));
        // The fake Google signs in at once: no code is held for the browser that might come second.
        const GoogleOAuthOptions options{0, 60s, {.codeHold = 0ms}};
        oauth = std::make_unique<GoogleOAuthManager>(secrets, options);
        // The manager may still be restoring from the secret store after construction. QTRY_VERIFY
        // spins the event loop until that is done, so every test starts from a settled state.
        QTRY_VERIFY(!oauth->isRestoring());
        // The engine is handed the same OAuth manager, so the model and the section observe one
        // connection.
        vm = &engine.makeEngine(nullptr, oauth.get());
        section = std::make_unique<DestinationSection>(*vm, *oauth);
        // A fixed size and show() give the shown() checks real visibility to test.
        section->resize(600, 300);
        section->show();
    }
    ~DestinationFixture() {
        // The section is released before the manager is told to cancel, so no widget reacts to
        // that cancellation.
        section.reset();
        oauth->cancelConnect();
    }

    // Creates the named directory under the engine fixture's directory if it is missing, and
    // returns its path.
    QString folder(const QString &name) const {
        const QString path = engine.dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    template <typename T> T *child(const QString &name) const { return section->findChild<T *>(name); }
    // Uses isVisible, so a widget counts as shown only when it and every ancestor are visible.
    bool shown(const QString &name) const { return child<QWidget>(name)->isVisible(); }

    EngineFixture engine; // first: it empties the preferences and the setting overrides
    // The FileOnly backend keeps secrets in a JSON file inside the fixture's directory, which is
    // fresh for each fixture.
    SecretStore secrets{{.fallbackPath = engine.dir.filePath(QStringLiteral("secrets.json")),
                         .backend = SecretStore::Backend::FileOnly}};
    std::unique_ptr<GoogleOAuthManager> oauth;
    OrvaneViewModel *vm = nullptr;
    std::unique_ptr<DestinationSection> section;
    // Declared last, so it is constructed after the section and is already in place before any
    // test clicks Connect.
    DesktopBrowser browser;
};

} // namespace

DesktopBrowser::DesktopBrowser() {
    // Installs open as the handler for both schemes, so any web address opened through
    // QDesktopServices arrives here instead of in a real browser.
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https")})
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

DesktopBrowser::~DesktopBrowser() {
    // URL handlers are global to the application, so both are removed when this object is
    // destroyed, leaving no receiver that no longer exists.
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https")})
        QDesktopServices::unsetUrlHandler(scheme);
}

// Handed the one-time start address, the browser goes where it leads: to Google, whose fake
// signs the user in at once and sends the browser back to the listener.
void DesktopBrowser::open(const QUrl &url) {
    opened.append(url);
    if (!signsIn)
        return;
    // The reply body is never read; only the requests this GET sets off matter.
    QNetworkReply *reply = m_network.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

class DestinationSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noDestinationSelected();
    void chosenFolderIsShown();
    void destinationChangedNamesTheExportedFolder_data();
    void destinationChangedNamesTheExportedFolder();
    void choiceSwitchesTheDestination();
    void googleConnected();
    void connectingGoogle();
    void failedConnectionSaysWhy();
    void connectOpensTheDesktopBrowserAndEndsConnected();
};

void DestinationSectionTest::noDestinationSelected() {
    DestinationFixture f;
    // A fresh fixture has no folder, so the label and the banner both say so, and the Browse
    // button is offered.
    QCOMPARE(f.child<ElidedLabel>(QStringLiteral("destinationLabel"))->fullText(),
             QStringLiteral("No destination selected"));
    QVERIFY(f.shown(QStringLiteral("noDestinationBanner")));
    auto *banner = f.child<InfoBanner>(QStringLiteral("noDestinationBanner"));
    QCOMPARE(banner->title(), QStringLiteral("No destination selected"));
    QCOMPARE(banner->message(),
             QStringLiteral("Choose an external drive or folder to archive your photos and videos."));
    QVERIFY(!f.shown(QStringLiteral("destinationChangedBanner")));
    QVERIFY(f.shown(QStringLiteral("browseButton")));
}

void DestinationSectionTest::chosenFolderIsShown() {
    DestinationFixture f;
    const QString drive = f.folder(QStringLiteral("Archive SSD"));
    // The model setter updates the section at once: the checks that follow need no turn of the
    // event loop.
    f.vm->setDestinationFolder(drive);
    QCOMPARE(f.child<ElidedLabel>(QStringLiteral("destinationLabel"))->fullText(), f.vm->destinationLabel());
    QVERIFY(f.vm->destinationLabel().endsWith(QStringLiteral("/Archive SSD")));
    QVERIFY(!f.shown(QStringLiteral("noDestinationBanner")));
    QVERIFY(!f.shown(QStringLiteral("destinationChangedBanner")));
}

void DestinationSectionTest::destinationChangedNamesTheExportedFolder_data() {
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("banner");
    // The banner is expected only when something was exported and the chosen folder differs from
    // the exported one.
    QTest::newRow("another folder") << "Old Drive"
                                    << "New Drive" << true;
    QTest::newRow("the same folder") << "Old Drive"
                                     << "Old Drive" << false;
    QTest::newRow("nothing exported yet") << ""
                                          << "New Drive" << false;
}

void DestinationSectionTest::destinationChangedNamesTheExportedFolder() {
    QFETCH(QString, exported);
    QFETCH(QString, chosen);
    QFETCH(bool, banner);
    DestinationFixture f;
    // The first folder is the exported one, or the chosen one when nothing was exported. The final
    // set is therefore either a change of folder or a repeat of the same one.
    f.vm->setDestinationFolder(f.folder(exported.isEmpty() ? chosen : exported));
    // Records where the last export went; the banner compares the new choice against this
    // location.
    if (!exported.isEmpty())
        f.vm->setExportedDestinationURL(QUrl::fromLocalFile(f.folder(exported)));
    f.vm->setDestinationFolder(f.folder(chosen));

    QCOMPARE(f.shown(QStringLiteral("destinationChangedBanner")), banner);
    if (banner) {
        auto *changed = f.child<InfoBanner>(QStringLiteral("destinationChangedBanner"));
        QCOMPARE(changed->title(), QStringLiteral("Destination changed"));
        // The message names the exported folder by its last component, Old Drive, not by its full
        // path.
        QCOMPARE(changed->message(),
                 QStringLiteral("Delete will verify against the export destination: Old Drive."));
    }
}

void DestinationSectionTest::choiceSwitchesTheDestination() {
    DestinationFixture f;
    auto *google = f.child<QRadioButton>(QStringLiteral("googlePhotosChoice"));
    auto *folder = f.child<QRadioButton>(QStringLiteral("localFolderChoice"));
    QCOMPARE(folder->text(), QStringLiteral("External Drive / Folder"));
    QCOMPARE(google->text(), QStringLiteral("Google Photos"));
    QVERIFY(folder->isChecked());

    // A click writes the choice into the model and swaps the folder controls for the Google info
    // line.
    QTest::mouseClick(google, Qt::LeftButton);
    QCOMPARE(f.vm->exportDestination(), ExportDestination::GooglePhotos);
    QVERIFY(google->isChecked() && !folder->isChecked());
    QVERIFY(!f.shown(QStringLiteral("browseButton")));
    QVERIFY(!f.shown(QStringLiteral("noDestinationBanner")));
    QVERIFY(f.shown(QStringLiteral("googleInfo")));
    QCOMPARE(f.child<QLabel>(QStringLiteral("googleInfo"))->text(),
             QStringLiteral(
                 "Photos will be exported to a temp folder then uploaded to your Google Photos library."));

    f.vm->setExportDestination(ExportDestination::LocalFolder); // from elsewhere
    // A change made on the model moves the radio buttons back, so the two stay in step in both
    // directions.
    QVERIFY(folder->isChecked());
    QVERIFY(f.shown(QStringLiteral("browseButton")));
    QVERIFY(!f.shown(QStringLiteral("googleInfo")));

    // A screen reader sees radio buttons, and its action does what a click does.
    QAccessibleInterface *choice = QAccessible::queryAccessibleInterface(google);
    QCOMPARE(choice->role(), QAccessible::RadioButton);
    const QStringList actions = choice->actionInterface()->actionNames();
    // The radio button may offer either a toggle or a press action; toggle is used when it is
    // offered.
    const QString press = actions.contains(QAccessibleActionInterface::toggleAction())
                              ? QAccessibleActionInterface::toggleAction()
                              : QAccessibleActionInterface::pressAction();
    choice->actionInterface()->doAction(press);
    QCOMPARE(f.vm->exportDestination(), ExportDestination::GooglePhotos);
    QVERIFY(f.shown(QStringLiteral("googleInfo")));
    QVERIFY(!f.shown(QStringLiteral("browseButton")));

    // Focus arriving on the segment not chosen goes on to the chosen one.
    f.section->activateWindow();
    // Focus only moves inside an active window, so the test waits until the window system reports
    // it active.
    QVERIFY(QTest::qWaitForWindowActive(f.section.get()));
    folder->setFocus(Qt::TabFocusReason);
    // Tab focus landing on the unchosen segment is passed on to the chosen one, Google;
    // QTRY_VERIFY allows the move to happen on a later turn of the event loop.
    QTRY_VERIFY(google->hasFocus());
}

void DestinationSectionTest::googleConnected() {
    DestinationFixture f(true);
    QVERIFY(f.oauth->isConnected());
    f.vm->setExportDestination(ExportDestination::GooglePhotos);
    QVERIFY(f.shown(QStringLiteral("googleConnectedRow")));
    QVERIFY(!f.shown(QStringLiteral("connectGoogleButton")));

    // Disconnecting takes effect at once: the connected row hides and the Connect button returns.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("disconnectGoogleButton")), Qt::LeftButton);
    QVERIFY(!f.oauth->isConnected());
    QVERIFY(!f.shown(QStringLiteral("googleConnectedRow")));
    QVERIFY(f.shown(QStringLiteral("connectGoogleButton")));
}

void DestinationSectionTest::connectingGoogle() {
    DestinationFixture f;
    f.vm->setExportDestination(ExportDestination::GooglePhotos);
    auto *connect = f.child<QPushButton>(QStringLiteral("connectGoogleButton"));
    QVERIFY(!f.shown(QStringLiteral("googleConnectedRow")));
    QCOMPARE(connect->text(), QStringLiteral("Connect Google Photos"));
    QVERIFY(connect->isEnabled());

    // One click starts the sign-in and opens the browser once, and the button is then disabled
    // with a waiting text.
    QTest::mouseClick(connect, Qt::LeftButton);
    QVERIFY(f.oauth->isConnecting());
    QCOMPARE(f.browser.opened.size(), 1);
    QCOMPARE(connect->text(), QStringLiteral("Connecting…"));
    QVERIFY(!connect->isEnabled());

    // Cancelling through the manager rather than the section still restores the button once the
    // state settles.
    f.oauth->cancelConnect();
    QTRY_VERIFY(!f.oauth->isConnecting());
    QCOMPARE(connect->text(), QStringLiteral("Connect Google Photos"));
    QVERIFY(connect->isEnabled());
}

void DestinationSectionTest::failedConnectionSaysWhy() {
    DestinationFixture f;
    // Clearing the client ID after the fixture set it makes the next connect attempt fail.
    Config::setOverride(PreferenceKeys::googleClientID, QString());
    f.vm->setExportDestination(ExportDestination::GooglePhotos);
    QVERIFY(!f.shown(QStringLiteral("googleError")));

    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("connectGoogleButton")), Qt::LeftButton);
    QTRY_VERIFY(!f.oauth->isConnecting());
    // A person reads what it means; the setting's name waits behind Details, and a button
    // that cannot work is not offered.
    QVERIFY(f.shown(QStringLiteral("googleError")));
    QCOMPARE(f.child<QLabel>(QStringLiteral("googleError"))->text(),
             QStringLiteral("Google Photos is not set up in this copy of Orvane."));
    auto *details = f.child<DetailsDisclosure>(QStringLiteral("googleErrorDetail"));
    // The details box is present but closed, and its text names the setting's key.
    QVERIFY(details->isVisible() && !details->isOpen());
    QVERIFY(details->detail().contains(QStringLiteral("ov.googleClientID")));
    // After this failure, Connect stays disabled.
    QVERIFY(!f.child<QPushButton>(QStringLiteral("connectGoogleButton"))->isEnabled());
}

void DestinationSectionTest::connectOpensTheDesktopBrowserAndEndsConnected() {
    DestinationFixture f;
    // The fake server stands in for Google's endpoints and records the token requests it receives.
    FakeGoogleServer google;
    f.vm->setExportDestination(ExportDestination::GooglePhotos);
    QVERIFY(!f.shown(QStringLiteral("googleWaiting")));

    // The browser opens the sign-in's local start address, which leads on to Google's page;
    // the address is shown, to copy should no browser appear.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("connectGoogleButton")), Qt::LeftButton);
    QCOMPARE(f.browser.opened.size(), 1);
    const QString address = f.browser.opened.first().toString(QUrl::FullyEncoded);
    // The browser is given an address on the loopback listener with a path under /oauth/start/,
    // not Google's page directly.
    QVERIFY2(address.startsWith(QStringLiteral("http://127.0.0.1:")) &&
                 address.contains(QStringLiteral("/oauth/start/")),
             qPrintable(address));
    QVERIFY(f.shown(QStringLiteral("googleWaiting")));
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("googleAuthAddress"))->text(), address);
    // The copy button puts exactly the shown address on the clipboard.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("copyGoogleAddressButton")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), address);

    // Cancel ends the wait without an error.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("cancelGoogleConnectButton")), Qt::LeftButton);
    // The cancel button ends the wait with no error line, and Connect can be used again.
    QTRY_VERIFY(!f.oauth->isConnecting());
    QVERIFY(!f.shown(QStringLiteral("googleWaiting")));
    QVERIFY(!f.shown(QStringLiteral("googleError")));
    QVERIFY(f.child<QPushButton>(QStringLiteral("connectGoogleButton"))->isEnabled());

    // This time the user signs in at Google.
    f.browser.signsIn = true;
    // This second attempt makes two openings in all, since the cancelled attempt already recorded
    // one.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("connectGoogleButton")), Qt::LeftButton);
    QTRY_VERIFY(f.oauth->isConnected());
    QTRY_VERIFY(!f.oauth->isConnecting());
    QCOMPARE(f.browser.opened.size(), 2);
    // Exactly one authorization_code exchange shows that the code from the redirect was redeemed
    // once.
    QCOMPARE(google.tokenRequests(QStringLiteral("authorization_code")).size(), 1);
    QVERIFY(f.shown(QStringLiteral("googleConnectedRow")));
    QVERIFY(!f.shown(QStringLiteral("connectGoogleButton")));
    QVERIFY(!f.shown(QStringLiteral("googleWaiting")));
}

ORVANE_WIDGET_TEST_MAIN(DestinationSectionTest)
#include "DestinationSectionTest.moc"
