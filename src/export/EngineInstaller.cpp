#include "export/EngineInstaller.h"

#include "export/EngineChecks.h"
#include "export/EngineLocations.h"
#include "export/ExportHost.h"
#include "export/ProcessRunner.h"
#include "export/UvInstaller.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "platform/TlsTrust.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDir>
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

// A pip install of osxphotos takes minutes on a slow line, never this long.
constexpr std::chrono::milliseconds defaultUvStepTimeout = 15min;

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

// The longest one step of uv (or its installer script) may run: "ov.uvStepTimeoutSeconds".
std::chrono::milliseconds uvStepTimeout() {
    bool ok = false;
    const double seconds =
        Config::value(PreferenceKeys::uvStepTimeoutSeconds, "ORVANE_UV_STEP_TIMEOUT").toDouble(&ok);
    return ok && seconds > 0 ? std::chrono::milliseconds(qint64(seconds * 1000)) : defaultUvStepTimeout;
}

} // namespace

EngineInstaller::EngineInstaller(ExportHost &host)
    : m_host(host)
    , m_owner(host.runOwner())
    , m_onStop([&host](QObject *receiver, std::function<void()> onStop) {
        host.onStopRequested(receiver, std::move(onStop));
    }) {}

void EngineInstaller::fail(const QString &status, const QString &logLine) {
    m_host.setEngineStatus(EngineStatus::failed(status));
    m_host.appendLog(logLine, LogColour::Red);
}

bool EngineInstaller::stopped() {
    // The engine went (the window closed) while a step ran: nothing is left to report to.
    if (!m_owner)
        return true;
    if (!m_host.isCancelled())
        return false;
    m_host.setEngineStatus(EngineStatus::failed(QStringLiteral("Installation stopped")));
    m_host.appendLog(QStringLiteral("Export engine installation stopped."), LogColour::Orange);
    return true;
}

QCoro::Task<> EngineInstaller::installIfNeeded() {
    while (installationUnderWay) {
        const QFuture<void> underWay = *installationUnderWay;
        co_await underWay;
        if (!m_owner)
            co_return;
    }

    // An osxphotos of the user's choosing, or the installed one already seen working:
    // nothing to log.
    if (!EngineLocations::osxphotosOverride().isEmpty() || installedOsxphotosKnownGood()) {
        m_host.setEngineStatus({EngineStatus::Ready, {}});
        co_return;
    }
    const InstallationMark mark;

    // A short look again, in case another process was just finishing.
    m_host.setEngineStatus({EngineStatus::Checking, {}});
    if (!QFileInfo::exists(EngineLocations::installedOsxphotos()))
        co_await QCoro::sleepFor(200ms);
    if (!m_owner)
        co_return;

    // An installed tool counts once it answers as the pinned version: an empty, broken or
    // other one is installed again.
    QString broken;
    if (QFileInfo::exists(EngineLocations::installedOsxphotos())) {
        const Status works = co_await checkInstalledOsxphotos(m_onStop);
        if (!m_owner)
            co_return;
        if (works) {
            m_host.setEngineStatus({EngineStatus::Ready, {}});
            co_return;
        }
        if (stopped())
            co_return;
        broken = works.error().message;
    }
    co_await install(broken);
}

QCoro::Task<> EngineInstaller::install(QString brokenEngine) {
    m_host.setEngineStatus({EngineStatus::Installing, {}});
    m_host.appendLog(QStringLiteral("Installing export engine…"), LogColour::Secondary);
    if (const QString failure = createEngineDirectory(); !failure.isEmpty()) {
        m_host.setEngineStatus(
            EngineStatus::failed(QStringLiteral("Could not create app support directory: ") + failure));
        co_return;
    }
    if (!brokenEngine.isEmpty()) {
        // Its environment goes with it: pip would take the broken package for installed.
        m_host.appendLog(QStringLiteral("⚠ The installed osxphotos does not work (%1); installing it again.")
                             .arg(brokenEngine),
                         LogColour::Orange);
        QDir(EngineLocations::virtualEnvironment()).removeRecursively();
    }

    // The steps download for themselves (the script uv, uv the packages): they trust what
    // every request here trusts.
    const QHash<QString, QString> trust = childTrustEnvironment(EngineLocations::engineDirectory() +
                                                                QStringLiteral("/trusted-certificates.pem"));
    if (!co_await ensureUv(trust))
        co_return;
    m_host.appendLog(QStringLiteral("Installing osxphotos (this may take a minute)…"), LogColour::Secondary);
    ProcessOptions step;
    step.environment = trust;
    step.timeout = uvStepTimeout();
    step.onStop = m_onStop;

    // The virtual environment. One left by an earlier call (say, before a failed pip
    // step) is reused: uv replaces or refuses an existing one rather than keep its packages.
    if (!QFileInfo::exists(EngineLocations::environmentPython())) {
        const QStringList venvArgs{QStringLiteral("venv"), EngineLocations::virtualEnvironment()};
        const ProcessResult venv = co_await runProcess(EngineLocations::uvExecutable(), venvArgs,
                                                       QStringLiteral("create venv"), step);
        if (stopped())
            co_return;
        if (!venv.success) {
            fail(QStringLiteral("Failed to create venv: ") + venv.output,
                 QStringLiteral("✗ venv create failed: ") + venv.output);
            co_return;
        }
    }

    // osxphotos, pinned: the export runner parses this version's output.
    const QStringList pipArgs{QStringLiteral("pip"), QStringLiteral("install"),
                              QStringLiteral("osxphotos==") + pinnedOsxphotosVersion(),
                              QStringLiteral("--python"), EngineLocations::environmentPython()};
    const ProcessResult pip = co_await runProcess(EngineLocations::uvExecutable(), pipArgs,
                                                  QStringLiteral("install osxphotos"), step);
    if (stopped())
        co_return;
    if (!pip.success) {
        fail(QStringLiteral("Failed to install osxphotos: ") + pip.output,
             QStringLiteral("✗ osxphotos install failed: ") + pip.output);
        co_return;
    }

    // The installed tool, where the export runner will look for it, answering as it should.
    if (!QFileInfo::exists(EngineLocations::installedOsxphotos())) {
        fail(QStringLiteral("osxphotos not found after install"),
             QStringLiteral("✗ osxphotos not found after install"));
        co_return;
    }
    const Status works = co_await checkInstalledOsxphotos(m_onStop);
    if (stopped())
        co_return;
    if (!works) {
        fail(QStringLiteral("osxphotos does not work after install: ") + works.error().message,
             QStringLiteral("✗ osxphotos does not work after install: ") + works.error().message);
        co_return;
    }
    m_host.setEngineStatus({EngineStatus::Ready, {}});
    m_host.appendLog(QStringLiteral("✓ Export engine ready"), LogColour::Secondary);
}

// uv in the engine folder, working: one left by an earlier run is used once it answers,
// otherwise it is downloaded (again). False when the installation ends here.
QCoro::Task<bool> EngineInstaller::ensureUv(QHash<QString, QString> trust) {
    if (QFileInfo::exists(EngineLocations::uvExecutable())) {
        const Status works = co_await checkUv(m_onStop);
        if (stopped())
            co_return false;
        if (works)
            co_return true;
        m_host.appendLog(QStringLiteral("⚠ The uv left by an earlier installation does not work (%1); "
                                        "downloading it again.")
                             .arg(works.error().message),
                         LogColour::Orange);
        QFile::remove(EngineLocations::uvExecutable());
    }

    m_host.appendLog(QStringLiteral("Downloading uv…"), LogColour::Secondary);
    m_host.setEngineInstallerNote({});
    UvInstallation how;
    how.stepTimeout = uvStepTimeout();
    how.onStop = m_onStop;
    how.environment = trust;
    how.onUnverified = [this](const QString &address) {
        const QString note = QStringLiteral("The uv installer from %1 is trusted by its HTTPS address alone: "
                                            "no checksum (ov.uvInstallerSHA256) is set to check it.")
                                 .arg(address);
        m_host.setEngineInstallerNote(note);
        m_host.appendLog(QStringLiteral("⚠ ") + note, LogColour::Orange);
    };
    Status installed = co_await installUv(how);
    if (stopped())
        co_return false;
    if (installed) {
        const Status works = co_await checkUv(m_onStop);
        if (stopped())
            co_return false;
        if (!works)
            installed =
                Error(QStringLiteral("the uv it installed does not work (%1)").arg(works.error().message));
    }
    if (!installed) {
        fail(QStringLiteral("Failed to install uv: ") + installed.error().message,
             QStringLiteral("✗ uv install failed: ") + installed.error().message);
        co_return false;
    }
    m_host.appendLog(QStringLiteral("✓ uv installed"), LogColour::Secondary);
    co_return true;
}
