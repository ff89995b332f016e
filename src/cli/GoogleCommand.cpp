/*
 * Runs the google subcommand with one of connect, disconnect or status, using the shared OAuth
 * manager. Before any action it prints the keyring notice and waits for the manager to finish
 * restoring, so status and connect see the stored state. Afterwards the secret store is flushed,
 * so a new or removed token is written before the process exits. Connect installs an interrupt
 * handler that cancels the sign-in, and a browser opener that prints the address and the waiting
 * time.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/InterruptHandler.h"
#include "cli/KeyringNotice.h"
#include "cli/WaitForRestore.h"
#include "google/GoogleOAuthManager.h"
#include "platform/SecretStore.h"

#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace {

const QString usage = QStringLiteral("usage: orvane google connect|disconnect|status");

// A desktop session gets the browser; the address is printed either way, for a
// browser elsewhere on this machine.
void openBrowser(const QUrl &url, std::chrono::milliseconds patience) {
    const QString address = url.toString(QUrl::FullyEncoded);
    // A desktop is assumed when DISPLAY or WAYLAND_DISPLAY is set. Without one, or when xdg-open
    // cannot be started, the text only asks the user to open the address.
    const bool desktop =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QStringList arguments{address};
    if (desktop && QProcess::startDetached(QStringLiteral("xdg-open"), arguments))
        Console::out(
            QStringLiteral("Your browser opens Google's sign-in page. If it does not, open this address:\n"));
    else
        Console::out(
            QStringLiteral("Open this address in a browser on this computer to connect Google Photos:\n"));
    // Counted in whole minutes, truncated, and shown as at least 1: both 90 and 30 seconds print
    // 1.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(patience).count();
    Console::out(address +
                 QStringLiteral("\n\nWaiting for Google for up to %1 minute(s) (Ctrl-C to cancel)…\n")
                     .arg(std::max<qint64>(minutes, 1)));
}

QCoro::Task<int> connectGoogle(GoogleOAuthManager &oauth) {
    bool cancelled = false;
    InterruptHandler interrupt([&] {
        cancelled = true;
        oauth.cancelConnect();
    });
    oauth.setBrowserOpener(
        [patience = oauth.callbackTimeout()](const QUrl &url) { openBrowser(url, patience); });
    co_await oauth.connect();
    // Cancellation is checked before the error message, so a cancelled sign-in exits with 130 even
    // when the manager also holds an error.
    if (cancelled) {
        Console::error(QStringLiteral("connection cancelled"));
        co_return ExitStopped;
    }
    if (!oauth.errorMessage().isEmpty()) {
        Console::error(oauth.errorMessage());
        co_return ExitFailure;
    }
    Console::out(QStringLiteral("Connected to Google Photos\n"));
    co_return ExitOk;
}

void printStatus(const GoogleOAuthManager &oauth) {
    if (!oauth.isConnected()) {
        Console::out(QStringLiteral("Not connected to Google Photos\n"));
        return;
    }
    QString text = QStringLiteral("Connected to Google Photos");
    if (const std::optional<QDateTime> expiry = oauth.tokenExpiry())
        text += QStringLiteral(" (access token valid until %1)").arg(expiry->toUTC().toString(Qt::ISODate));
    Console::out(text + QLatin1Char('\n'));
}

} // namespace

QCoro::Task<int> runGoogleCommand(QStringList arguments) {
    QCommandLineParser parser;
    // At most one positional argument is allowed; a missing one leaves the action empty, which
    // prints the usage line.
    if (!parseArguments(parser, arguments, 1))
        co_return ExitUsage;
    const QString action = parser.positionalArguments().value(0);
    if (action != QLatin1String("connect") && action != QLatin1String("disconnect") &&
        action != QLatin1String("status")) {
        Console::error(usage);
        co_return ExitUsage;
    }
    QObject noticeContext;
    printKeyringNotice(&noticeContext);
    GoogleOAuthManager &oauth = GoogleOAuthManager::shared();
    co_await untilRestored(oauth);

    int status = ExitOk;
    if (action == QLatin1String("connect")) {
        status = co_await connectGoogle(oauth);
    } else if (action == QLatin1String("disconnect")) {
        const Status revoked = co_await oauth.disconnect();
        Console::out(QStringLiteral("Disconnected from Google Photos\n"));
        // The disconnect is reported either way. A failed revoke at Google only adds an error line
        // and leaves the exit status at 0.
        if (!revoked)
            Console::error(
                QStringLiteral("Orvane's access could not be revoked at Google (%1); it can be removed "
                               "in the Google account's security settings")
                    .arg(revoked.error().message));
    } else {
        printStatus(oauth);
    }
    co_await SecretStore::shared().flush();
    co_return status;
}
