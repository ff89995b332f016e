#include "export/ProcessRunner.h"

#include <QCoro/QCoroSignal>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

namespace {

// Output that is not valid UTF-8 counts as none.
QString decodeUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

QCoro::Task<ProcessResult> runProcess(QString executable, QStringList args, QString /*label*/) {
    QProcess process;
    process.setProgram(executable);
    process.setArguments(args);
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());

    process.start();
    // Qt reports a failed start later, as a change to NotRunning with no `finished`; a
    // wait for `started` alone would sit out its whole time-out. Meanwhile Qt drains both
    // pipes, so a chatty child never stalls on a full pipe.
    while (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::stateChanged);
    if (process.error() == QProcess::FailedToStart)
        co_return ProcessResult{false, process.errorString()};

    QStringList parts;
    for (const QString &part :
         {decodeUtf8(process.readAllStandardOutput()), decodeUtf8(process.readAllStandardError())})
        if (!part.isEmpty())
            parts.append(part);
    const bool success = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    co_return ProcessResult{success, parts.join(QLatin1Char('\n'))};
}
