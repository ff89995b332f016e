#pragma once

#include "platform/FolderPicker.h"

class QWidget;

// The folder panel of the window: a modal folder dialog that can create folders.
class FolderDialogPicker : public FolderPicker {
public:
    explicit FolderDialogPicker(QWidget *parent = nullptr)
        : m_parent(parent) {}

    std::optional<QString> chooseFolder(const QString &prompt, const QString &startIn) override;

private:
    QWidget *m_parent;
};
