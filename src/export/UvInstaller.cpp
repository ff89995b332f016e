#include "export/UvInstaller.h"

#include "export/EngineLocations.h"
#include "export/ProcessRunner.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QString installerAddress() {
    const QString version =
        Config::value(PreferenceKeys::uvVersion, "ORVANE_UV_VERSION", QStringLiteral("0.13.8"));
    return Config::value(PreferenceKeys::uvInstallerURL, "ORVANE_UV_INSTALLER_URL",
                         QStringLiteral("https://astral.sh/uv/%1/install.sh").arg(version));
}

QString curlExecutable() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("curl"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/curl") : found;
}

// One word for the shell whatever the text holds: quotes, spaces, "$" and all.
QString shellQuoted(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

// Empty when the file's SHA-256 matches `expected` (hex, any case), else why not.
QString checksumMismatch(const QString &path, const QString &expected) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("could not read the downloaded installer to check its checksum");
    const QString actual =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    if (actual.compare(expected.trimmed(), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("the installer's SHA-256 checksum did not match (expected %1, got %2)")
        .arg(expected.trimmed(), actual);
}

} // namespace

QCoro::Task<Status> installUv() {
    // The script runs only once it is completely on disk: a pipe into sh would run
    // whatever part of it arrived before a broken connection.
    QTemporaryFile script(QDir::tempPath() + QStringLiteral("/ov-uv-installer-XXXXXX.sh"));
    if (!script.open())
        co_return Error{QStringLiteral("could not create a temporary file: ") + script.errorString()};
    script.close();

    const QStringList download{QStringLiteral("--proto"),
                               QStringLiteral("=https"),
                               QStringLiteral("--tlsv1.2"),
                               QStringLiteral("--fail"),
                               QStringLiteral("--silent"),
                               QStringLiteral("--show-error"),
                               QStringLiteral("--location"),
                               QStringLiteral("--output"),
                               script.fileName(),
                               installerAddress()};
    const ProcessResult fetched =
        co_await runProcess(curlExecutable(), download, QStringLiteral("download uv installer"));
    if (!fetched.success)
        co_return Error{fetched.output};

    const QString expected = Config::value(PreferenceKeys::uvInstallerSHA256, "ORVANE_UV_INSTALLER_SHA256");
    if (!expected.isEmpty()) {
        if (const QString mismatch = checksumMismatch(script.fileName(), expected); !mismatch.isEmpty())
            co_return Error{mismatch};
    }

    const QString command = QStringLiteral("UV_INSTALL_DIR=") +
                            shellQuoted(EngineLocations::engineDirectory()) +
                            QStringLiteral(" UV_NO_MODIFY_PATH=1 sh ") + shellQuoted(script.fileName());
    const QStringList shellArgs{QStringLiteral("-c"), command};
    const ProcessResult installed =
        co_await runProcess(QStringLiteral("/bin/bash"), shellArgs, QStringLiteral("run uv installer"));
    if (!installed.success)
        co_return Error{installed.output};
    co_return Status{};
}
