// Appends 100,000 lines to the activity log, in bursts as a long export writes them,
// while the log panel is expanded and shown, and measures how long the event loop
// stalls: the longest gap between ticks of a 10 ms timer.
//
//     bench_log_ui [line count] [lines per burst]      (defaults 100000 and 1000)

#include "EngineFixture.h"
#include "ui/LogSection.h"

#include "TickGaps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-bench-XXXXXX"));
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int lineCount = arguments.size() > 1 ? arguments.at(1).toInt() : 100000;
    const int burst = arguments.size() > 2 ? arguments.at(2).toInt() : 1000;

    EngineFixture fixture;
    OrvaneViewModel &engine = fixture.makeEngine();
    engine.appendLog(QStringLiteral("Scanning library…"), LogColour::Secondary);

    LogSection log(engine);
    log.resize(640, 220);
    log.setExpanded(true);
    log.show();

    // One burst per event-loop turn, so the timer, layout and painting get their turns in
    // between, as they do during a real run.
    const LogColour colours[] = {LogColour::Secondary, LogColour::Secondary, LogColour::Green,
                                 LogColour::Orange, LogColour::Red};
    int written = 0;
    QEventLoop loop;
    QTimer writer;
    writer.setInterval(0);
    QObject::connect(&writer, &QTimer::timeout, [&] {
        for (int i = 0; i < burst && written < lineCount; ++i, ++written)
            engine.appendLog(QStringLiteral("Exported IMG_%1.HEIC to 2019/07 (%2 of %3)")
                                 .arg(written, 6, 10, QLatin1Char('0'))
                                 .arg(written + 1)
                                 .arg(lineCount),
                             colours[written % 5]);
        if (written == lineCount) {
            writer.stop();
            // Let the last scroll and paint run before stopping the clock.
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        }
    });

    QElapsedTimer total;
    total.start();
    const TickGaps gaps;
    writer.start();
    loop.exec();
    const double totalSeconds = total.nsecsElapsed() / 1e9;

    QTextStream out(stdout);
    out << lineCount << " log lines in bursts of " << burst << ", log expanded and shown ("
        << QGuiApplication::platformName() << ")" << Qt::endl;
    out << "longest gap between 10 ms ticks: " << gaps.longestGapMs() << " ms (target at most 50 ms)"
        << Qt::endl;
    out << "total: " << QString::number(totalSeconds, 'f', 2) << " s" << Qt::endl;
    return engine.logLines().size() == lineCount + 1 ? 0 : 1;
}
