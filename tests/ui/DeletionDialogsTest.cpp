/*
 * Checks the two deletion message boxes that are built from the view model's counts: the plain
 * delete confirmation, and the warning shown when some photos exist only in Google Photos. Each
 * text case seeds the counts on a fresh engine and builds the dialog with no parent. It then
 * compares the title, the informative text and the two buttons with their roles. A second group
 * opens each dialog, presses Return or Escape, and requires that the box closed through a button
 * without confirming the deletion.
 */
#include "ui/DeletionDialogs.h"
#include "EngineFixture.h"
#include "WidgetTestMain.h"
#include "ui/ConfirmationBox.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

// Selects which factory a data row uses; it is declared as a meta-type below so that it can be a
// QTest column.
enum class Dialog { Confirm, GoogleOnly };

} // namespace

Q_DECLARE_METATYPE(Dialog)

class DeletionDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsAndButtons_data();
    void textsAndButtons();
    void keysNeverDelete_data();
    void keysNeverDelete();
};

void DeletionDialogsTest::textsAndButtons_data() {
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<qint64>("exported");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<qint64>("googleOnly");
    QTest::addColumn<qint64>("hasSSD");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("deleteLabel");
    QTest::addColumn<QString>("cancelLabel");

    // The confirmation's informative text does not depend on the counts, so every confirm row
    // shares this one string.
    const QString confirmMessage = QStringLiteral(
        "This will permanently remove these items from iCloud and your devices. They will remain on your "
        "export archive. This cannot be undone.");
    // With 5 exported and 1 backed by the SSD, the title counts 1. The exported and skipped counts
    // do not appear anywhere in the confirmation texts.
    QTest::newRow("confirm, one item")
        << Dialog::Confirm << 5LL << 0LL << 0LL << 1LL << "Delete 1 items from iCloud?" << confirmMessage
        << "Delete from iCloud"
        << "Cancel";
    // The items the records prove, not the files the tool wrote.
    QTest::newRow("confirm, items proven, plain count")
        << Dialog::Confirm << 1300LL << 34LL << 0LL << 1234LL << "Delete 1234 items from iCloud?"
        << confirmMessage << "Delete from iCloud"
        << "Cancel";

    // This is the shared middle of the warning text; each row puts the Google-only count and its
    // noun in front of it, as in "1 photo" or "3 photos".
    const QString lost =
        QStringLiteral(" only exist in Google Photos — there is no local SSD copy. If Google "
                       "Photos becomes unavailable, these photos would be lost.");
    const QString cancelGoogle = QStringLiteral("Cancel — I'll make a local backup first");
    // With nothing backed by the SSD, the paragraph about safe deletions is left out, and the
    // total is just the Google-only count, 1.
    QTest::newRow("one Google-only photo, none on the drive")
        << Dialog::GoogleOnly << 0LL << 0LL << 1LL << 0LL << "1 photo have no local backup"
        << QStringLiteral("1 photo") + lost +
               "\n\nWould you like to delete all 1 items, or cancel and complete a local backup first?"
        << "Delete all 1 items" << cancelGoogle;
    // The total is googleOnly plus hasSSD, 3 + 1 = 4. The SSD paragraph appears because one item
    // has a verified backup.
    QTest::newRow("many Google-only photos, one on the drive")
        << Dialog::GoogleOnly << 0LL << 0LL << 3LL << 1LL << "3 photos have no local backup"
        << QStringLiteral("3 photos") + lost +
               "\n\n1 photo have a verified SSD backup and are safe to delete."
               "\n\nWould you like to delete all 4 items, or cancel and complete a local backup first?"
        << "Delete all 4 items" << cancelGoogle;
    // 1 + 2500 gives 2501, written without a thousands separator in the text and in the button.
    QTest::newRow("one Google-only photo, many on the drive, plain counts")
        << Dialog::GoogleOnly << 0LL << 0LL << 1LL << 2500LL << "1 photo have no local backup"
        << QStringLiteral("1 photo") + lost +
               "\n\n2500 photos have a verified SSD backup and are safe to delete."
               "\n\nWould you like to delete all 2501 items, or cancel and complete a local backup first?"
        << "Delete all 2501 items" << cancelGoogle;
}

void DeletionDialogsTest::textsAndButtons() {
    QFETCH(Dialog, dialog);
    QFETCH(qint64, exported);
    QFETCH(qint64, skipped);
    QFETCH(qint64, googleOnly);
    QFETCH(qint64, hasSSD);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, deleteLabel);
    QFETCH(QString, cancelLabel);
    // A fresh engine for each row, so counts set for one case never reach another.
    EngineFixture f;
    OrvaneViewModel &vm = f.makeEngine();
    vm.setExportedCount(exported);
    vm.setSkippedCount(skipped);
    vm.setGoogleOnlyCount(googleOnly);
    vm.setHasSSDCount(hasSSD);

    // Both factories return a box with no parent, so the test owns it and unique_ptr deletes it
    // when the function returns.
    const std::unique_ptr<QMessageBox> box(dialog == Dialog::Confirm
                                               ? makeDeleteConfirmDialog(vm, nullptr)
                                               : makeGoogleOnlyWarningDialog(vm, nullptr));
    QCOMPARE(box->text(), title);
    QCOMPARE(box->windowTitle(), deleteLabel); // the question itself would be cut in a title bar
    QCOMPARE(box->informativeText(), message);
    QCOMPARE(box->buttons().size(), 2);
    QAbstractButton *destructive = box->buttons().at(0);
    QAbstractButton *cancel = box->buttons().at(1);
    // The test does not depend on the order that buttons() returns: it swaps the pair when the
    // first button is not the destructive one, and the role checks then fail if neither of them
    // is.
    if (box->buttonRole(destructive) != QMessageBox::DestructiveRole)
        std::swap(destructive, cancel);
    QCOMPARE(box->buttonRole(destructive), QMessageBox::DestructiveRole);
    QCOMPARE(box->buttonRole(cancel), QMessageBox::RejectRole);
    QCOMPARE(destructive->text(), deleteLabel);
    QCOMPARE(cancel->text(), cancelLabel);
    // Escape and the default button both land on cancel, which is what the key test below relies
    // on.
    QCOMPARE(box->escapeButton(), cancel);
    QCOMPARE(box->defaultButton(), cancel);
}

void DeletionDialogsTest::keysNeverDelete_data() {
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<int>("key");
    // Each dialog is tried with the two keys that can close a box without the mouse.
    QTest::newRow("confirm, Return") << Dialog::Confirm << int(Qt::Key_Return);
    QTest::newRow("confirm, Escape") << Dialog::Confirm << int(Qt::Key_Escape);
    QTest::newRow("Google-only, Return") << Dialog::GoogleOnly << int(Qt::Key_Return);
    QTest::newRow("Google-only, Escape") << Dialog::GoogleOnly << int(Qt::Key_Escape);
}

void DeletionDialogsTest::keysNeverDelete() {
    QFETCH(Dialog, dialog);
    QFETCH(int, key);
    EngineFixture f;
    OrvaneViewModel &vm = f.makeEngine();
    // A Google-only count of 2 gives the warning box something to report; the confirm box is built
    // from the same model.
    vm.setGoogleOnlyCount(2);
    const std::unique_ptr<QMessageBox> box(dialog == Dialog::Confirm
                                               ? makeDeleteConfirmDialog(vm, nullptr)
                                               : makeGoogleOnlyWarningDialog(vm, nullptr));
    // open() returns at once, unlike exec(), so the test can send a key and then inspect the
    // closed box.
    box->open();
    // Key events are only delivered once the window is exposed, so the test waits for that first.
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QTest::keyClick(box.get(), Qt::Key(key));
    QVERIFY(!box->isVisible());
    // The key must have closed the box through one of its buttons, and confirmedAction must still
    // report that nothing was confirmed.
    QVERIFY(box->clickedButton());
    QVERIFY(!confirmedAction(*box));
}

ORVANE_WIDGET_TEST_MAIN(DeletionDialogsTest)
#include "DeletionDialogsTest.moc"
