#include "export/EngineChecks.h"

#include "export/EngineLocations.h"
#include "export/ProcessRunner.h"
#include "platform/Config.h"
#include "platform/HttpExchange.h"
#include "platform/PreferenceKeys.h"

#include <QDateTime>
#include <QFileInfo>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A version answer takes a second or two; a tool that hangs is broken.
constexpr std::chrono::milliseconds checkTimeout = 60s;

// The installed tool as last seen working: its path, size, time and the version asked for.
QString knownGoodStamp;

QString installedStamp() {
    const QFileInfo file(EngineLocations::installedOsxphotos());
    return QStringLiteral("%1|%2|%3|%4")
        .arg(file.absoluteFilePath())
        .arg(file.size())
        .arg(file.lastModified().toMSecsSinceEpoch())
        .arg(pinnedOsxphotosVersion());
}

QCoro::Task<ProcessResult> askVersion(QString executable, QString label, StopHook onStop) {
    ProcessOptions options;
    options.timeout = checkTimeout;
    options.onStop = std::move(onStop);
    const QStringList args{QStringLiteral("--version")};
    co_return co_await runProcess(executable, args, label, options);
}

QString firstLine(const QString &text) {
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

QString pinnedOsxphotosVersion() {
    return Config::value(PreferenceKeys::osxphotosVersion, "ORVANE_OSXPHOTOS_VERSION",
                         QStringLiteral("0.67.10"));
}

QCoro::Task<Status> checkInstalledOsxphotos(StopHook onStop) {
    const ProcessResult answer =
        co_await askVersion(EngineLocations::installedOsxphotos(), QStringLiteral("check osxphotos"), onStop);
    // The version line comes first; on this platform the tool then fails on the macOS
    // version it prints next, so its exit status says nothing here.
    const QString expected = QStringLiteral("osxphotos, version ") + pinnedOsxphotosVersion();
    const QString said = firstLine(answer.output);
    if (said == expected) {
        knownGoodStamp = installedStamp();
        co_return Status{};
    }
    co_return Error(
        QStringLiteral("it did not answer \"%1\" (%2)")
            .arg(expected, said.isEmpty() ? QStringLiteral("it printed nothing") : oneLine(said)));
}

bool installedOsxphotosKnownGood() {
    return !knownGoodStamp.isEmpty() && QFileInfo::exists(EngineLocations::installedOsxphotos()) &&
           knownGoodStamp == installedStamp();
}

QCoro::Task<Status> checkUv(StopHook onStop) {
    const ProcessResult answer =
        co_await askVersion(EngineLocations::uvExecutable(), QStringLiteral("check uv"), onStop);
    if (answer.success && answer.output.startsWith(QLatin1String("uv ")))
        co_return Status{};
    const QString said = firstLine(answer.output);
    co_return Error(said.isEmpty() ? QStringLiteral("it printed nothing") : oneLine(said));
}
