#pragma once

#include <QString>

#include <optional>

// The folder panel. The window provides one; headless runs have none.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // Shows a modal folder chooser whose confirm button reads `prompt`, open at `startIn`
    // (the home folder when that is empty or gone); the chosen folder's path, or nothing
    // when the user cancelled.
    virtual std::optional<QString> chooseFolder(const QString &prompt, const QString &startIn) = 0;
};
