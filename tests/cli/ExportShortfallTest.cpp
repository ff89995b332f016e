/*
 * Checks the one-line summary that exportShortfall builds from an ExportOutcome when a run left
 * assets unarchived, in both its Google Photos and its drive form. Each data row pairs an outcome
 * and a destination flag with the exact sentence expected.
 */
#include "support/TestEnvironment.h"

#include "cli/ExportShortfall.h"

#include <QTest>

// Registers ExportOutcome so a QTest data column can carry it by value.
Q_DECLARE_METATYPE(ExportOutcome)

class ExportShortfallTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsAreOfAssetsMissingAtTheDestination_data();
    void countsAreOfAssetsMissingAtTheDestination();
};

void ExportShortfallTest::countsAreOfAssetsMissingAtTheDestination_data() {
    QTest::addColumn<ExportOutcome>("outcome");
    QTest::addColumn<bool>("google");
    QTest::addColumn<QString>("line");
    // Only upload failures: the count missing at the destination is the 7 not uploaded.
    QTest::newRow("google, 7 uploads failed")
        << ExportOutcome{.finished = true, .uploadFailures = 7} << true
        << "not everything was archived: 7 eligible asset(s) not in Google Photos (7 not uploaded)";
    // 2 not exported plus 3 not uploaded gives 5 missing; the 2 tool errors are not added on top.
    QTest::newRow("google, some not exported either")
        << ExportOutcome{.finished = true, .notArchived = 2, .errors = 2, .uploadFailures = 3} << true
        << "not everything was archived: 5 eligible asset(s) not in Google Photos (2 not exported, 3 not "
           "uploaded)";
    // With nothing missing, the sentence gives only the tool's error count.
    QTest::newRow("google, tool errors only")
        << ExportOutcome{.finished = true, .errors = 1} << true
        << "not everything was archived: the export tool reported 1 error(s)";
    // For a drive, each count is given as it stands, with no sum.
    QTest::newRow("drive") << ExportOutcome{.finished = true, .archived = 5, .notArchived = 2, .errors = 1}
                           << false
                           << "not everything was archived: 5 eligible asset(s) archived, 2 not archived, 1 "
                              "error(s)";
}

void ExportShortfallTest::countsAreOfAssetsMissingAtTheDestination() {
    QFETCH(ExportOutcome, outcome);
    QFETCH(bool, google);
    QFETCH(QString, line);
    QCOMPARE(exportShortfall(outcome, google), line);
}

ORVANE_TEST_MAIN(ExportShortfallTest)
#include "ExportShortfallTest.moc"
