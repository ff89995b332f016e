#include "ui/DeletionDialogs.h"

#include "engine/DeletionPrompts.h"
#include "engine/OrvaneViewModel.h"
#include "ui/Theme.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox *confirmation(const QString &title, const QString &message, const QString &deleteLabel,
                          const QString &cancelLabel, QWidget *parent) {
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box->setInformativeText(message);
    box->setTextFormat(Qt::PlainText);
    // The question stands out above its explanation, as a title does.
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: 600; }"));
    QPushButton *destroy = box->addButton(deleteLabel, QMessageBox::DestructiveRole);
    destroy->setObjectName(QStringLiteral("confirmDelete"));
    // The platform's button, its label red as a destructive action's is.
    QPalette red = destroy->palette();
    red.setColor(QPalette::ButtonText, Theme::red());
    destroy->setPalette(red);
    QPushButton *cancel = box->addButton(cancelLabel, QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    return box;
}

} // namespace

QMessageBox *makeDeleteConfirmDialog(const OrvaneViewModel &vm, QWidget *parent) {
    return confirmation(DeletionPrompts::confirmTitle(vm.exportedCount() + vm.skippedCount()),
                        DeletionPrompts::confirmMessage(), QStringLiteral("Delete from iCloud"),
                        QStringLiteral("Cancel"), parent);
}

QMessageBox *makeGoogleOnlyWarningDialog(const OrvaneViewModel &vm, QWidget *parent) {
    const qint64 googleOnly = vm.googleOnlyCount();
    const qint64 hasSSD = vm.hasSSDCount();
    return confirmation(DeletionPrompts::googleOnlyTitle(googleOnly),
                        DeletionPrompts::googleOnlyMessage(googleOnly, hasSSD),
                        QStringLiteral("Delete all %1 items").arg(hasSSD + googleOnly),
                        QStringLiteral("Cancel — I'll make a local backup first"), parent);
}

bool confirmedDeletion(const QMessageBox &box) {
    QAbstractButton *pressed = box.clickedButton();
    return pressed && box.buttonRole(pressed) == QMessageBox::DestructiveRole;
}
