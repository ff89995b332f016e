#pragma once

class OrvaneViewModel;
class QMessageBox;
class QWidget;

// The two confirmations before deleting from the library (ConfirmationBox: Cancel is the
// default). The caller shows the box and acts on confirmedAction.

// "Delete N items from iCloud?", for the items of the verified export.
QMessageBox *makeDeleteConfirmDialog(const OrvaneViewModel &vm, QWidget *parent);

// The warning when some items exist only in Google Photos.
QMessageBox *makeGoogleOnlyWarningDialog(const OrvaneViewModel &vm, QWidget *parent);
