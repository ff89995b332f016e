/*
 * Builds the two deletion confirmations from the engine's current counts and DeletionPrompts'
 * wording, using the common confirmation box; both give their buttons the same object names.
 */
#include "ui/DeletionDialogs.h"

#include "engine/DeletionPrompts.h"
#include "engine/OrvaneViewModel.h"
#include "ui/ConfirmationBox.h"

QMessageBox *makeDeleteConfirmDialog(const OrvaneViewModel &vm, QWidget *parent) {
    return makeConfirmation({.question = DeletionPrompts::confirmTitle(vm.hasSSDCount()),
                             .explanation = DeletionPrompts::confirmMessage(),
                             .actLabel = QStringLiteral("Delete from iCloud"),
                             .actObjectName = QStringLiteral("confirmDelete"),
                             .cancelObjectName = QStringLiteral("cancelDelete")},
                            parent);
}

QMessageBox *makeGoogleOnlyWarningDialog(const OrvaneViewModel &vm, QWidget *parent) {
    const qint64 googleOnly = vm.googleOnlyCount();
    const qint64 hasSSD = vm.hasSSDCount();
    // The act label counts every item to be deleted: 40 items with a local copy plus 3 found only
    // in Google Photos read "Delete all 43 items".
    return makeConfirmation({.question = DeletionPrompts::googleOnlyTitle(googleOnly),
                             .explanation = DeletionPrompts::googleOnlyMessage(googleOnly, hasSSD),
                             .actLabel = QStringLiteral("Delete all %1 items").arg(hasSSD + googleOnly),
                             .cancelLabel = QStringLiteral("Cancel — I'll make a local backup first"),
                             .actObjectName = QStringLiteral("confirmDelete"),
                             .cancelObjectName = QStringLiteral("cancelDelete")},
                            parent);
}
