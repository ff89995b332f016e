/*
 * Lists pictures of the rules section, the actions section and the two deletion dialogs, each over
 * an engine of its own. rules() scans or not and then applies a state; actions() always scans,
 * chooses the Archive SSD folder as destination and then applies a state that is handed the
 * context too; dialog() sets counts on an unscanned engine and builds one of the two dialogs. Dark
 * copies reuse the same arguments with the dark flag set.
 */
#include "Scene.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ActionsSection.h"
#include "ui/DeletionDialogs.h"
#include "ui/RulesSection.h"

#include <QMessageBox>

namespace {

const QSize rulesSize(560, 760);
const QSize actionsSize(620, 200);

// Album choice is by id: a1 and a3 are skipped, so the picker shows the first and third of the
// four names ticked.
void chooseAlbums(OrvaneViewModel &vm) {
    vm.setProtectAllAlbums(false);
    vm.setAvailableAlbums({{QStringLiteral("a1"), QStringLiteral("Holidays 2014")},
                           {QStringLiteral("a2"), QStringLiteral("Family")},
                           {QStringLiteral("a3"), QStringLiteral("Summer in Provence with the whole family, "
                                                                 "the long version")},
                           {QStringLiteral("a4"), QStringLiteral("Screenshots")}});
    vm.setAlbumsToSkip({QStringLiteral("a1"), QStringLiteral("a3")});
    vm.setShowAlbumPicker(true);
}

// The state runs after newEngine has waited for any scan, so a scan cannot replace what the state
// sets.
Scene rules(const QString &name, bool scanned, std::function<void(OrvaneViewModel &)> state,
            bool dark = false) {
    return {.name = name,
            .size = rulesSize,
            .build = [scanned, state](SceneContext &context) -> QWidget * {
                OrvaneViewModel &vm = context.newEngine(scanned);
                state(vm);
                return new RulesSection(vm);
            },
            .darkPalette = dark};
}

// The dark flag comes after the size, so a dark scene also passes actionsSize explicitly.
Scene actions(const QString &name, std::function<void(OrvaneViewModel &, SceneContext &)> state,
              QSize size = actionsSize, bool dark = false) {
    return {.name = name,
            .size = size,
            .build = [state](SceneContext &context) -> QWidget * {
                OrvaneViewModel &vm = context.newEngine(true);
                // The destination is set before the state, so every state starts from an engine
                // with a folder chosen.
                vm.setDestinationFolder(context.folder(QStringLiteral("Archive SSD")));
                state(vm, context);
                return new ActionsSection(vm);
            },
            .darkPalette = dark};
}

void engineStatus(OrvaneViewModel &vm, EngineStatus status) {
    vm.setEngineStatus(status);
}

// googleOnly picks the Google-only warning over the delete confirmation; hasSSD goes straight to
// the count, 0, 1 and 2500 in the scenes. With no parent each dialog is its own top-level window,
// sized by its hint since size is empty.
Scene dialog(const QString &name, bool googleOnly, qint64 hasSSD, bool dark = false) {
    return {.name = name,
            .size = {},
            .build = [googleOnly, hasSSD](SceneContext &context) -> QWidget * {
                // The dialogs read the counts set here: 1200 exported, 34 skipped, 3 only in
                // Google Photos.
                OrvaneViewModel &vm = context.newEngine();
                vm.setExportedCount(1200);
                vm.setSkippedCount(34);
                vm.setGoogleOnlyCount(3);
                vm.setHasSSDCount(hasSSD);
                return googleOnly ? makeGoogleOnlyWarningDialog(vm, nullptr)
                                  : makeDeleteConfirmDialog(vm, nullptr);
            },
            .darkPalette = dark};
}

} // namespace

QList<Scene> rulesScenes() {
    const auto nothing = [](OrvaneViewModel &) {
    };
    // Turns a status into an actions state that ignores the context.
    const auto status = [](EngineStatus value) {
        return [value](OrvaneViewModel &vm, SceneContext &) {
            engineStatus(vm, value);
        };
    };
    // Built once and shared by the light and dark failed scenes, so both show the same message.
    const EngineStatus failed = EngineStatus::failed(
        QStringLiteral("Failed to install uv: curl: (6) Could not resolve host: astral.sh"));
    // The label and the number agree: 84 of 200 is 0.42, the progress set.
    const auto running = [](OrvaneViewModel &vm, SceneContext &) {
        vm.setEngineStatus({EngineStatus::Ready, {}});
        vm.setExportDestination(ExportDestination::GooglePhotos);
        vm.setPhase(AppPhase::Running);
        vm.setProgress(0.42);
        vm.setProgressLabel(QStringLiteral("Exporting 84 of 200…"));
        vm.setExportedCount(84);
    };
    return {
        rules(QStringLiteral("rules-before-scan"), false, nothing),
        rules(QStringLiteral("rules-after-scan"), true, nothing),
        rules(QStringLiteral("rules-albums-open"), true, chooseAlbums),
        rules(QStringLiteral("rules-locked"), true, [](OrvaneViewModel &vm) { vm.setExportVerified(true); }),
        rules(QStringLiteral("rules-albums-open-dark"), true, chooseAlbums, true),
        rules(
            QStringLiteral("rules-locked-dark"), true,
            [](OrvaneViewModel &vm) { vm.setExportVerified(true); }, true),
        actions(QStringLiteral("actions-engine-ready"), status({EngineStatus::Ready, {}})),
        actions(QStringLiteral("actions-engine-not-installed"), status({EngineStatus::NotInstalled, {}})),
        actions(QStringLiteral("actions-engine-installing"), status({EngineStatus::Installing, {}})),
        actions(QStringLiteral("actions-engine-failed"), status(failed)),
        actions(QStringLiteral("actions-engine-failed-dark"), status(failed), actionsSize, true),
        actions(QStringLiteral("actions-running"), running, QSize(620, 260)),
        actions(QStringLiteral("actions-running-dark"), running, QSize(620, 260), true),
        dialog(QStringLiteral("dialog-delete-confirm"), false, 0),
        dialog(QStringLiteral("dialog-google-only"), true, 1),
        dialog(QStringLiteral("dialog-google-only-dark"), true, 2500, true),
    };
}
