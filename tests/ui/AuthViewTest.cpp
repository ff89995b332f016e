/*
 * Widget tests for AuthView, the form for signing in, creating an account and resetting a
 * password. Each test builds a FormFixture over an account client backed by a fake server. It
 * reaches a mode by clicking the links a user would click from the sign-in form, types through
 * single key events, and checks widgets by object name alongside the view's view model. Requests
 * go to routes registered on the fake server, so tests can choose the answers and count what was
 * sent. Routes and token answers must be registered before the click that sends the request.
 */
#include "ui/AuthView.h"
#include "WidgetTestMain.h"
#include "account/AccountFixture.h"
#include "platform/AboutLinks.h"
#include "ui/MessageBanner.h"
#include "ui/PasswordRequirementsView.h"
#include "ui/RequirementRow.h"
#include "ui/SpinnerView.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

// The links that lead from a fresh form (sign in) to a mode.
QStringList routeTo(AuthMode mode) {
    // Login needs no click because a fresh form opens in sign-in; every other mode is one link
    // away, so the list holds at most one name.
    switch (mode) {
    case AuthMode::signup:
        return {QStringLiteral("footerButton")};
    case AuthMode::forgotPassword:
        return {QStringLiteral("forgotPasswordLink")};
    case AuthMode::login:
        break;
    }
    return {};
}

// A shown sign-in form over an account client that talks to a fake project.
struct FormFixture {
    // account is declared before view, so it is built first and the view is constructed from the
    // manager it makes.
    FormFixture()
        : view(account.makeManager()) {
        view.show();
    }

    // Unlike a plain findChild, a missing widget aborts the run and names it, so a renamed object
    // is reported directly.
    template <typename T = QWidget> T *find(const QString &name) {
        T *widget = view.findChild<T *>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    QLineEdit *email() { return find<QLineEdit>(QStringLiteral("emailField")); }
    QLineEdit *password() { return find<QLineEdit>(QStringLiteral("passwordField")); }
    QLineEdit *confirmation() { return find<QLineEdit>(QStringLiteral("confirmPasswordField")); }
    QPushButton *primary() { return find<QPushButton>(QStringLiteral("primaryButton")); }
    MessageBanner *error() { return find<MessageBanner>(QStringLiteral("errorBanner")); }
    MessageBanner *success() { return find<MessageBanner>(QStringLiteral("successBanner")); }
    // The default template type returns the checklist as a plain QWidget; only its visibility and
    // accessible name are checked.
    QWidget *requirements() { return find(QStringLiteral("passwordRequirements")); }

    void click(const QString &name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    // Clicks each link from routeTo in order; on a fresh form this leaves the view in mode.
    void go(AuthMode mode) {
        for (const QString &link : routeTo(mode))
            click(link);
    }
    // Types into the field when there is something to type: one key event carrying the
    // whole text, as an input method sends it (keyClicks takes Latin-1 only).
    void type(QLineEdit *field, const QString &text) {
        // Key_unknown with the text attached delivers characters outside Latin-1, such as an emoji
        // or an Arabic-Indic digit, unchanged.
        if (!text.isEmpty())
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, text, Qt::NoModifier);
    }

    // Built before view and destroyed after it, because members are destroyed in reverse order.
    AccountFixture account;
    AuthView view;
};

} // namespace

// Registers AuthMode with the meta-type system so it can be a QTest data column and be fetched and
// compared.
Q_DECLARE_METATYPE(AuthMode)

class AuthViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modesShowTheirElements_data();
    void modesShowTheirElements();
    void linksSwitchModeAndClearWhatWasTyped_data();
    void linksSwitchModeAndClearWhatWasTyped();
    void validationMessagesAppearInTheErrorBanner_data();
    void validationMessagesAppearInTheErrorBanner();
    void requirementRowsFollowThePassword_data();
    void requirementRowsFollowThePassword();
    void requestInFlightDisablesThePrimaryButton_data();
    void requestInFlightDisablesThePrimaryButton();
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void fullestStateFitsTheShellsFrame();
    void keptSessionThatCouldNotBeConfirmedSaysWhy();
    void signOutLeavesAnEmptyForm();
};

// An empty passwordPlaceholder marks reset mode, which has no visible password field; the footer
// text and footer button differ in each mode.
void AuthViewTest::modesShowTheirElements_data() {
    QTest::addColumn<AuthMode>("mode");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("passwordPlaceholder"); // empty: no password field
    QTest::addColumn<bool>("confirmation");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("forgotLink");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("footerButton");

    QTest::newRow("sign in") << AuthMode::login << "Sign in to continue"
                             << "Password" << false << "Sign in with email" << true
                             << "Don't have an account?"
                             << "Create one";
    QTest::newRow("create account") << AuthMode::signup << "Create your account"
                                    << "Create password" << true << "Create account" << false
                                    << "Already have an account?"
                                    << "Sign in";
    QTest::newRow("reset password") << AuthMode::forgotPassword << "Reset your password" << QString() << false
                                    << "Send reset link" << false << "Back to"
                                    << "sign in";
}

void AuthViewTest::modesShowTheirElements() {
    QFETCH(AuthMode, mode);
    QFETCH(QString, subtitle);
    QFETCH(QString, passwordPlaceholder);
    QFETCH(bool, confirmation);
    QFETCH(QString, action);
    QFETCH(bool, forgotLink);
    QFETCH(QString, footer);
    QFETCH(QString, footerButton);

    FormFixture f;
    f.go(mode);
    QCOMPARE(f.view.mode(), mode);
    QCOMPARE(f.find<QLabel>(QStringLiteral("title"))->text(), QStringLiteral("Orvane"));
    QVERIFY(f.find(QStringLiteral("appIcon"))->isVisible());
    QCOMPARE(f.find<QLabel>(QStringLiteral("subtitle"))->text(), subtitle);
    QVERIFY(f.email()->isVisible());
    QCOMPARE(f.email()->placeholderText(), QStringLiteral("Email address"));
    // The password field exists in every mode but is hidden in reset; its echo mode is checked
    // even when it is hidden.
    QCOMPARE(f.password()->isVisible(), !passwordPlaceholder.isEmpty());
    if (!passwordPlaceholder.isEmpty())
        QCOMPARE(f.password()->placeholderText(), passwordPlaceholder);
    QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
    QCOMPARE(f.confirmation()->isVisible(), confirmation);
    // The confirmation field keeps its placeholder and echo mode even while it is hidden in
    // sign-in and reset.
    QCOMPARE(f.confirmation()->placeholderText(), QStringLiteral("Confirm password"));
    QCOMPARE(f.confirmation()->echoMode(), QLineEdit::Password);
    QVERIFY(!f.requirements()->isVisible()); // nothing typed yet
    QVERIFY(!f.error()->isVisible());
    QVERIFY(!f.success()->isVisible());
    QCOMPARE(f.primary()->text(), action);
    QCOMPARE(f.find(QStringLiteral("forgotPasswordLink"))->isVisible(), forgotLink);
    QCOMPARE(f.find<QLabel>(QStringLiteral("footerText"))->text(), footer);
    QCOMPARE(f.find<QPushButton>(QStringLiteral("footerButton"))->text(), footerButton);
    // The line reads as before; its two names are links to the pages Settings opens.
    auto *legal = f.find<QLabel>(QStringLiteral("legalLine"));
    // Parsing the label's HTML into a QTextDocument gives its plain text, so the sentence can be
    // compared without the anchor markup.
    QTextDocument shown;
    shown.setHtml(legal->text());
    QCOMPARE(shown.toPlainText(),
             QStringLiteral("By continuing you agree to our Terms of Use and Privacy Policy"));
    QVERIFY(legal->openExternalLinks());
    // Each href must be the encoded URL from aboutLinks, so the label and that function cannot
    // drift apart.
    const AboutLinks links = aboutLinks();
    QVERIFY(
        legal->text().contains(QStringLiteral("href=\"") + QString::fromUtf8(links.termsOfUse.toEncoded())));
    QVERIFY(legal->text().contains(QStringLiteral("href=\"") +
                                   QString::fromUtf8(links.privacyPolicy.toEncoded())));
    // No Apple flow on this platform: nothing offers one.
    for (const QPushButton *button : f.view.findChildren<QPushButton *>())
        QVERIFY2(!button->text().contains(QStringLiteral("Apple")), qPrintable(button->text()));
}

// Each row starts in one mode and follows one link: footerButton leads to signup from sign-in, and
// back to sign-in from the other two modes.
void AuthViewTest::linksSwitchModeAndClearWhatWasTyped_data() {
    QTest::addColumn<AuthMode>("from");
    QTest::addColumn<QString>("link");
    QTest::addColumn<AuthMode>("to");

    QTest::newRow("Create one") << AuthMode::login << "footerButton" << AuthMode::signup;
    QTest::newRow("Forgot password?") << AuthMode::login << "forgotPasswordLink" << AuthMode::forgotPassword;
    QTest::newRow("Sign in") << AuthMode::signup << "footerButton" << AuthMode::login;
    QTest::newRow("sign in") << AuthMode::forgotPassword << "footerButton" << AuthMode::login;
}

void AuthViewTest::linksSwitchModeAndClearWhatWasTyped() {
    QFETCH(AuthMode, from);
    QFETCH(QString, link);
    QFETCH(AuthMode, to);

    FormFixture f;
    f.go(from);
    // Fills only what the mode shows; reset has no password field, so typing into it is skipped.
    f.type(f.email(), QStringLiteral("ann@example.com"));
    if (from != AuthMode::forgotPassword)
        f.type(f.password(), QStringLiteral("Abc"));
    QCOMPARE(f.view.viewModel().email(), QStringLiteral("ann@example.com"));
    // Both banners are set directly on the view model so the mode switch has something to clear.
    f.view.viewModel().setErrorMessage(QStringLiteral("Network error"));
    f.view.viewModel().setSuccessMessage(QStringLiteral("Reset link sent — check your email."));
    QVERIFY(f.error()->isVisible());
    QCOMPARE(f.error()->text(), QStringLiteral("Network error"));
    QVERIFY(f.success()->isVisible());

    // The switch must clear every field, the model's email and both banners, and hide the
    // checklist, including fields that were hidden in the old mode.
    f.click(link);
    QCOMPARE(f.view.mode(), to);
    QCOMPARE(f.email()->text(), QString());
    QCOMPARE(f.password()->text(), QString());
    QCOMPARE(f.confirmation()->text(), QString());
    QCOMPARE(f.view.viewModel().email(), QString());
    QVERIFY(!f.error()->isVisible());
    QVERIFY(!f.success()->isVisible());
    QVERIFY(!f.requirements()->isVisible());
}

// pressReturn sends Return from the last visible field instead of clicking the primary button;
// enabled is the button state expected before that; an empty message means no banner.
void AuthViewTest::validationMessagesAppearInTheErrorBanner_data() {
    QTest::addColumn<AuthMode>("mode");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("pressReturn"); // in the last field, instead of clicking
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("message"); // empty: none

    const QString email = QStringLiteral("ann@example.com");
    const QString good = QStringLiteral("Abcdef1!");
    // Sign-in missing either the email or the password gets the same message.
    QTest::newRow("sign in, no email") << AuthMode::login << QString() << good << QString() << false << true
                                       << QStringLiteral("Please enter your email and password.");
    QTest::newRow("sign in, no password, Return")
        << AuthMode::login << email << QString() << QString() << true << true
        << QStringLiteral("Please enter your email and password.");
    QTest::newRow("reset, no email, Return")
        << AuthMode::forgotPassword << QString() << QString() << QString() << true << true
        << QStringLiteral("Please enter your email address.");
    // Create with an empty email gets the generic all-fields message even though both passwords
    // match.
    QTest::newRow("create, no email") << AuthMode::signup << QString() << good << good << false << true
                                      << QStringLiteral("Please fill in all fields.");
    QTest::newRow("create, mismatch") << AuthMode::signup << email << good << QStringLiteral("Abcdef1?")
                                      << false << true << QStringLiteral("Passwords don't match.");
    // An empty confirmation counts as a mismatch, not as a missing field.
    QTest::newRow("create, empty confirmation, Return")
        << AuthMode::signup << email << good << QString() << true << true
        << QStringLiteral("Passwords don't match.");
    // Letters and a digit but no symbol: the button stays disabled, and Return does nothing.
    QTest::newRow("create, rules unmet") << AuthMode::signup << email << QStringLiteral("Abcdefgh1")
                                         << QStringLiteral("Abcdefgh1") << false << false << QString();
    QTest::newRow("create, rules unmet, Return") << AuthMode::signup << email << QStringLiteral("Abcdefgh1")
                                                 << QStringLiteral("Abcdefgh1") << true << false << QString();
}

void AuthViewTest::validationMessagesAppearInTheErrorBanner() {
    QFETCH(AuthMode, mode);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, pressReturn);
    QFETCH(bool, enabled);
    QFETCH(QString, message);

    FormFixture f;
    f.go(mode);
    f.type(f.email(), email);
    // Tracks the last field typed into so Return lands where a user would finish: email for reset,
    // password for sign-in, confirmation for create.
    QLineEdit *last = f.email();
    if (mode != AuthMode::forgotPassword) {
        f.type(f.password(), password);
        last = f.password();
    }
    if (mode == AuthMode::signup) {
        f.type(f.confirmation(), confirmation);
        last = f.confirmation();
    }
    QCOMPARE(f.primary()->isEnabled(), enabled);
    if (pressReturn)
        QTest::keyClick(last, Qt::Key_Return);
    else
        QTest::mouseClick(f.primary(), Qt::LeftButton);

    // Validation happens before any request: loading stays false and the fake server records zero
    // requests in every row.
    QCOMPARE(f.error()->isVisible(), !message.isEmpty());
    QCOMPARE(f.error()->text(), message);
    QVERIFY(!f.view.viewModel().isLoading());
    QCOMPARE(f.account.server.requests.size(), 0);
}

// met is in checklist order. "abcdefg😀" meets the length and symbol rules but not uppercase or
// number; the Arabic-Indic digit in "Abcdef١!" counts as a number, so every rule is met.
void AuthViewTest::requirementRowsFollowThePassword_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QList<bool>>("met"); // length, uppercase, lowercase, number, symbol

    QTest::newRow("one lowercase letter") << "a" << QList<bool>{false, false, true, false, false};
    QTest::newRow("no symbol") << "Abcdefgh1" << QList<bool>{true, true, true, true, false};
    QTest::newRow("seven and an emoji")
        << QStringLiteral("abcdefg😀") << QList<bool>{true, false, true, false, true};
    QTest::newRow("Arabic-Indic digit")
        << QStringLiteral("Abcdef١!") << QList<bool>{true, true, true, true, true};
}

void AuthViewTest::requirementRowsFollowThePassword() {
    QFETCH(QString, password);
    QFETCH(QList<bool>, met);

    FormFixture f;
    f.go(AuthMode::signup);
    f.type(f.password(), password);
    QVERIFY(f.requirements()->isVisible());
    QCOMPARE(f.requirements()->accessibleName(), QStringLiteral("Password requirements"));
    // Rows are compared by index with labels, so the checklist must create its rows in label
    // order.
    const QList<RequirementRow *> rows = f.requirements()->findChildren<RequirementRow *>();
    const QStringList labels{QStringLiteral("At least 8 characters"), QStringLiteral("One uppercase letter"),
                             QStringLiteral("One lowercase letter"), QStringLiteral("One number"),
                             QStringLiteral("One symbol (e.g. !@#$)")};
    QCOMPARE(rows.size(), labels.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i]->label(), labels[i]);
        QVERIFY2(rows[i]->met() == met[i], qPrintable(labels[i]));
    }
    // The primary button is enabled only when all five rules are met and the confirmation matches.
    const bool allMet = !met.contains(false);
    f.type(f.confirmation(), password);
    QCOMPARE(f.primary()->isEnabled(), allMet);

    // Clearing the password hides the checklist and disables the button again.
    f.password()->selectAll();
    QTest::keyClick(f.password(), Qt::Key_Backspace);
    QVERIFY(!f.requirements()->isVisible());
    QVERIFY(!f.primary()->isEnabled());
}

// A 400 answer with a message puts that message in the error banner; a 200 answer puts
// mode-specific text in the success banner. busyLabel is the button text while the request is
// pending.
void AuthViewTest::requestInFlightDisablesThePrimaryButton_data() {
    QTest::addColumn<AuthMode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("busyLabel");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("success");

    QTest::newRow("sign in refused") << AuthMode::login << 400
                                     << QByteArray(R"({"message":"Invalid login credentials"})")
                                     << "Signing in…"
                                     << "Invalid login credentials" << QString();
    QTest::newRow("create account") << AuthMode::signup << 200 << QByteArray(R"({"id":"u"})")
                                    << "Creating account…" << QString()
                                    << "Check your email to confirm your account, then sign in.";
    QTest::newRow("reset link") << AuthMode::forgotPassword << 200 << QByteArray("{}") << "Sending…"
                                << QString() << QStringLiteral("Reset link sent — check your email.");
}

void AuthViewTest::requestInFlightDisablesThePrimaryButton() {
    QFETCH(AuthMode, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, busyLabel);
    QFETCH(QString, error);
    QFETCH(QString, success);

    FormFixture f;
    // The same answer is registered for the password token grant and for the signup and recover
    // paths, so whichever request the mode sends receives it.
    const FakeResponse answer{status, body};
    f.account.answerToken(QStringLiteral("password"), answer);
    for (const QString &path : {QStringLiteral("/auth/v1/signup"), QStringLiteral("/auth/v1/recover")})
        f.account.server.route("POST", path, [answer](const RecordedRequest &) { return answer; });
    f.go(mode);
    // The idle label is saved so the test can check that it is restored after the request.
    const QString label = f.primary()->text();
    f.type(f.email(), QStringLiteral("ann@example.com"));
    if (mode != AuthMode::forgotPassword)
        f.type(f.password(), QStringLiteral("Abcdef1!"));
    if (mode == AuthMode::signup)
        f.type(f.confirmation(), QStringLiteral("Abcdef1!"));
    auto *spinner = f.find<SpinnerView>(QStringLiteral("busySpinner"));
    QVERIFY(!spinner->isVisible());

    QTest::mouseClick(f.primary(), Qt::LeftButton);
    // The answer has not arrived yet: no event has been handled since the click.
    QCOMPARE(f.primary()->text(), busyLabel);
    QVERIFY(!f.primary()->isEnabled());
    QVERIFY(spinner->isVisible());
    QVERIFY(spinner->isSpinning());
    // Return during the request must not send a second request; the server later records exactly
    // one.
    QTest::keyClick(f.email(), Qt::Key_Return); // no second request

    // Polls until the request completes, then expects the label restored, the button enabled and
    // the spinner hidden.
    QTRY_VERIFY(!f.view.viewModel().isLoading());
    QCOMPARE(f.account.server.requests.size(), 1);
    QCOMPARE(f.primary()->text(), label);
    QVERIFY(f.primary()->isEnabled());
    QVERIFY(!spinner->isVisible());
    QCOMPARE(f.error()->isVisible(), !error.isEmpty());
    QCOMPARE(f.error()->text(), error);
    QCOMPARE(f.success()->isVisible(), !success.isEmpty());
    QCOMPARE(f.success()->text(), success);
}

// The legal line takes the focus, then each of its two links, then lets it go on.
void AuthViewTest::tabReachesEveryControl_data() {
    // Every sequence ends back at emailField, so the tab chain must wrap around; the sign-in row
    // reaches nine stops.
    QTest::addColumn<AuthMode>("mode");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("sign in") << AuthMode::login
                             << QStringList{"emailField",         "passwordField", "primaryButton",
                                            "forgotPasswordLink", "footerButton",  "legalLine",
                                            "legalLine",          "legalLine",     "emailField"};
    QTest::newRow("create account") << AuthMode::signup
                                    << QStringList{
                                           "emailField",   "passwordField", "confirmPasswordField",
                                           "footerButton", "legalLine",     "legalLine",
                                           "legalLine",    "emailField"}; // the button waits for a password
    QTest::newRow("reset password") << AuthMode::forgotPassword
                                    << QStringList{"emailField", "primaryButton", "footerButton", "legalLine",
                                                   "legalLine",  "legalLine",     "emailField"};
}

void AuthViewTest::tabReachesEveryControl() {
    QFETCH(AuthMode, mode);
    QFETCH(QStringList, order);

    FormFixture f;
    // Keyboard focus and Tab handling need an active window, so the test waits until the view is
    // active.
    f.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.view));
    f.go(mode);
    QVERIFY(f.email()->hasFocus());
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Presses Tab from whichever widget has focus until as many names are collected as expected,
    // then compares the joined lists so a mismatch shows every step.
    while (visited.size() < order.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited.join(QLatin1Char(',')), order.join(QLatin1Char(',')));
}

// The shell shows the form at 380 × 560: the tallest state (checklist, an error kept
// beside an earlier success) must not squeeze or overlap its rows.
void AuthViewTest::fullestStateFitsTheShellsFrame() {
    FormFixture f;
    f.go(AuthMode::signup);
    f.type(f.email(), QStringLiteral("ann@example.com"));
    // "abc1" breaks several rules, so the checklist is shown at its fullest.
    f.type(f.password(), QStringLiteral("abc1"));
    f.view.viewModel().setSuccessMessage(
        QStringLiteral("Check your email to confirm your account, then sign in."));
    f.view.viewModel().setErrorMessage(QStringLiteral(
        "Password should be at least 8 characters and contain a symbol and an uppercase letter."));
    QVERIFY(f.requirements()->isVisible());
    QVERIFY(f.error()->isVisible());
    QVERIFY(f.success()->isVisible());
    // totalHeightForWidth gives the height the layout needs at 380 pixels; the failure message
    // prints that value when it exceeds 560.
    const int needed = f.view.layout()->totalHeightForWidth(380);
    QVERIFY2(needed <= 560, qPrintable(QString::number(needed)));
}

// A stored session the service could not confirm is kept; the form says why instead
// of reading as signed out.
void AuthViewTest::keptSessionThatCouldNotBeConfirmedSaysWhy() {
    // The user lookup answers 401 and the refresh grant answers 503, so the stored session can be
    // neither confirmed nor refreshed.
    AccountFixture account;
    account.server.route("GET", QStringLiteral("/auth/v1/user"), [](const RecordedRequest &) {
        return FakeResponse{401, R"({"msg":"invalid JWT"})"};
    });
    account.answerToken(QStringLiteral("refresh_token"), {503, R"({"msg":"Service unavailable"})"});
    // Tokens are stored before the view is built, so the manager finds them when it starts.
    account.storeTokens(QStringLiteral("a1"), QStringLiteral("r1"));
    AuthView view(account.makeManager());
    view.show();
    auto *banner = view.findChild<MessageBanner *>(QStringLiteral("errorBanner"));
    QVERIFY(banner->isVisible());
    QCOMPARE(
        banner->text(),
        QStringLiteral("The account service cannot be reached (Service unavailable); the session is kept"));
    // The refresh token r1 must still be stored after the failed refresh.
    QCOMPARE(account.stored(SupabaseManager::refreshTokenKey), std::optional<QString>(QStringLiteral("r1")));
}

// Whoever sits down after a sign-out finds no password to reuse and no message from before.
void AuthViewTest::signOutLeavesAnEmptyForm() {
    FormFixture f;
    // Sign-in answers with a session and logout answers 204, so both the sign-in and signOut can
    // complete.
    f.account.answerToken(QStringLiteral("password"), {200, sessionBody("access-1", "refresh-1")});
    f.account.server.route("POST", QStringLiteral("/auth/v1/logout"), [](const RecordedRequest &) {
        return FakeResponse{204, {}};
    });
    f.type(f.email(), QStringLiteral("ann@example.com"));
    f.type(f.password(), QStringLiteral("Abcdef1!"));
    QTest::mouseClick(f.primary(), Qt::LeftButton);
    QTRY_VERIFY(f.account.manager->isAuthenticated());

    // Signing out through the manager, not through the view, must still clear the fields, hide
    // both banners and put the button back to sign-in.
    f.account.manager->signOut();
    QTRY_VERIFY(!f.account.manager->isAuthenticated());
    QCOMPARE(f.email()->text(), QString());
    QCOMPARE(f.password()->text(), QString());
    QVERIFY(!f.error()->isVisible());
    QVERIFY(!f.success()->isVisible());
    QCOMPARE(f.primary()->text(), QStringLiteral("Sign in with email"));
}

ORVANE_WIDGET_TEST_MAIN(AuthViewTest)
#include "AuthViewTest.moc"
