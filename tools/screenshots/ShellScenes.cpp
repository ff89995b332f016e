/*
 * Lists the two sidebar pictures, 200 by 300, each over an unscanned engine: one with no
 * destination and one with the Archive SSD folder under the work folder chosen.
 */
#include "Scene.h"

#include "engine/OrvaneViewModel.h"
#include "ui/SidebarView.h"

#include <QUrl>

QList<Scene> shellScenes() {
    const auto sidebar = [](bool withDrive) {
        return [withDrive](SceneContext &context) -> QWidget * {
            OrvaneViewModel &vm = context.newEngine();
            if (withDrive)
                vm.setDestinationFolder(context.folder(QStringLiteral("Archive SSD")));
            return new SidebarView(vm);
        };
    };
    return {
        {.name = QStringLiteral("sidebar-no-drive"), .size = QSize(200, 300), .build = sidebar(false)},
        {.name = QStringLiteral("sidebar-drive"), .size = QSize(200, 300), .build = sidebar(true)},
    };
}
