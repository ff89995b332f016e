#include "ui/FolderDialogPicker.h"
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "platform/Preferences.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace {

// Plays the user: once the dialog is up, checks its confirm button and answers it.
void answerDialog(const QString &folder, bool accept, QString *confirmLabel) {
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerDialog(folder, accept, confirmLabel);
            return;
        }
        *confirmLabel = dialog->labelText(QFileDialog::Accept);
        if (!accept) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class FolderDialogPickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chosenFolderBecomesTheDestination();
    void cancelChangesNothing();
};

void FolderDialogPickerTest::chosenFolderBecomesTheDestination() {
    EngineFixture f;
    FolderDialogPicker picker;
    OrvaneViewModel engine(EngineServices{.library = &f.library,
                                          .folderPicker = &picker,
                                          .ssdExportDB = &f.ssdDB,
                                          .googleUploadDB = &f.googleDB});
    QString label;
    answerDialog(f.dir.path(), true, &label);
    engine.chooseDestination();
    QCOMPARE(label, "Select Destination");
    QCOMPARE(engine.destinationURL().toLocalFile(), f.dir.path());
    QVERIFY(Preferences().contains("ov.destinationBookmark"));
}

void FolderDialogPickerTest::cancelChangesNothing() {
    EngineFixture f;
    FolderDialogPicker picker;
    OrvaneViewModel engine(EngineServices{.library = &f.library,
                                          .folderPicker = &picker,
                                          .ssdExportDB = &f.ssdDB,
                                          .googleUploadDB = &f.googleDB});
    QString label;
    answerDialog(f.dir.path(), false, &label);
    engine.chooseDestination();
    QVERIFY(engine.destinationURL().isEmpty());
    QVERIFY(!Preferences().contains("ov.destinationBookmark"));
}

int main(int argc, char **argv) {
    isolateUserFolders();
    QApplication app(argc, argv);
    FolderDialogPickerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "FolderDialogPickerTest.moc"
