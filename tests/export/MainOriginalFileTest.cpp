/*
 * Table-driven Qt tests for two name rules used when archiving: whether an exported file name is a
 * copy of a library original, and whether it is a copy of that original's edited rendering. Each
 * `_data` slot lists rows of file name, original name and the expected verdict. The matching slot
 * fetches one row and compares the function's answer with it. The rows cover collision suffixes
 * such as " (1)", extension case, a colon standing for a slash, dotted stems, and composed versus
 * decomposed accents.
 */
#include "support/TestEnvironment.h"

#include "export/MainOriginalFile.h"

class MainOriginalFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void match_data();
    void match();
    void editedVersion_data();
    void editedVersion();
};

void MainOriginalFileTest::match_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("original");
    QTest::addColumn<bool>("copy");
    QTest::newRow("same name") << "IMG_1.JPG"
                               << "IMG_1.JPG" << true;
    // A different extension is a different file even when the stem is the same, in either
    // direction, so a RAW and its JPEG are never taken for each other.
    QTest::newRow("RAW beside a JPEG original") << "IMG_1.CR2"
                                                << "IMG_1.JPG" << false;
    QTest::newRow("JPEG beside a RAW original") << "IMG_1.JPG"
                                                << "IMG_1.CR2" << false;
    // A collision suffix can be added more than once, and each added " (1)" still counts as a
    // copy.
    QTest::newRow("name taken") << "IMG_1 (1).JPG"
                                << "IMG_1.JPG" << true;
    QTest::newRow("name taken twice over") << "IMG_1 (1) (1).JPG"
                                           << "IMG_1.JPG" << true;
    // A longer stem is another photo, so a plain prefix test is not enough: "IMG_12" must not pass
    // for "IMG_1".
    QTest::newRow("another photo") << "IMG_12.JPG"
                                   << "IMG_1.JPG" << false;
    // Only a number in the parentheses counts as a collision suffix; "(a)" makes the name a
    // different one.
    QTest::newRow("not a count") << "IMG_1 (a).JPG"
                                 << "IMG_1.JPG" << false;
    QTest::newRow("case of the extension") << "IMG_1.jpg"
                                           << "IMG_1.JPG" << true;
    // A slash in the original's name corresponds to a colon in the exported name.
    QTest::newRow("slash in the name") << "a:b.jpg"
                                       << "a/b.jpg" << true;
    QTest::newRow("stem with dots") << "my.trip.heic"
                                    << "my.trip.heic" << true;
    // The two rows that mix composed and decomposed forms expect both names to be normalised
    // before comparing. The third row shows the accent itself still matters: a bare i does not
    // match i followed by a combining acute.
    QTest::newRow("composed copy of a decomposed name")
        << QStringLiteral("Fr\u00edtest.jpg") << QStringLiteral("Fri\u0301test.jpg") << true;
    QTest::newRow("decomposed copy of a composed name")
        << QStringLiteral("Fri\u0301test (1).jpg") << QStringLiteral("Fr\u00edtest.jpg") << true;
    QTest::newRow("accent is not another letter")
        << QStringLiteral("Fritest.jpg") << QStringLiteral("Fri\u0301test.jpg") << false;
}

void MainOriginalFileTest::match() {
    QFETCH(QString, file);
    QFETCH(QString, original);
    QFETCH(bool, copy);
    QCOMPARE(isCopyOfOriginal(file, original), copy);
}

void MainOriginalFileTest::editedVersion_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("original");
    QTest::addColumn<bool>("copy");
    // An edit's copy has "_edited" right after the stem and may use another extension, here .jpeg
    // for a .JPG original.
    QTest::newRow("photo") << "IMG_1_edited.jpeg"
                           << "IMG_1.JPG" << true;
    QTest::newRow("video") << "IMG_2_edited.mov"
                           << "IMG_2.MOV" << true;
    QTest::newRow("name taken") << "IMG_1_edited (1).jpeg"
                                << "IMG_1.JPG" << true;
    // The rendering's name ignores the original copy's collision number.
    QTest::newRow("after the original's count") << "IMG_1 (1)_edited.jpeg"
                                                << "IMG_1.JPG" << false;
    QTest::newRow("the original itself") << "IMG_1.JPG"
                                         << "IMG_1.JPG" << false;
    QTest::newRow("another photo's edit") << "IMG_12_edited.jpeg"
                                          << "IMG_1.JPG" << false;
    QTest::newRow("decomposed original")
        << QStringLiteral("Fr\u00edtest_edited.jpeg") << QStringLiteral("Fri\u0301test.jpg") << true;
}

void MainOriginalFileTest::editedVersion() {
    QFETCH(QString, file);
    QFETCH(QString, original);
    QFETCH(bool, copy);
    QCOMPARE(isCopyOfEdit(file, original), copy);
    // Judged by the name alone, an edit's copy still reads as one; an original does not.
    if (copy)
        QVERIFY(isNamedAsEdit(file));
    // Whatever the row, the original's name must never read as an edit.
    QVERIFY(!isNamedAsEdit(original));
}

ORVANE_TEST_MAIN(MainOriginalFileTest)
#include "MainOriginalFileTest.moc"
