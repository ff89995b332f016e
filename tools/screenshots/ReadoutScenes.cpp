/*
 * Lists pictures of the run readouts: statistics, export progress and the log, each a section
 * widget over an engine of its own, placed in a padded window by framed(). Stats builders choose a
 * scanned or unscanned engine and may apply an extra state; progress builders always scan first
 * and then apply one of the EngineStates functions; log builders scan and either fill the log or
 * leave it empty. Dark copies reuse the same builders with darkPalette set.
 */
#include "EngineStates.h"
#include "Scene.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ExportProgressView.h"
#include "ui/LogSection.h"
#include "ui/StatsSection.h"

#include <QVBoxLayout>

namespace {

// A panel on a plain window with the page's margins.
QWidget *framed(QWidget *panel) {
    // The stretch after the panel takes any extra height, so a scene size taller than the panel
    // leaves space below it instead of stretching the panel.
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(panel);
    layout->addStretch(1);
    return window;
}

// Packs the four fields; dark defaults to false, giving the light picture.
Scene scene(const QString &name, QSize size, std::function<QWidget *(SceneContext &)> build,
            bool dark = false) {
    return {.name = name, .size = size, .build = std::move(build), .darkPalette = dark};
}

} // namespace

QList<Scene> readoutScenes() {
    const QSize statsSize(720, 250);
    const QSize progressSize(620, 400);
    // The state is optional: an empty std::function fails the check below and is skipped, so
    // stats(false) shows an engine exactly as newEngine made it.
    const auto stats = [](bool scanned, std::function<void(OrvaneViewModel &)> state = {}) {
        return [scanned, state](SceneContext &context) -> QWidget * {
            OrvaneViewModel &vm = context.newEngine(scanned);
            if (state)
                state(vm);
            return framed(new StatsSection(vm));
        };
    };
    // A plain function pointer fits showExporting, showUploading and showFinished as they are
    // declared.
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
        // Opening the section lets the filled log lines show; the log-collapsed scene builds the
        // same section without this call and without filling the log.
        section->setExpanded(true);
        return framed(section);
    };
    // Applied to an unscanned engine, so no finished scan replaces the Scanning phase: 37% of
    // 250000 assets.
    const auto scanning = [](OrvaneViewModel &vm) {
        vm.setPhase(AppPhase::Scanning);
        vm.setScanTotal(250000);
        vm.setScanProgress(0.37);
    };
    // Applied after a scan, to show the notice for settings changed since that scan; its scene is
    // 320 high instead of 250 to fit it.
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
        scene(QStringLiteral("progress-export"), progressSize, progress(showExporting)),
        scene(QStringLiteral("progress-upload"), QSize(620, 240), progress(showUploading)),
        scene(QStringLiteral("progress-done"), QSize(620, 120), progress(showFinished)),
        scene(QStringLiteral("progress-export-dark"), progressSize, progress(showExporting), true),
        scene(QStringLiteral("log-collapsed"), QSize(620, 80),
              [](SceneContext &context) -> QWidget * {
                  OrvaneViewModel &vm = context.newEngine(true);
                  return framed(new LogSection(vm));
              }),
        scene(QStringLiteral("log-expanded"), QSize(620, 240), log),
        scene(QStringLiteral("log-expanded-dark"), QSize(620, 240), log, true),
    };
}
