/*
 * Opens a modal Qt folder dialog under the given parent and returns the chosen folder, or nothing
 * on cancel.
 */
#include "ui/FolderDialogPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::optional<QString> FolderDialogPicker::chooseFolder(const QString &prompt, const QString &startIn) {
    // Never the process's working folder, which means nothing to the person choosing.
    const QString start = !startIn.isEmpty() && QFileInfo(startIn).isDir() ? startIn : QDir::homePath();
    QFileDialog dialog(m_parent, prompt, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    dialog.setWindowTitle(prompt);
    // Cancelling and accepting with no selection both give nullopt; otherwise the first selected
    // path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
