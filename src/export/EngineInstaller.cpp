#include "export/EngineInstaller.h"

#include "export/EngineLocations.h"
#include "export/ExportHost.h"
#include "export/ProcessRunner.h"
#include "export/UvInstaller.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

using namespace std::chrono_literals;

namespace {

// One installation at a time in the process: a second call waits for the one under way
// and then starts over, usually to find the engine ready.
std::optional<QFuture<void>> installationUnderWay;

class InstallationMark {
public:
    InstallationMark() {
        m_done.start();
        installationUnderWay = m_done.future();
    }
    ~InstallationMark() {
        installationUnderWay.reset();
        m_done.finish();
    }
    InstallationMark(const InstallationMark &) = delete;
    InstallationMark &operator=(const InstallationMark &) = delete;

private:
    QPromise<void> m_done;
};

bool engineInstalled() {
    return QFileInfo::exists(EngineLocations::osxphotosExecutable());
}

// Empty on success, else why the folder could not be made.
QString createEngineDirectory() {
    const QString directory = EngineLocations::engineDirectory();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(directory).toStdString()),
                                        error);
    if (!error)
        return {};
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(error.message()), directory);
}

} // namespace

EngineInstaller::EngineInstaller(ExportHost &host)
    : m_host(host) {}

void EngineInstaller::fail(const QString &status, const QString &logLine) {
    m_host.setEngineStatus(EngineStatus::failed(status));
    m_host.appendLog(logLine, LogColour::Red);
}

QCoro::Task<> EngineInstaller::installIfNeeded() {
    while (installationUnderWay && !engineInstalled()) {
        const QFuture<void> underWay = *installationUnderWay;
        co_await underWay;
    }

    // Already installed (or an osxphotos of the user's choosing): nothing to log.
    if (engineInstalled()) {
        m_host.setEngineStatus({EngineStatus::Ready, {}});
        co_return;
    }
    const InstallationMark mark;

    // A short look again, in case something else was just finishing.
    m_host.setEngineStatus({EngineStatus::Checking, {}});
    co_await QCoro::sleepFor(200ms);
    if (engineInstalled()) {
        m_host.setEngineStatus({EngineStatus::Ready, {}});
        co_return;
    }

    // The engine folder.
    m_host.setEngineStatus({EngineStatus::Installing, {}});
    m_host.appendLog(QStringLiteral("Installing export engine…"), LogColour::Secondary);
    if (const QString failure = createEngineDirectory(); !failure.isEmpty()) {
        m_host.setEngineStatus(
            EngineStatus::failed(QStringLiteral("Could not create app support directory: ") + failure));
        co_return;
    }

    // uv, unless an earlier run left it in place.
    if (!QFileInfo::exists(EngineLocations::uvExecutable())) {
        m_host.appendLog(QStringLiteral("Downloading uv…"), LogColour::Secondary);
        const Status uv = co_await installUv();
        if (!uv) {
            fail(QStringLiteral("Failed to install uv: ") + uv.error().message,
                 QStringLiteral("✗ uv install failed: ") + uv.error().message);
            co_return;
        }
        m_host.appendLog(QStringLiteral("✓ uv installed"), LogColour::Secondary);
    }
    m_host.appendLog(QStringLiteral("Installing osxphotos (this may take a minute)…"), LogColour::Secondary);

    // The virtual environment. One left by an earlier call (say, before a failed pip
    // step) is reused: uv replaces or refuses an existing one rather than keep its packages.
    if (!QFileInfo::exists(EngineLocations::environmentPython())) {
        const QStringList venvArgs{QStringLiteral("venv"), EngineLocations::virtualEnvironment()};
        const ProcessResult venv =
            co_await runProcess(EngineLocations::uvExecutable(), venvArgs, QStringLiteral("create venv"));
        if (!venv.success) {
            fail(QStringLiteral("Failed to create venv: ") + venv.output,
                 QStringLiteral("✗ venv create failed: ") + venv.output);
            co_return;
        }
    }

    // osxphotos, pinned: the export runner parses this version's output.
    const QString version = Config::value(PreferenceKeys::osxphotosVersion, "ORVANE_OSXPHOTOS_VERSION",
                                          QStringLiteral("0.67.10"));
    const QStringList pipArgs{QStringLiteral("pip"), QStringLiteral("install"),
                              QStringLiteral("osxphotos==") + version, QStringLiteral("--python"),
                              EngineLocations::environmentPython()};
    const ProcessResult pip =
        co_await runProcess(EngineLocations::uvExecutable(), pipArgs, QStringLiteral("install osxphotos"));
    if (!pip.success) {
        fail(QStringLiteral("Failed to install osxphotos: ") + pip.output,
             QStringLiteral("✗ osxphotos install failed: ") + pip.output);
        co_return;
    }

    // The installed tool, where the export runner will look for it.
    if (!engineInstalled()) {
        fail(QStringLiteral("osxphotos not found after install"),
             QStringLiteral("✗ osxphotos not found after install"));
        co_return;
    }
    m_host.setEngineStatus({EngineStatus::Ready, {}});
    m_host.appendLog(QStringLiteral("✓ Export engine ready"), LogColour::Secondary);
}
