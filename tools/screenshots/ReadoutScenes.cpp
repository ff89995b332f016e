#include "Scene.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ExportProgressView.h"
#include "ui/LogSection.h"
#include "ui/StatsSection.h"

#include <QVBoxLayout>

namespace {

// A panel on a plain window with the page's margins.
QWidget *framed(QWidget *panel) {
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(panel);
    layout->addStretch(1);
    return window;
}

void exporting(OrvaneViewModel &vm) {
    vm.setPhase(AppPhase::Running);
    vm.setProgressLabel(QStringLiteral("Exporting chunk 2 of 4…"));
    vm.setProgress(0.42);
    vm.setDownloadPhase(true);
    vm.setChunkLabel(QStringLiteral("chunk 2 of 4"));
    vm.setAvailableSpaceGB(118.4);
    vm.setCurrentDownloadFile(
        QStringLiteral("IMG_20190714_183022_with_a_rather_long_name_from_the_camera.HEIC"));
    vm.setDownloadStatus(QStringLiteral("Downloading original (3.2 MB)…"));
    vm.setChunkProgress(0.6);
    vm.setDownloadedFromCloud(37);
    vm.setDownloadFailures(1);
    vm.setBatchPhase(true);
    vm.setBatchLabel(QStringLiteral("Exporting to Archive SSD"));
    vm.setCurrentExportFile(QStringLiteral("2019/07/IMG_4412.HEIC"));
    vm.setBatchFileCount(112);
    vm.setBatchSpeedLabel(QStringLiteral("14.2 files/s"));
    vm.setBatchETALabel(QStringLiteral("about 2 min left"));
    vm.setExportedCount(1204);
    vm.setSkippedCount(86);
}

void uploading(OrvaneViewModel &vm) {
    vm.setPhase(AppPhase::Running);
    vm.setProgressLabel(QStringLiteral("Uploading to Google Photos…"));
    vm.setProgress(0.8);
    vm.setUploadPhase(true);
    vm.setUploadTotalCount(240);
    vm.setUploadedCount(131);
    vm.setGoogleSkippedCount(12);
    vm.setUploadCurrentFile(QStringLiteral("IMG_0912.JPG"));
    vm.setUploadSpeedLabel(QStringLiteral("3.1 MB/s"));
    vm.setUploadETALabel(QStringLiteral("about 1 min left"));
    vm.setExportedCount(240);
}

void finished(OrvaneViewModel &vm) {
    vm.setPhase(AppPhase::Done);
    vm.setProgressLabel(QStringLiteral("Done"));
    vm.setProgress(1.0);
    vm.setExportedCount(1204);
    vm.setSkippedCount(86);
    vm.setDownloadedFromCloud(311);
    vm.setUploadedCount(220);
    vm.setGoogleSkippedCount(20);
    vm.setDownloadFailures(2);
    vm.setErrorCount(3);
}

void fillLog(OrvaneViewModel &vm) {
    vm.appendLog(QStringLiteral("Exporting 1,204 originals to Archive SSD…"), LogColour::Secondary);
    for (int i = 1; i <= 20; ++i)
        vm.appendLog(QStringLiteral("Exported IMG_%1.HEIC").arg(4400 + i), LogColour::Secondary);
    vm.appendLog(QStringLiteral("⚠ IMG_4421.HEIC: original not available — skipped."), LogColour::Orange);
    vm.appendLog(QStringLiteral("✗ IMG_4422.MOV: export failed (exit code 1)."), LogColour::Red);
    vm.appendLog(QStringLiteral("✓ Export complete: 1,204 exported, 86 already on SSD."), LogColour::Green);
}

Scene scene(const QString &name, QSize size, std::function<QWidget *(SceneContext &)> build,
            bool dark = false) {
    return {.name = name, .size = size, .build = std::move(build), .darkPalette = dark};
}

} // namespace

QList<Scene> readoutScenes() {
    const QSize statsSize(720, 250);
    const QSize progressSize(620, 400);
    const auto stats = [](bool scanned, std::function<void(OrvaneViewModel &)> state = {}) {
        return [scanned, state](SceneContext &context) -> QWidget * {
            OrvaneViewModel &vm = context.newEngine(scanned);
            if (state)
                state(vm);
            return framed(new StatsSection(vm));
        };
    };
    const auto progress = [](void (*state)(OrvaneViewModel &)) {
        return [state](SceneContext &context) -> QWidget * {
            OrvaneViewModel &vm = context.newEngine(true);
            state(vm);
            return framed(new ExportProgressView(vm));
        };
    };
    const auto log = [](SceneContext &context) -> QWidget * {
        OrvaneViewModel &vm = context.newEngine(true);
        fillLog(vm);
        auto *section = new LogSection(vm);
        section->setExpanded(true);
        return framed(section);
    };
    const auto scanning = [](OrvaneViewModel &vm) {
        vm.setPhase(AppPhase::Scanning);
        vm.setScanTotal(250000);
        vm.setScanProgress(0.37);
    };
    const auto localOnlyChanged = [](OrvaneViewModel &vm) {
        vm.setLocalOnly(true);
        vm.setSettingsChangedAfterScan(true);
    };
    return {
        scene(QStringLiteral("stats-before-scan"), statsSize, stats(false)),
        scene(QStringLiteral("stats-after-scan"), statsSize, stats(true)),
        scene(QStringLiteral("stats-scanning"), statsSize, stats(false, scanning)),
        scene(QStringLiteral("stats-local-only-changed"), QSize(720, 320), stats(true, localOnlyChanged)),
        scene(QStringLiteral("stats-after-scan-dark"), statsSize, stats(true), true),
        scene(QStringLiteral("progress-export"), progressSize, progress(exporting)),
        scene(QStringLiteral("progress-upload"), QSize(620, 240), progress(uploading)),
        scene(QStringLiteral("progress-done"), QSize(620, 120), progress(finished)),
        scene(QStringLiteral("progress-export-dark"), progressSize, progress(exporting), true),
        scene(QStringLiteral("log-collapsed"), QSize(620, 80),
              [](SceneContext &context) -> QWidget * {
                  OrvaneViewModel &vm = context.newEngine(true);
                  return framed(new LogSection(vm));
              }),
        scene(QStringLiteral("log-expanded"), QSize(620, 240), log),
        scene(QStringLiteral("log-expanded-dark"), QSize(620, 240), log, true),
    };
}
