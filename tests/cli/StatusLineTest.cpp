// The progress line under the log: what it writes on a terminal, that it writes nothing
// anywhere else, and what it says about the engine.
#include "cli/StatusLine.h"
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "cli/ProgressLine.h"

#include <QBuffer>

namespace {

// Written before every new text and at the end: a carriage return back to the first column, then
// the ANSI erase-to-end-of-line code, so the old text vanishes.
const QByteArray wipe = "\r\033[K";

} // namespace

class StatusLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void terminalLineIsRewrittenInPlace();
    void nothingWithoutTerminal();
    void longTextIsCut();
    void engineProgressText_data();
    void engineProgressText();
    void lineFollowsTheEngine();
};

// The expected bytes trace each call: the first show writes a wipe and "10%", and the repeat
// writes nothing. The first clear writes a wipe and the second writes nothing, since the line is
// already clear. restore writes a wipe and "10%" again, show writes a wipe and "20%", and the
// destructor writes a last wipe.
void StatusLineTest::terminalLineIsRewrittenInPlace() {
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    {
        StatusLine line(device, true);
        line.show(QStringLiteral("10%"));
        line.show(QStringLiteral("10%")); // unchanged: not written again
        line.clear();                     // before a log line
        line.clear();
        line.restore(); // after it
        line.show(QStringLiteral("20%"));
    } // the end wipes it
    QCOMPARE(device.data(), wipe + "10%" + wipe + wipe + "10%" + wipe + "20%" + wipe);
}

// With the terminal flag false, none of the calls writes a byte, the empty show included.
void StatusLineTest::nothingWithoutTerminal() {
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    {
        StatusLine line(device, false);
        line.show(QStringLiteral("10%"));
        line.clear();
        line.restore();
        line.show(QString());
    }
    QCOMPARE(device.data(), QByteArray());
}

void StatusLineTest::longTextIsCut() {
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    // The third argument is the width: 13 characters at width 10 become the first 8 plus an
    // ellipsis, 9 characters in all.
    StatusLine line(device, true, 10);
    line.show(QStringLiteral("0123456789abc"));
    QCOMPARE(QString::fromUtf8(device.data()), QString::fromUtf8(wipe) + QStringLiteral("01234567…"));
    line.show(QString()); // an empty text wipes the line
    // The wipe follows the cut text, and no new text is written after it.
    QVERIFY(device.data().endsWith(QByteArray("…" + wipe)));
}

// Each row names a phase that is set up in the test function and the text ProgressLine::text must
// build from the engine; "ready" expects an empty string, so nothing shows once a run ends.
void StatusLineTest::engineProgressText_data() {
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("scan starting") << "scanStart" << QStringLiteral("Scanning…");
    // A scan progress of 0.25 over a total of 200 gives "25%" and "50 of 200 assets".
    QTest::newRow("scan") << "scan" << QStringLiteral("Scanning · 25% · 50 of 200 assets");
    QTest::newRow("export batch")
        << "batch"
        << QStringLiteral("40% · Exporting 8 assets. · Exporting 8 local assets… · 3 files · 1.5 files/sec · "
                          "~3s left");
    QTest::newRow("download") << "download" << QStringLiteral("40% · Chunk 1 of 2 — downloading 2 of 5");
    // "Uploading 7 of 10" comes from 5 uploaded plus 2 skipped by Google, over a total of 10;
    // progress 0.9 gives the "90%".
    QTest::newRow("upload") << "upload"
                            << QStringLiteral("90% · Uploading 7 of 10 · 2.0 files/sec · ~1s left");
    QTest::newRow("deletion") << "delete" << QStringLiteral("50% · Deleted 500 of 1000…");
    QTest::newRow("finished") << "ready" << QString();
}

void StatusLineTest::engineProgressText() {
    QFETCH(QString, phase);
    QFETCH(QString, expected);
    EngineFixture fixture;
    OrvaneViewModel &engine = fixture.makeEngine();
    // "scanStart" and "scan" both set the Scanning phase; only "scan" sets a total and a progress,
    // so "scanStart" shows the bare "Scanning…".
    if (phase.startsWith(QLatin1String("scan"))) {
        engine.setPhase(AppPhase::Scanning);
        if (phase == QLatin1String("scan")) {
            engine.setScanTotal(200);
            engine.setScanProgress(0.25);
        }
    } else if (phase == QLatin1String("ready")) {
        engine.setPhase(AppPhase::Ready);
        engine.setProgress(1);
    } else {
        engine.setPhase(AppPhase::Running);
        engine.setProgress(0.4);
    }
    // Each row then sets only what its text uses; in the download row, the download label takes
    // the place of the progress label "Exporting…".
    if (phase == QLatin1String("batch")) {
        engine.setProgressLabel(QStringLiteral("Exporting 8 assets."));
        engine.setBatchPhase(true);
        engine.setBatchLabel(QStringLiteral("Exporting 8 local assets…"));
        engine.setBatchFileCount(3);
        engine.setBatchSpeedLabel(QStringLiteral("1.5 files/sec"));
        engine.setBatchETALabel(QStringLiteral("~3s left"));
    } else if (phase == QLatin1String("download")) {
        engine.setProgressLabel(QStringLiteral("Exporting…"));
        engine.setDownloadPhase(true);
        engine.setDownloadLabel(QStringLiteral("Chunk 1 of 2 — downloading 2 of 5"));
    } else if (phase == QLatin1String("upload")) {
        engine.setProgress(0.9);
        engine.setUploadPhase(true);
        engine.setUploadedCount(5);
        engine.setGoogleSkippedCount(2);
        engine.setUploadTotalCount(10);
        engine.setUploadSpeedLabel(QStringLiteral("2.0 files/sec"));
        engine.setUploadETALabel(QStringLiteral("~1s left"));
    } else if (phase == QLatin1String("delete")) {
        engine.setProgress(0.5);
        engine.setProgressLabel(QStringLiteral("Deleted 500 of 1000…"));
    }
    QCOMPARE(ProgressLine::text(engine), expected);
}

// ProgressLine follows the engine's changes on its own, with no explicit call; after each setter,
// the device ends with the latest text.
void StatusLineTest::lineFollowsTheEngine() {
    EngineFixture fixture;
    OrvaneViewModel &engine = fixture.makeEngine();
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    ProgressLine line(engine, device, true);
    QCOMPARE(device.data(), QByteArray()); // nothing to say while idle
    engine.setPhase(AppPhase::Running);
    engine.setProgressLabel(QStringLiteral("Deleted 0 of 2…"));
    // Progress has not been set yet, so the line reads "0%".
    QVERIFY(device.data().endsWith("0% · Deleted 0 of 2…"));
    engine.setProgress(0.5);
    QVERIFY(device.data().endsWith("50% · Deleted 0 of 2…"));
    engine.setPhase(AppPhase::Done); // the run is over: the line goes
    QVERIFY(device.data().endsWith(wipe));
}

ORVANE_TEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
