// The window's responsiveness while a scan of a large made-up library runs with the
// window shown: the longest gap between ticks of a 10 ms timer, which is how long the
// event loop stalled at worst (a stalled window neither repaints nor answers input).
//
//     bench_window_scan [asset count]      (default 250000)
//
// Runs on the display when there is one (QT_QPA_PLATFORM picks another), else offscreen.

#include "account/SupabaseManager.h"
#include "engine/OrvaneViewModel.h"
#include "google/GoogleOAuthManager.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/SampleLibraryWriter.h"
#include "ui/OrvaneWindow.h"

#include "TickGaps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-bench-XXXXXX"));
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int assetCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 250000;

    const QString bundle = home.filePath(QStringLiteral("Large.photoslibrary"));
    SampleLibraryOptions options;
    options.assetCount = assetCount;
    options.withFiles = false;
    if (const Status written = writeSampleLibrary(bundle, options); !written) {
        out << "Cannot write the library: " << written.error().message << Qt::endl;
        return 1;
    }
    PhotosLibraryReader library(bundle, home.filePath(QStringLiteral("data")));
    OrvaneWindow window(EngineServices{.library = &library}, SupabaseManager::shared(),
                        GoogleOAuthManager::shared());
    window.show();
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    OrvaneViewModel &vm = window.engine();
    vm.setSliderValue(0);
    TickGaps gaps;
    QElapsedTimer clock;
    clock.start();
    QEventLoop scanning;
    QObject::connect(&vm, &OrvaneViewModel::scanFinished, &scanning, &QEventLoop::quit);
    vm.startScan();
    scanning.exec();
    const qint64 scanMs = clock.elapsed();
    out << "scan of " << assetCount << " assets with the window shown (" << QApplication::platformName()
        << "): " << scanMs << " ms, " << vm.stats().total << " items\n"
        << "longest event-loop stall: " << gaps.longestGapMs() << " ms (ticks every 10 ms, " << gaps.ticks()
        << " ticks)\n";
    return 0;
}
