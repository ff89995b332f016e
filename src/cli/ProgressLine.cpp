/*
 * Turns the engine's phase and progress properties into one status string and keeps a StatusLine
 * showing it. The constructor connects every relevant change signal to refresh, registers the line
 * with the console and draws it once; the destructor unregisters it. onTerminal builds one on
 * standard error only when that is a terminal, and keeps the QFile it opened in m_ownDevice.
 */
#include "cli/ProgressLine.h"

#include "cli/Console.h"
#include "engine/OrvaneViewModel.h"

#include <QFile>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QString percent(double fraction) {
    // Floors after clamping: 0.999 gives "99%", 1.2 gives "100%" and -0.1 gives "0%".
    return QString::number(int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100))) + QLatin1Char('%');
}

QString joined(QStringList parts) {
    // Empty labels are dropped so no separator is doubled: {"40%", "", "3 MB/s"} joins as "40% · 3
    // MB/s".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString runText(const OrvaneViewModel &engine) {
    QStringList parts{percent(engine.progress())};
    if (engine.uploadPhase()) {
        // Skipped items count as done: 7 uploaded and 3 skipped out of 20 reads "Uploading 10 of
        // 20".
        parts << QStringLiteral("Uploading %1 of %2")
                     .arg(engine.uploadedCount() + engine.googleSkippedCount())
                     .arg(engine.uploadTotalCount())
              << engine.uploadSpeedLabel() << engine.uploadETALabel();
    } else if (engine.downloadPhase()) {
        parts << engine.downloadLabel();
    } else {
        parts << engine.progressLabel();
        if (engine.batchPhase())
            parts << engine.batchLabel() << QStringLiteral("%1 files").arg(engine.batchFileCount());
        // Reading copies back has a speed and a time left of its own, outside any tool run.
        parts << engine.batchSpeedLabel() << engine.batchETALabel();
    }
    return joined(parts);
}

int terminalWidth(int fd) {
    winsize size{};
    // Falls back to 80 columns when the ioctl fails or reports a width of zero.
    return ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

} // namespace

ProgressLine::ProgressLine(const OrvaneViewModel &engine, QIODevice &device, bool terminal, int width)
    : m_engine(engine)
    , m_line(device, terminal, width) {
    for (auto signal :
         {&OrvaneViewModel::phaseChanged, &OrvaneViewModel::scanProgressChanged,
          &OrvaneViewModel::scanTotalChanged, &OrvaneViewModel::progressChanged,
          &OrvaneViewModel::progressLabelChanged, &OrvaneViewModel::downloadPhaseChanged,
          &OrvaneViewModel::downloadLabelChanged, &OrvaneViewModel::batchPhaseChanged,
          &OrvaneViewModel::batchLabelChanged, &OrvaneViewModel::batchFileCountChanged,
          &OrvaneViewModel::batchSpeedLabelChanged, &OrvaneViewModel::batchETALabelChanged,
          &OrvaneViewModel::uploadPhaseChanged, &OrvaneViewModel::uploadedCountChanged,
          &OrvaneViewModel::googleSkippedCountChanged, &OrvaneViewModel::uploadTotalCountChanged,
          &OrvaneViewModel::uploadSpeedLabelChanged, &OrvaneViewModel::uploadETALabelChanged})
        connect(&engine, signal, this, &ProgressLine::refresh);
    // The console receives the line so it can wipe and redraw it around its own output.
    Console::setStatusLine(&m_line);
    refresh();
}

ProgressLine::~ProgressLine() {
    Console::setStatusLine(nullptr);
}

std::unique_ptr<ProgressLine> ProgressLine::onTerminal(const OrvaneViewModel &engine) {
    // Piped or redirected standard error gets no progress line at all.
    if (!::isatty(STDERR_FILENO))
        return nullptr;
    auto device = std::make_unique<QFile>();
    // Unbuffered, so each rewrite is written straight through instead of waiting in QIODevice's
    // buffer.
    if (!device->open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return nullptr;
    auto line = std::make_unique<ProgressLine>(engine, *device, true, terminalWidth(STDERR_FILENO));
    // m_ownDevice is declared before m_line, so it is destroyed after it. The line's final wipe
    // therefore still has an open device to write to.
    line->m_ownDevice = std::move(device);
    return line;
}

QString ProgressLine::text(const OrvaneViewModel &engine) {
    switch (engine.phase()) {
    case AppPhase::Scanning:
        // A total of zero or less means the size of the scan is not known yet.
        if (engine.scanTotal() <= 0)
            return QStringLiteral("Scanning…");
        return QStringLiteral("Scanning · %1 · %2 of %3 assets")
            .arg(percent(engine.scanProgress()))
            .arg(qint64(std::llround(engine.scanProgress() * double(engine.scanTotal()))))
            .arg(engine.scanTotal());
    case AppPhase::Running:
        return runText(engine);
    default:
        // Any other phase yields empty text, which StatusLine::show turns into a wiped line.
        return {};
    }
}

void ProgressLine::refresh() {
    m_line.show(text(m_engine));
}
