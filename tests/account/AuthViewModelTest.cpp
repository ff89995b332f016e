/*
 * Drives the sign-in form's view model against a fake account service. One pair of data-driven
 * tests covers input the form refuses before sending anything and how each server answer lands in
 * the error or success message. Two further tests check that a success message survives a later
 * validation error until the fields are reset, and the outcomes of Apple sign-in. Every test
 * builds an AccountFixture, whose makeManager call waits for the session restore before the form
 * is made.
 */
#include "support/TestEnvironment.h"

#include "AccountFixture.h"
#include "account/AuthViewModel.h"

namespace {

enum class Action { SignIn, SignUp, Reset };

// Lets one data table drive any of the form's three actions by returning that action's coroutine.
QCoro::Task<> run(AuthViewModel &form, Action action) {
    switch (action) {
    case Action::SignIn:
        return form.signIn();
    case Action::SignUp:
        return form.signUp();
    case Action::Reset:
        return form.sendResetLink();
    }
    // Reached only when action holds a value outside the three enumerators, and falls back to
    // signing in.
    return form.signIn();
}

} // namespace

// Lets Action be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Action)

class AuthViewModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void invalidInputIsRefusedBeforeAnyRequest_data();
    void invalidInputIsRefusedBeforeAnyRequest();
    void answersReachTheForm_data();
    void answersReachTheForm();
    void successMessageStaysUntilModeSwitch();
    void appleSignInOutcomes();
};

void AuthViewModelTest::invalidInputIsRefusedBeforeAnyRequest_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");

    const QString email = QStringLiteral("ann@example.com");
    const QString good = QStringLiteral("Abcdef1!");
    // An empty QString stands in for a field the user left blank.
    QTest::newRow("sign in, no email") << Action::SignIn << QString() << good << QString()
                                       << QStringLiteral("Please enter your email and password.");
    QTest::newRow("sign in, no password") << Action::SignIn << email << QString() << QString()
                                          << QStringLiteral("Please enter your email and password.");
    QTest::newRow("sign up, no email")
        << Action::SignUp << QString() << good << good << QStringLiteral("Please fill in all fields.");
    // An empty confirmation next to a real password counts as a mismatch, not as a missing field.
    QTest::newRow("sign up, empty confirmation")
        << Action::SignUp << email << good << QString() << QStringLiteral("Passwords don't match.");
    // "short" breaks the password rules too, but the expected message is about the mismatch, so
    // the form checks that first.
    QTest::newRow("sign up, mismatch checked before the rules")
        << Action::SignUp << email << QStringLiteral("short") << QStringLiteral("other")
        << QStringLiteral("Passwords don't match.");
    // Passes length, case and digit checks and fails only on the missing symbol.
    QTest::newRow("sign up, no symbol")
        << Action::SignUp << email << QStringLiteral("Abcdefgh1") << QStringLiteral("Abcdefgh1")
        << QStringLiteral("Password doesn't meet the requirements.");
    // Reset needs only the email; the password fields stay empty and are not complained about.
    QTest::newRow("reset, no email") << Action::Reset << QString() << QString() << QString()
                                     << QStringLiteral("Please enter your email address.");
}

void AuthViewModelTest::invalidInputIsRefusedBeforeAnyRequest() {
    QFETCH(Action, action);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);

    AccountFixture f;
    AuthViewModel form(f.makeManager());
    form.setEmail(email);
    form.setPassword(password);
    form.setConfirmPassword(confirmation);
    QCoro::waitFor(run(form, action));
    QCOMPARE(form.errorMessage(), message);
    QVERIFY(!form.isLoading());
    // No request at all reached the server, so each refusal comes from the form's own checks.
    QCOMPARE(f.server.requests.size(), 0);
}

void AuthViewModelTest::answersReachTheForm_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("success");

    QTest::newRow("sign in refused") << Action::SignIn << 400
                                     << QByteArray(R"({"message":"Invalid login credentials"})")
                                     << QStringLiteral("Invalid login credentials") << QString();
    QTest::newRow("sign in") << Action::SignIn << 200 << sessionBody("a", "r") << QString() << QString();
    QTest::newRow("sign up") << Action::SignUp << 200 << QByteArray(R"({"id":"u"})") << QString()
                             << QStringLiteral("Check your email to confirm your account, then sign in.");
    QTest::newRow("sign up with a session") << Action::SignUp << 200 << sessionBody("a", "r") << QString()
                                            << QStringLiteral("Account created — you are signed in.");
    QTest::newRow("sign up refused") << Action::SignUp << 500 << QByteArray()
                                     << QStringLiteral("Sign up failed") << QString();
    QTest::newRow("reset") << Action::Reset << 200 << QByteArray("{}") << QString()
                           << QStringLiteral("Reset link sent — check your email.");
    QTest::newRow("reset refused") << Action::Reset << 429 << QByteArray("{}")
                                   << QStringLiteral("Failed to send reset email") << QString();
}

// The same answer is routed to the password grant, sign-up and recover endpoints, so one row
// drives whichever endpoint its action uses.
void AuthViewModelTest::answersReachTheForm() {
    QFETCH(Action, action);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(QString, success);

    AccountFixture f;
    const FakeResponse answer{status, body};
    f.answerToken(QStringLiteral("password"), answer);
    f.server.route("POST", QStringLiteral("/auth/v1/signup"),
                   [answer](const RecordedRequest &) { return answer; });
    f.server.route("POST", QStringLiteral("/auth/v1/recover"),
                   [answer](const RecordedRequest &) { return answer; });
    AuthViewModel form(f.makeManager());
    form.setEmail(QStringLiteral("ann@example.com"));
    form.setPassword(QStringLiteral("Abcdef1!"));
    form.setConfirmPassword(QStringLiteral("Abcdef1!"));
    // A leftover message that must be gone as soon as the request begins.
    form.setErrorMessage(QStringLiteral("earlier error"));

    // The task is started but not awaited, so loading and the cleared error are checked while the
    // request is still pending.
    QCoro::Task<> request = run(form, action);
    QVERIFY(form.isLoading());
    QCOMPARE(form.errorMessage(), QString()); // cleared when the request starts
    QCoro::waitFor(std::move(request));
    QVERIFY(!form.isLoading());
    QCOMPARE(form.errorMessage(), error);
    QCOMPARE(form.successMessage(), success);
    // Exactly one request per action, so nothing is retried or sent twice.
    QCOMPARE(f.server.requests.size(), 1);
}

void AuthViewModelTest::successMessageStaysUntilModeSwitch() {
    AccountFixture f;
    // Any reset request is answered with a default FakeResponse.
    f.server.route("POST", QStringLiteral("/auth/v1/recover"),
                   [](const RecordedRequest &) { return FakeResponse{}; });
    AuthViewModel form(f.makeManager());
    form.setEmail(QStringLiteral("ann@example.com"));
    QCoro::waitFor(form.sendResetLink());
    form.setPassword({});
    // Sign in with an empty password fails the form's own check; the reset's success message stays
    // alongside the new error.
    QCoro::waitFor(form.signIn());
    QCOMPARE(form.errorMessage(), QStringLiteral("Please enter your email and password."));
    QCOMPARE(form.successMessage(), QStringLiteral("Reset link sent — check your email."));

    // resetFields empties all three fields and both messages.
    form.resetFields();
    QCOMPARE(form.email(), QString());
    QCOMPARE(form.password(), QString());
    QCOMPARE(form.confirmPassword(), QString());
    QCOMPARE(form.errorMessage(), QString());
    QCOMPARE(form.successMessage(), QString());
}

void AuthViewModelTest::appleSignInOutcomes() {
    AccountFixture f;
    // Only the id_token grant is answered; it returns a full session.
    f.answerToken(QStringLiteral("id_token"), {200, sessionBody("a", "r")});
    SupabaseManager &account = f.makeManager();
    AuthViewModel form(account);
    form.setErrorMessage(QStringLiteral("earlier error"));

    // The user closed the Apple sheet: the earlier message stays.
    QCoro::waitFor(form.handleAppleSignIn(Error(QStringLiteral("The operation was cancelled."), 1001)));
    QCOMPARE(form.errorMessage(), QStringLiteral("earlier error"));

    // Any other failure, here code 1000, replaces the message with the error's own text.
    QCoro::waitFor(
        form.handleAppleSignIn(Error(QStringLiteral("The Apple account could not be used."), 1000)));
    QCOMPARE(form.errorMessage(), QStringLiteral("The Apple account could not be used."));

    // An authorization that carries no Apple ID credential sends nothing.
    QCoro::waitFor(form.handleAppleSignIn(AppleAuthorization{}));
    QCOMPARE(f.server.requests.size(), 0);

    // With a credential holding an identity token, the form shows loading during the token
    // exchange and ends signed in.
    QCoro::Task<> exchange =
        form.handleAppleSignIn(AppleAuthorization{AppleIDCredential{QByteArray("apple.jwt")}});
    QVERIFY(form.isLoading());
    QCoro::waitFor(std::move(exchange));
    QVERIFY(!form.isLoading());
    QVERIFY(account.isAuthenticated());
}

ORVANE_TEST_MAIN(AuthViewModelTest)
#include "AuthViewModelTest.moc"
