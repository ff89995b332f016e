/*
 * Chooses between the headless commands and the window. Any argument runs a command under a
 * QCoreApplication; no argument opens the window when the build has one. The window path checks
 * for a display before it constructs QApplication, and it loads certificates from SSL_CERT_FILE
 * just as the commands do.
 */
#include "cli/Cli.h"
#include "platform/TlsTrust.h"

#include <QCoreApplication>

#include <cstdio>

#ifdef ORVANE_WITH_WINDOW
#include "account/SupabaseManager.h"
#include "google/GoogleOAuthManager.h"
#include "ui/OrvaneWindow.h"
#include "ui/SymbolIcons.h"

#include <QApplication>

// Qt aborts when no platform can open; say what to do instead.
static bool hasDisplay() {
    // Any of these lets Qt find a platform; QT_QPA_PLATFORM covers an explicitly named one.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

static int runWindow(int argc, char **argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr, "orvane: no display to open the window on; the headless commands need none "
                             "(run \"orvane help\" for the list)\n");
        return 1;
    }
    QApplication app(argc, argv);
    // The window's requests trust what the commands' do, the installer's download included.
    if (!trustCertificatesFromEnvironment()) {
        std::fprintf(stderr, "orvane: SSL_CERT_FILE names %s, which holds no certificate\n",
                     qgetenv("SSL_CERT_FILE").constData());
        return 1;
    }
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setDesktopFileName(QStringLiteral("orvane"));
    // The window gets the two shared account clients and default engine services, and it lives on
    // this frame's stack until app.exec returns.
    OrvaneWindow window(EngineServices{}, SupabaseManager::shared(), GoogleOAuthManager::shared());
    window.show();
    return app.exec();
}
#else
static int runWindow(int, char **) {
    std::fprintf(stderr, "orvane: this build has no window; run \"orvane help\" for the headless commands\n");
    return 1;
}
#endif

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Set before either application object exists, so the window and the commands resolve the same
    // settings location.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    if (isCliInvocation(arguments)) {
        QCoreApplication app(argc, argv);
        return runCli(arguments);
    }
    return runWindow(argc, argv);
}
