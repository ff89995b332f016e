// Installing the export engine: uv into the engine folder, a virtual environment, and
// osxphotos into it at the version whose output the export runner reads.
#include "engine/OrvaneViewModel.h"
#include "export/EngineLocations.h"
#include "export/ProcessRunner.h"
#include "export/UvInstaller.h"
#include "platform/Config.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <filesystem>
#include <system_error>

using namespace std::chrono_literals;

namespace {

// One installation at a time in the process: a second call waits for the first and then
// starts over, usually to find the engine ready.
bool installationRunning = false;

class InstallationMark {
public:
    InstallationMark() { installationRunning = true; }
    ~InstallationMark() { installationRunning = false; }
    InstallationMark(const InstallationMark &) = delete;
    InstallationMark &operator=(const InstallationMark &) = delete;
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

QCoro::Task<> OrvaneViewModel::installEngineIfNeeded() {
    while (installationRunning && !engineInstalled())
        co_await QCoro::sleepFor(100ms);

    // 1. Already installed (or an osxphotos of the user's choosing): nothing to log.
    if (engineInstalled()) {
        setEngineStatus({EngineStatus::Ready, {}});
        co_return;
    }
    const InstallationMark mark;

    // 2-3. A short look again, in case something else was just finishing.
    setEngineStatus({EngineStatus::Checking, {}});
    co_await QCoro::sleepFor(200ms);
    if (engineInstalled()) {
        setEngineStatus({EngineStatus::Ready, {}});
        co_return;
    }

    // 4-5.
    setEngineStatus({EngineStatus::Installing, {}});
    appendLog(QStringLiteral("Installing export engine…"), LogColour::Secondary);
    if (const QString failure = createEngineDirectory(); !failure.isEmpty()) {
        setEngineStatus(
            EngineStatus::failed(QStringLiteral("Could not create app support directory: ") + failure));
        co_return;
    }

    // 6-7. uv, unless an earlier run left it in place.
    if (!QFileInfo::exists(EngineLocations::uvExecutable())) {
        appendLog(QStringLiteral("Downloading uv…"), LogColour::Secondary);
        const Status uv = co_await installUv();
        if (!uv) {
            setEngineStatus(
                EngineStatus::failed(QStringLiteral("Failed to install uv: ") + uv.error.message));
            appendLog(QStringLiteral("✗ uv install failed: ") + uv.error.message, LogColour::Red);
            co_return;
        }
        appendLog(QStringLiteral("✓ uv installed"), LogColour::Secondary);
    }
    appendLog(QStringLiteral("Installing osxphotos (this may take a minute)…"), LogColour::Secondary);

    // 8. An environment left by an earlier call (say, before a failed pip step) is
    // reused: uv replaces or refuses an existing one rather than keep its packages.
    if (!QFileInfo::exists(EngineLocations::environmentPython())) {
        const QStringList venvArgs{QStringLiteral("venv"), EngineLocations::virtualEnvironment()};
        const ProcessResult venv =
            co_await runProcess(EngineLocations::uvExecutable(), venvArgs, QStringLiteral("create venv"));
        if (!venv.success) {
            setEngineStatus(EngineStatus::failed(QStringLiteral("Failed to create venv: ") + venv.output));
            appendLog(QStringLiteral("✗ venv create failed: ") + venv.output, LogColour::Red);
            co_return;
        }
    }

    // 9. Pinned: the export runner parses this version's output.
    const QString version = Config::value(QStringLiteral("ov.osxphotosVersion"), "ORVANE_OSXPHOTOS_VERSION",
                                          QStringLiteral("0.67.10"));
    const QStringList pipArgs{QStringLiteral("pip"), QStringLiteral("install"),
                              QStringLiteral("osxphotos==") + version, QStringLiteral("--python"),
                              EngineLocations::environmentPython()};
    const ProcessResult pip =
        co_await runProcess(EngineLocations::uvExecutable(), pipArgs, QStringLiteral("install osxphotos"));
    if (!pip.success) {
        setEngineStatus(EngineStatus::failed(QStringLiteral("Failed to install osxphotos: ") + pip.output));
        appendLog(QStringLiteral("✗ osxphotos install failed: ") + pip.output, LogColour::Red);
        co_return;
    }

    // 10.
    if (engineInstalled()) {
        setEngineStatus({EngineStatus::Ready, {}});
        appendLog(QStringLiteral("✓ Export engine ready"), LogColour::Secondary);
    } else {
        setEngineStatus(EngineStatus::failed(QStringLiteral("osxphotos not found after install")));
        appendLog(QStringLiteral("✗ osxphotos not found after install"), LogColour::Red);
    }
}
