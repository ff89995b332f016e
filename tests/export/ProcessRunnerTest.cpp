/*
 * Runs /bin/sh scripts through runProcess and checks the ProcessResult: the success flag, the
 * combined output text and how the run ended. Each run blocks on QCoro::waitFor, so the test
 * thread's event loop has to keep turning while the child runs. Each _data method adds rows that
 * its partner reads back by column name, so the QFETCH names must match the addColumn names. The
 * early-ending cases write the grandchild's pid to a temporary file, then wait until processGone
 * reports that the pid has ended.
 */
#include "support/Processes.h"
#include "support/TestEnvironment.h"

#include "export/ProcessRunner.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Runs the script with sh -c under a fixed step name and waits for the result; the default options
// give no input, no extra environment, no time limit and no stop hook.
ProcessResult runShell(const QString &script, const ProcessOptions &options = {}) {
    const QStringList args{QStringLiteral("-c"), script};
    return QCoro::waitFor(runProcess(QStringLiteral("/bin/sh"), args, QStringLiteral("test step"), options));
}

} // namespace

class ProcessRunnerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outcome_data();
    void outcome();
    void missingExecutableFailsWithReason();
    void eventLoopRunsWhileWaiting();
    void largeOutputDoesNotStall();
    void inputAndEnvironmentReachTheChild();
    void endedEarlyWithAllItStarted_data();
    void endedEarlyWithAllItStarted();
};

void ProcessRunnerTest::outcome_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("output");
    QTest::newRow("standard output only") << "printf out" << true << "out";
    QTest::newRow("standard error only") << "printf err >&2" << true << "err";
    // Standard output comes before standard error in result.output, joined by a newline, even when
    // the script writes to standard error first.
    QTest::newRow("both, output first") << "printf err >&2; printf out" << true << "out\nerr";
    QTest::newRow("failure keeps its output") << "printf 'bad\\n' >&2; exit 3" << false << "bad\n";
    QTest::newRow("silent failure") << "exit 1" << false << "";
    // Per the row name, a stream whose bytes can't be decoded adds nothing, so only the error text
    // remains.
    QTest::newRow("undecodable output counts as none")
        << "printf '\\377\\376'; printf err >&2" << true << "err";
    // A kill by signal counts as failure, and output written before the kill is kept.
    QTest::newRow("killed") << "printf partial; kill -9 $$" << false << "partial";
    // With no options.input, the child reads end of input at once, so read fails and the script
    // prints eof instead of blocking.
    QTest::newRow("no input to wait for")
        << "if read line; then printf got; else printf eof; fi" << true << "eof";
    // The child inherits this process's environment; outcome sets the variable before every row,
    // and the quotes in the value show it arrives unchanged.
    QTest::newRow("environment passed on") << "printf %s \"$ORVANE_RUNNER_PROBE\"" << true << "probe 'value'";
}

void ProcessRunnerTest::outcome() {
    QFETCH(QString, script);
    QFETCH(bool, success);
    QFETCH(QString, output);
    qputenv("ORVANE_RUNNER_PROBE", "probe 'value'");
    const ProcessResult result = runShell(script);
    QCOMPARE(result.output, output);
    QCOMPARE(result.success, success);
}

void ProcessRunnerTest::missingExecutableFailsWithReason() {
    const ProcessResult result = QCoro::waitFor(
        runProcess(QStringLiteral("/nonexistent/tool"), QStringList{}, QStringLiteral("test step")));
    QVERIFY(!result.success);
    QVERIFY(!result.output.isEmpty());
}

void ProcessRunnerTest::eventLoopRunsWhileWaiting() {
    bool ticked = false;
    // The timer fires at 50 ms, while the 0.5 s sleep is still running, so ticked is only true if
    // waitFor keeps processing events.
    QTimer::singleShot(50, [&ticked] { ticked = true; });
    QVERIFY(runShell(QStringLiteral("sleep 0.5")).success);
    QVERIFY(ticked);
}

void ProcessRunnerTest::largeOutputDoesNotStall() {
    // One million bytes arrive on standard output; the exact size shows none were dropped and the
    // run did not stall on a full pipe.
    const ProcessResult result = runShell(QStringLiteral("head -c 1000000 /dev/zero | tr '\\0' x"));
    QVERIFY(result.success);
    QCOMPARE(result.output.size(), 1000000);
}

void ProcessRunnerTest::inputAndEnvironmentReachTheChild() {
    ProcessOptions options;
    options.input = "line one\nline two\n";
    options.environment = {{QStringLiteral("ORVANE_RUNNER_EXTRA"), QStringLiteral("extra")}};
    // cat echoes options.input back, then the script appends the variable from options.environment
    // with no separator, giving the three-part string checked below.
    const ProcessResult result = runShell(QStringLiteral("cat; printf %s \"$ORVANE_RUNNER_EXTRA\""), options);
    QVERIFY(result.success);
    QCOMPARE(result.output, QStringLiteral("line one\nline two\nextra"));
}

// A step that hangs is ended, by its time limit or a stop, together with what it started.
void ProcessRunnerTest::endedEarlyWithAllItStarted_data() {
    QTest::addColumn<bool>("byStop");
    QTest::addColumn<QString>("note");
    // The note follows the partial output after a newline; the time-limit wording carries the 1 s
    // limit set below.
    QTest::newRow("time limit") << false << "Gave up after 1 seconds";
    QTest::newRow("stop request") << true << "Stopped";
}

void ProcessRunnerTest::endedEarlyWithAllItStarted() {
    QFETCH(bool, byStop);
    QFETCH(QString, note);
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
    ProcessOptions options;
    std::function<void()> stop;
    if (byStop)
        options.onStop = [&stop](QObject *, std::function<void()> onStop) {
            stop = std::move(onStop);
        };
    else
        options.timeout = 1s;
    // Stops once the grandchild is there.
    QTimer poll;
    // std::exchange empties stop before calling it, so the callable runs at most once while the
    // timer keeps firing; in the time-limit row stop stays empty and nothing happens.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stop && QFile::exists(pidFile) && QFile(pidFile).size() > 0)
            std::exchange(stop, {})();
    });
    poll.start(20);
    const ProcessResult result =
        runShell(QStringLiteral("printf started; sleep 300 & echo $! > '%1'; wait").arg(pidFile), options);
    QVERIFY(!result.success);
    QCOMPARE(result.ending, byStop ? ProcessResult::Ending::Stopped : ProcessResult::Ending::TimedOut);
    QCOMPARE(result.output, QStringLiteral("started\n") + note);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 grandchild = file.readAll().trimmed().toLongLong();
    QVERIFY(grandchild > 0);
    // QTRY_VERIFY retries for a while; the background sleep itself must end, not just the shell,
    // which shows that everything the step started was ended.
    QTRY_VERIFY(processGone(grandchild));
}

ORVANE_TEST_MAIN(ProcessRunnerTest)
#include "ProcessRunnerTest.moc"
