#pragma once

class OrvaneViewModel;
class QMessageBox;
class QWidget;

// The two confirmations before deleting from the library. Each has one button of the
// destructive role (go ahead) and one of the reject role (Escape; also the default, so
// Return never deletes). The caller shows the box and acts on the button pressed.

// "Delete N items from iCloud?", for the items of the verified export.
QMessageBox *makeDeleteConfirmDialog(const OrvaneViewModel &vm, QWidget *parent);

// The warning when some items exist only in Google Photos.
QMessageBox *makeGoogleOnlyWarningDialog(const OrvaneViewModel &vm, QWidget *parent);

// Whether the user pressed the box's destructive button.
bool confirmedDeletion(const QMessageBox &box);
