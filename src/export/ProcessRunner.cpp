#include "export/ProcessRunner.h"

#include <QCoro/QCoroSignal>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTimer>

#include <csignal>
#include <functional>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

// Output that is not valid UTF-8 counts as none.
QString decodeUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// The step runs under a small sh that leads its own process group and ends the whole group
// when it gets SIGTERM, which the kernel sends it should this process die (even by
// SIGKILL): nothing the step started runs on. Standard input is handed on through fd 3,
// since sh gives a job in the background /dev/null instead, and sh's own line about a
// job killed by a signal is kept out of the step's output.
const QString groupKeeper = QStringLiteral(
    "trap 'kill -9 0' TERM; exec 3<&0; \"$0\" \"$@\" <&3 3<&- & exec 3<&-; wait $! 2>/dev/null");

// Runs in the child between fork and exec.
std::function<void()> leadOwnGroup() {
    const pid_t parent = ::getpid();
    return [parent] {
        ::setpgid(0, 0);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) // died before the line above
            ::_exit(127);
#endif
    };
}

// The child and whatever it started. Only while the child has not been reaped: until
// then its process id is the group's and cannot name another.
void endGroup(QProcess &process) {
    if (process.state() == QProcess::NotRunning || process.processId() <= 0)
        return;
    const pid_t child = pid_t(process.processId());
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL); // in case it had not yet made its group
}

QString endingNote(ProcessResult::Ending ending, std::chrono::milliseconds timeout) {
    switch (ending) {
    case ProcessResult::Ending::TimedOut:
        return QStringLiteral("Gave up after %1 seconds").arg(timeout.count() / 1000.0);
    case ProcessResult::Ending::Stopped:
        return QStringLiteral("Stopped");
    case ProcessResult::Ending::Exited:
        break;
    }
    return {};
}

} // namespace

QCoro::Task<ProcessResult> runProcess(QString executable, QStringList args, QString /*label*/,
                                      ProcessOptions options) {
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(QStringList{QStringLiteral("-c"), groupKeeper, executable} + args);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    if (options.input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier(leadOwnGroup());

    ProcessResult::Ending ending = ProcessResult::Ending::Exited;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &process, [&process, &ending] {
        ending = ProcessResult::Ending::TimedOut;
        endGroup(process);
    });
    if (options.onStop) {
        options.onStop(&process, [&process, &ending] {
            if (ending == ProcessResult::Ending::Exited)
                ending = ProcessResult::Ending::Stopped;
            endGroup(process);
        });
    }

    process.start();
    if (!options.input.isEmpty()) {
        // Kept until the child has read it, then its input ends.
        process.write(options.input);
        process.closeWriteChannel();
    }
    if (options.timeout.count() > 0)
        limit.start(options.timeout);
    // Qt reports a failed start later, as a change to NotRunning with no `finished`; a
    // wait for `started` alone would sit out its whole time-out. Meanwhile Qt drains both
    // pipes, so a chatty child never stalls on a full pipe.
    while (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::stateChanged);
    limit.stop();
    if (process.error() == QProcess::FailedToStart)
        co_return ProcessResult{false, process.errorString()};

    QStringList parts;
    for (const QString &part :
         {decodeUtf8(process.readAllStandardOutput()), decodeUtf8(process.readAllStandardError()),
          endingNote(ending, options.timeout)})
        if (!part.isEmpty())
            parts.append(part);
    const bool success = ending == ProcessResult::Ending::Exited &&
                         process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    co_return ProcessResult{success, parts.join(QLatin1Char('\n')), ending};
}
