/*
 * Drives FolderDialogPicker through a real QFileDialog, with the test itself playing the user.
 * answerDialog queues a zero-delay timer before chooseDestination is called. The timer can only
 * fire once an event loop runs, here the dialog's own modal loop. It records the dialog's confirm
 * label and starting folder, then either picks a folder or cancels. The test then checks the view
 * model's destination, the stored bookmark preference, and that a second opening starts at the
 * folder chosen the first time.
 */
#include "ui/FolderDialogPicker.h"
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "platform/Preferences.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

namespace {

// Plays the user: once the dialog is up, checks its confirm button and answers it.
void answerDialog(const QString &folder, bool accept, QString *confirmLabel, QString *openedAt) {
    // Fires on the next event-loop pass. If the modal dialog is not up yet, the lambda queues a
    // fresh answerDialog and tries again on a later pass.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerDialog(folder, accept, confirmLabel, openedAt);
            return;
        }
        *confirmLabel = dialog->labelText(QFileDialog::Accept);
        *openedAt = dialog->directory().absolutePath();
        if (!accept) {
            dialog->reject();
            return;
        }
        // The dialog is moved into the folder and the folder itself is selected, so accepting
        // returns that folder rather than something inside it.
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        // The accept slot is called by name through the meta-object system, as if the confirm
        // button had been pressed.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class FolderDialogPickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answerDecidesTheDestination_data();
    void answerDecidesTheDestination();
};

void FolderDialogPickerTest::answerDecidesTheDestination_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen folder becomes the destination") << true;
    QTest::newRow("cancel changes nothing") << false;
}

void FolderDialogPickerTest::answerDecidesTheDestination() {
    QFETCH(bool, accept);
    EngineFixture f;
    FolderDialogPicker picker;
    OrvaneViewModel engine(EngineServices{.library = &f.library,
                                          .folderPicker = &picker,
                                          .ssdExportDB = &f.ssdDB,
                                          .googleUploadDB = &f.googleDB});
    QString label;
    QString openedAt;
    // Queued before chooseDestination, because chooseDestination does not return until the dialog
    // has been answered.
    answerDialog(f.dir.path(), accept, &label, &openedAt);
    engine.chooseDestination();
    QCOMPARE(label, "Select Destination");
    // Never the process's working folder: home first, then the destination chosen before.
    QCOMPARE(openedAt, QDir::homePath());
    // A cancelled dialog leaves the destination URL empty, so its local file is an empty string.
    QCOMPARE(engine.destinationURL().toLocalFile(), accept ? f.dir.path() : QString());
    QCOMPARE(Preferences().contains("ov.destinationBookmark"), accept);
    if (accept) {
        // The second dialog is cancelled; it is opened only to read where it starts.
        answerDialog(f.dir.path(), false, &label, &openedAt);
        engine.chooseDestination();
        QCOMPARE(openedAt, f.dir.path());
    }
}

int main(int argc, char **argv) {
    isolateUserFolders();
    QApplication app(argc, argv);
    FolderDialogPickerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "FolderDialogPickerTest.moc"
