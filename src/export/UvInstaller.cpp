#include "export/UvInstaller.h"

#include "export/EngineLocations.h"
#include "export/ProcessRunner.h"
#include "platform/Config.h"
#include "platform/HttpExchange.h"
#include "platform/PreferenceKeys.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {

// An installer script is a few tens of KiB; anything far larger is not one.
constexpr qint64 maxInstallerBytes = 512 * 1024;

// Lives as long as the application: a reply is released after its waiter resumes.
QNetworkAccessManager &installerNetwork() {
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

QCoro::Task<Result<QByteArray>> downloadInstaller(QUrl address, std::chrono::milliseconds timeout,
                                                  StopHook onStop) {
    if (address.scheme() != QLatin1String("https") || address.host().isEmpty())
        co_return Error(
            QStringLiteral("the installer's address must be an https address: %1").arg(address.toString()));
    QNetworkRequest request(address);
    // Redirects are followed, but never from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const HttpLimits limits{
        .timeout = timeout, .maxAnswerBytes = maxInstallerBytes, .onStop = std::move(onStop)};
    const Result<HttpResponse> answer =
        co_await sendHttpRequest(installerNetwork(), request, "GET", QByteArray(), limits);
    if (!answer)
        co_return Error(QStringLiteral("%1 (%2)").arg(answer.error().message, address.toString()));
    if (!answer->isSuccess())
        co_return Error(QStringLiteral("%1 answered HTTP %2").arg(address.toString()).arg(answer->status));
    if (answer->body.isEmpty())
        co_return Error(QStringLiteral("%1 answered with an empty file").arg(address.toString()));
    co_return answer->body;
}

// Empty when the bytes' SHA-256 matches `expected` (hex, any case), else why not.
QString checksumMismatch(const QByteArray &script, const QString &expected) {
    const QString actual =
        QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex());
    if (actual.compare(expected.trimmed(), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("the installer's SHA-256 checksum did not match (expected %1, got %2)")
        .arg(expected.trimmed(), actual);
}

} // namespace

QString uvInstallerAddress() {
    const QString version =
        Config::value(PreferenceKeys::uvVersion, "ORVANE_UV_VERSION", QStringLiteral("0.13.8"));
    return Config::value(PreferenceKeys::uvInstallerURL, "ORVANE_UV_INSTALLER_URL",
                         QStringLiteral("https://astral.sh/uv/%1/install.sh").arg(version));
}

QCoro::Task<Status> installUv(UvInstallation how) {
    const QString address = uvInstallerAddress();
    const Result<QByteArray> script =
        co_await downloadInstaller(QUrl(address), how.downloadTimeout, how.onStop);
    if (!script)
        co_return script.error();

    const QString expected = Config::value(PreferenceKeys::uvInstallerSHA256, "ORVANE_UV_INSTALLER_SHA256");
    if (expected.isEmpty()) {
        how.onUnverified(address);
    } else if (const QString mismatch = checksumMismatch(*script, expected); !mismatch.isEmpty()) {
        co_return Error(mismatch);
    }

    // The script goes whole through sh's standard input, as its own instructions run it
    // ("curl … | sh"), but only once it is completely here and checked; no file of it is
    // left behind should this process be killed.
    ProcessOptions options;
    options.environment = how.environment;
    options.environment.insert(QStringLiteral("UV_INSTALL_DIR"), EngineLocations::engineDirectory());
    options.environment.insert(QStringLiteral("UV_NO_MODIFY_PATH"), QStringLiteral("1"));
    options.input = *script;
    options.timeout = how.stepTimeout;
    options.onStop = how.onStop;
    const QStringList shellArgs{QStringLiteral("-s")};
    const ProcessResult installed = co_await runProcess(QStringLiteral("/bin/sh"), shellArgs,
                                                        QStringLiteral("run uv installer"), options);
    if (!installed.success)
        co_return Error{installed.output};
    co_return Status{};
}
