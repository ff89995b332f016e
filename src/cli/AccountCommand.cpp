/*
 * Runs the account command. It parses the action and e-mail, refuses the three requests when no
 * service is configured, and waits for the stored session to be restored. It then drives an
 * AuthViewModel as the form would, with passwords read from standard input. Outcomes come back
 * through the form's messages and the client's isAuthenticated, and submit turns them into output
 * and an exit status. Every path past argument checking flushes the secret store before returning.
 */
#include "account/AuthViewModel.h"
#include "account/SupabaseManager.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/KeyringNotice.h"
#include "cli/WaitForRestore.h"
#include "platform/SecretStore.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

const QString usage = QStringLiteral(
    "usage: orvane account signin|signup|reset --email ADDRESS, or orvane account signout|status "
    "(passwords are read from standard input)");

// One line of standard input, unechoed when it is a terminal, so a password never
// appears on the screen or in the process list. Echo goes off before the prompt shows:
// whatever is typed once it is visible stays hidden.
QString readSecretLine(const QString &prompt) {
    // When stdin is not a terminal no prompt is printed and echo is untouched, so a script can
    // pipe the password in.
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        ::tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
        std::fputs(prompt.toUtf8().constData(), stderr);
        std::fflush(stderr);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    // A trailing carriage return from a CRLF line ending is not part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// Checked in order: no service, the problem of a session kept but not confirmed, signed out, then
// signed in without or with a known address.
void printStatus(const SupabaseManager &account) {
    if (!account.isConfigured())
        Console::out(QStringLiteral(
            "No account service configured (ORVANE_SUPABASE_URL, ORVANE_SUPABASE_ANON_KEY)\n"));
    else if (!account.isAuthenticated() && !account.sessionProblem().isEmpty())
        Console::out(account.sessionProblem() + QLatin1Char('\n'));
    else if (!account.isAuthenticated())
        Console::out(QStringLiteral("Signed out\n"));
    else if (account.userEmail().isEmpty())
        Console::out(QStringLiteral("Signed in\n"));
    else
        Console::out(QStringLiteral("Signed in as %1\n").arg(account.userEmail()));
}

// Runs one request of the sign-in form and reports its outcome.
QCoro::Task<int> submit(AuthViewModel &form, QCoro::Task<> request, const SupabaseManager &account) {
    co_await request;
    // An error message wins over any success message.
    if (!form.errorMessage().isEmpty()) {
        Console::error(form.errorMessage());
        co_return ExitFailure;
    }
    if (!form.successMessage().isEmpty())
        Console::out(form.successMessage() + QLatin1Char('\n'));
    // A sign-up that awaits e-mail confirmation prints no status line, since no session was saved.
    if (account.isAuthenticated())
        printStatus(account);
    co_return ExitOk;
}

} // namespace

QCoro::Task<int> runAccountCommand(QStringList arguments) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("email"), QStringLiteral("The account's e-mail address."),
                      QStringLiteral("ADDRESS")});
    if (!parseArguments(parser, arguments, 1))
        co_return ExitUsage;
    const QString action = parser.positionalArguments().value(0);
    const QStringList requests{QStringLiteral("signin"), QStringLiteral("signup"), QStringLiteral("reset")};
    if (!requests.contains(action) && action != QLatin1String("signout") &&
        action != QLatin1String("status")) {
        Console::error(usage);
        co_return ExitUsage;
    }
    SupabaseManager &account = SupabaseManager::shared();
    // Signout and status still run unconfigured; only the three requests need the service.
    if (requests.contains(action) && !account.isConfigured()) {
        Console::error(QStringLiteral(
            "no account service configured; set ORVANE_SUPABASE_URL and ORVANE_SUPABASE_ANON_KEY"));
        co_return ExitFailure;
    }
    QObject noticeContext;
    printKeyringNotice(&noticeContext);
    // Signing out needs no session check (which could refresh the session first).
    if (action != QLatin1String("signout"))
        co_await untilRestored(account);
    AuthViewModel form(account);
    // A missing --email becomes an empty address, which is left to the form.
    form.setEmail(parser.value(QStringLiteral("email")));

    int status = ExitOk;
    if (action == QLatin1String("signin")) {
        form.setPassword(readSecretLine(QStringLiteral("Password: ")));
        status = co_await submit(form, form.signIn(), account);
    } else if (action == QLatin1String("signup")) {
        form.setPassword(readSecretLine(QStringLiteral("Create password: ")));
        form.setConfirmPassword(readSecretLine(QStringLiteral("Confirm password: ")));
        status = co_await submit(form, form.signUp(), account);
    } else if (action == QLatin1String("reset")) {
        status = co_await submit(form, form.sendResetLink(), account);
    } else if (action == QLatin1String("signout")) {
        // This prints whatever the service answered, since the local session is already gone.
        co_await account.signOut();
        Console::out(QStringLiteral("Signed out\n"));
    } else {
        printStatus(account);
    }
    // Pending secret-store writes and removals finish before the process exits.
    co_await SecretStore::shared().flush();
    co_return status;
}
