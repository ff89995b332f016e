// Times `orvane scan --json` against the plain `orvane scan` of the same large made-up
// library, every eligible, as a user runs them (the built binary, output discarded),
// and, for scale, the sizes map built the earlier way (QJsonObject::insert in hash order).
//
//     bench_scan_json [asset count]      (default 250000)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <sys/resource.h>

namespace {

constexpr int rounds = 5;

struct Timing {
    double wall = -1; // seconds, the fastest run
    double cpu = -1;  // user + system seconds of the child, the least
};

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The best of a few runs of `orvane arguments`; negative when one failed. The machine
// may be shared, so the CPU time is reported beside the wall time.
Timing best(const QString &orvane, const QStringList &arguments) {
    Timing timing;
    for (int round = 0; round < rounds; ++round) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        const double cpuBefore = childCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        process.start(orvane, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return {};
        const double wall = timer.nsecsElapsed() / 1e9;
        const double cpu = childCpuSeconds() - cpuBefore;
        timing.wall = timing.wall < 0 ? wall : std::min(timing.wall, wall);
        timing.cpu = timing.cpu < 0 ? cpu : std::min(timing.cpu, cpu);
    }
    return timing;
}

// Each insert shifts the object's sorted keys after it: quadratic.
double hashOrderSizesSeconds(const QHash<QString, qint64> &sizes) {
    QElapsedTimer timer;
    timer.start();
    QJsonObject object;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        object.insert(it.key(), it.value());
    const double seconds = timer.nsecsElapsed() / 1e9;
    return object.size() == sizes.size() ? seconds : -1;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-bench-XXXXXX"));
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    qunsetenv("ORVANE_PHOTOS_LIBRARY");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int assetCount = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 250000;
    const QString orvane = QCoreApplication::applicationDirPath() + QStringLiteral("/orvane");
    const QString bundle = home.filePath(QStringLiteral("Bench.photoslibrary"));

    const QStringList write{QStringLiteral("sample-library"), bundle, QStringLiteral("--assets"),
                            QString::number(assetCount), QStringLiteral("--no-files")};
    if (QProcess::execute(orvane, write) != 0) {
        out << "cannot write the library with " << orvane << Qt::endl;
        return 1;
    }
    const QStringList scan{
        QStringLiteral("scan"),     QStringLiteral("--library"),        bundle,
        QStringLiteral("--cutoff"), QStringLiteral("2100-01-01"),       QStringLiteral("--keep-favourites"),
        QStringLiteral("no"),       QStringLiteral("--protect-albums"), QStringLiteral("none")};
    const Timing plain = best(orvane, scan);
    const Timing json = best(orvane, scan + QStringList{QStringLiteral("--json")});
    if (plain.wall < 0 || json.wall < 0) {
        out << "a scan failed" << Qt::endl;
        return 1;
    }
    out << "library of " << assetCount << " assets, all eligible; best of " << rounds << " runs" << Qt::endl;
    out << "scan:        " << QString::number(plain.wall, 'f', 3) << " s (CPU "
        << QString::number(plain.cpu, 'f', 3) << " s)" << Qt::endl;
    out << "scan --json: " << QString::number(json.wall, 'f', 3) << " s (CPU "
        << QString::number(json.cpu, 'f', 3) << " s), " << QString::number(json.wall / plain.wall, 'f', 2)
        << " x the plain scan (CPU " << QString::number(json.cpu / plain.cpu, 'f', 2) << " x)" << Qt::endl;

    QHash<QString, qint64> sizes;
    for (int i = 0; i < assetCount; ++i)
        sizes.insert(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("/L0/001"),
                     i);
    out << "the sizes map through QJsonObject::insert in hash order (the earlier way): "
        << QString::number(hashOrderSizesSeconds(sizes), 'f', 3) << " s" << Qt::endl;
    const bool met = json.wall <= 1.5 * plain.wall;
    out << (met ? "target met" : "target NOT met") << " (scan --json <= 1.5 x scan)" << Qt::endl;
    return 0;
}
