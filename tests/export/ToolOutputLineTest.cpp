/*
 * Checks how lines of the export tool's output are classified and summed up.
 * readStandardOutputLine returns a ToolLine holding a kind and, for exported files, the written
 * path, while readStandardErrorLine classifies one error line in isolation. StandardErrorReader
 * keeps state across calls, so a crash heading changes how the lines after it are read.
 * OutputLineSplitter turns raw byte chunks into text lines, holding an unfinished line between
 * take calls until finish. summaryInWords rewrites the tool's count line as a short sentence and
 * returns any other line unchanged.
 */
#include "support/TestEnvironment.h"

#include "export/OutputLineSplitter.h"
#include "export/ToolOutputLine.h"

// Registers ToolLineKind so its values can be stored in QTest data columns.
Q_DECLARE_METATYPE(ToolLineKind)

class ToolOutputLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardOutput_data();
    void standardOutput();
    void standardError_data();
    void standardError();
    void crashKeepsItsMessageAndLog();
    void summaryInAPersonsWords_data();
    void summaryInAPersonsWords();
    void splitterJoinsReads();
    void splitterDropsUndecodableLines();
};

void ToolOutputLineTest::standardOutput_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<ToolLineKind>("kind");
    QTest::addColumn<QString>("path");
    // Adds one row; path defaults to empty, which is the expected path for every kind other than
    // ExportedFile.
    const auto row = [](const char *name, const QString &line, ToolLineKind kind, const QString &path = {}) {
        QTest::newRow(name) << line << kind << path;
    };
    const QString d = QStringLiteral("/Volumes/Archive/Photos/2020/April/");
    // The path is the text after ' to ' in this form, or after 'new file' and 'updated file' in
    // the others; spaces and parentheses stay in it.
    row("exported to", "Exported IMG_1997.JPG to " + d + "IMG_1997 (1).JPG", ToolLineKind::ExportedFile,
        d + "IMG_1997 (1).JPG");
    row("exported new file", "Exported new file " + d + "IMG_1997 (1).JPG", ToolLineKind::ExportedFile,
        d + "IMG_1997 (1).JPG");
    row("exported updated file", "Exported updated file " + d + "a.heic", ToolLineKind::ExportedFile,
        d + "a.heic");
    // A marker symbol before the text is passed over; the kind comes from the words after it, not
    // from words like Terror or warning in the file name.
    row("marked because of the name", QStringLiteral("❌️  Exported new file ") + d + "Terror.jpg",
        ToolLineKind::ExportedFile, d + "Terror.jpg");
    row("marked, name before the path", QStringLiteral("❌️  Exported Terror.jpg to ") + d + "Terror.jpg",
        ToolLineKind::ExportedFile, d + "Terror.jpg");
    row("warning marker on a name", QStringLiteral("⚠️  Exported new file ") + d + "warning.png",
        ToolLineKind::ExportedFile, d + "warning.png");
    // A plain e followed by a combining accent comes back as the single composed character.
    row("decomposed path composed", QStringLiteral("Exported new file /d/Cafe\u0301.jpg"),
        ToolLineKind::ExportedFile, QStringLiteral("/d/Caf\u00E9.jpg"));
    // skip inside a file name does not turn the line into a skipped one.
    row("skip in a file name", "Exported new file " + d + "skipper.jpg", ToolLineKind::ExportedFile,
        d + "skipper.jpg");
    // Skipped files, per-photo progress, missing originals and the batch start line are all kept
    // from view.
    row("exported and skip", "Skipped exported file " + d + "a.jpg", ToolLineKind::Unshown);
    row("up to date", "Skipped up to date file " + d + "error.jpg", ToolLineKind::Unshown);
    row("per-photo progress", QStringLiteral("❌️  Exporting Terror.jpg (ABC.jpeg) (1/4)"),
        ToolLineKind::Unshown);
    row("missing original", QStringLiteral("❌️  Skipping missing original photo Error.jpg (ABC)"),
        ToolLineKind::Unshown);
    row("batch start", QStringLiteral("Exporting 4 photos to /Volumes/Exported Photos..."),
        ToolLineKind::Unshown);
    // Exported with no path after it is not counted as an exported file.
    row("exported without a path", QStringLiteral("Exported IMG_1.JPG"), ToolLineKind::Unshown);
    // The count line is marked Summary; it is the input that summaryInWords rewrites.
    row("summary",
        QStringLiteral("Processed: 4 photos, exported: 2, updated: 0, skipped: 1, updated EXIF data: 0, "
                       "missing: 1, error: 0"),
        ToolLineKind::Summary);
    row("copy error",
        QStringLiteral("Error exporting photo (ABC: IMG_1.JPG) as IMG_1.JPG: [Errno 28] No "
                       "space left on device: '/Volumes/Archive/x'"),
        ToolLineKind::Error);
    row("warning", QStringLiteral("⚠️  Warning: something odd"), ToolLineKind::Warning);
    // A keyword like Errors inside a path does not make the line an error.
    row("library path with a keyword",
        QStringLiteral(
            "Processing database /Users/me/Pictures/Exported Errors.photoslibrary/database/photos.db"),
        ToolLineKind::Unshown);
    // Notes about where the export database lives are hidden, here and on standard error.
    row("database elsewhere",
        QStringLiteral("Warning: export database '/e/exportdb-1.db' is in a different directory than export "
                       "destination '/d'"),
        ToolLineKind::Unshown);
    row("database found in destination",
        QStringLiteral("Warning: export database is '/e/x.db' but found '.osxphotos_export.db' in /d; using "
                       "'/e/x.db'"),
        ToolLineKind::Unshown);
}

void ToolOutputLineTest::standardOutput() {
    QFETCH(QString, line);
    QFETCH(ToolLineKind, kind);
    QFETCH(QString, path);
    const ToolLine toolLine = readStandardOutputLine(line);
    QCOMPARE(toolLine.kind, kind);
    QCOMPARE(toolLine.path, path);
}

void ToolOutputLineTest::standardError_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<ToolLineKind>("kind");
    // On standard error, the crash heading and an Error: line count as errors, while usage text
    // and a logged warning are notices.
    QTest::newRow("crash") << QStringLiteral("Something went wrong and osxphotos encountered an error:")
                           << ToolLineKind::Error;
    QTest::newRow("usage error") << QStringLiteral(
                                        "Error: Invalid value for 'DEST': Path '/x' does not exist.")
                                 << ToolLineKind::Error;
    QTest::newRow("usage") << QStringLiteral("Usage: osxphotos export [OPTIONS] DEST")
                           << ToolLineKind::Notice;
    QTest::newRow("logged warning")
        << QStringLiteral("2024-05-04 10:11:12,345 - root - WARNING - photosdb.py - 157 - WARNING: untested")
        << ToolLineKind::Notice;
    QTest::newRow("database elsewhere")
        << QStringLiteral("Warning: export database '/e/x.db' is in a different directory than export "
                          "destination '/d'")
        << ToolLineKind::Unshown;
    QTest::newRow("library in an error folder")
        << QStringLiteral("Using Photos library: /Users/me/Errors/Photos Library.photoslibrary")
        << ToolLineKind::Unshown;
    // This logged warning is hidden while the one above is a notice, so the text after the log
    // prefix decides, not the WARNING level alone.
    QTest::newRow("no search index")
        << QStringLiteral("2026-12-13 13:39:05,588 - root - WARNING - _photosdb_process_searchinfo.py - 69 - "
                          "could not find search db: /L/database/search/psi.sqlite")
        << ToolLineKind::Unshown;
    // Lines that match no known form are hidden.
    QTest::newRow("plain") << QStringLiteral("Aborted!") << ToolLineKind::Unshown;
}

void ToolOutputLineTest::standardError() {
    QFETCH(QString, line);
    QFETCH(ToolLineKind, kind);
    QCOMPARE(readStandardErrorLine(line), kind);
}

// osxphotos's crash, as printed: the message may say anything, and the crash log's path
// is wrapped at 80 columns; both are shown, the failure counts once.
void ToolOutputLineTest::crashKeepsItsMessageAndLog() {
    // After the crash heading, the message and every piece of the wrapped log path are
    // ErrorDetail, so only the heading counts as a failure; the bug report request is hidden, and
    // a later logged warning is read as a notice again.
    const QList<std::pair<QString, ToolLineKind>> lines{
        {"Warning: export database '/e/x.db' is in a different directory than export destination '/d'",
         ToolLineKind::Unshown},
        {"Something went wrong and osxphotos encountered an error:", ToolLineKind::Error},
        {"no such table: ZPERSON", ToolLineKind::ErrorDetail},
        {"Crash log written to ", ToolLineKind::ErrorDetail},
        {"'/data/Orvane/osxphotos-work/a-very-long-directory-name-to-force-wrapping/another-quite-long-",
         ToolLineKind::ErrorDetail},
        {"directory/osxphotos_crash.log'", ToolLineKind::ErrorDetail},
        {"Please file a bug report at https://github.com/RhetTbull/osxphotos/issues with ",
         ToolLineKind::Unshown},
        {"the crash log attached.", ToolLineKind::Unshown},
        {"2024-05-04 10:11:12,345 - root - WARNING - photosdb.py - 157 - WARNING: untested",
         ToolLineKind::Notice},
    };
    // One reader handles all the lines, because the state left by the crash heading decides how
    // the following lines are read.
    StandardErrorReader reader;
    for (const auto &[line, kind] : lines)
        QCOMPARE(reader.read(line), kind);
}

// Every way of cutting the bytes into reads gives the same lines.
void ToolOutputLineTest::splitterJoinsReads() {
    // Mixes multi-byte characters, a CRLF ending, an empty line and a tail with no newline.
    const QByteArray bytes =
        QStringLiteral("Exported new file /d/caf\u00E9 \u2014 \U0001F4F7.jpg\r\n\nsecond\n"
                       "tail without newline")
            .toUtf8();
    // The CR is removed, the empty line is dropped, and the tail only comes out of finish.
    const QStringList expected{QStringLiteral("Exported new file /d/caf\u00E9 \u2014 \U0001F4F7.jpg"),
                               QStringLiteral("second"), QStringLiteral("tail without newline")};
    // Every cut from 0 to the full size, including cuts inside a multi-byte character and between
    // CR and LF, must give the same three lines.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        OutputLineSplitter splitter;
        QStringList lines = splitter.take(bytes.first(cut));
        lines += splitter.take(bytes.sliced(cut));
        lines += splitter.finish();
        QCOMPARE(lines, expected);
    }
}

void ToolOutputLineTest::splitterDropsUndecodableLines() {
    OutputLineSplitter splitter;
    // Only the line with undecodable bytes is lost; the lines on either side still come through.
    QCOMPARE(splitter.take(QByteArray("good\nbad \xff\xfe line\nalso good\n")),
             (QStringList{QStringLiteral("good"), QStringLiteral("also good")}));
    // Every line ended in a newline, so nothing is held back for finish.
    QCOMPARE(splitter.finish(), QStringList());
}

void ToolOutputLineTest::summaryInAPersonsWords_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("words");
    // exported becomes files copied and skipped becomes already there; the first row leaves out
    // updated, which is 0, and neither row mentions the EXIF count.
    QTest::newRow("the real tool's line")
        << "Processed: 57 photos, exported: 56, updated: 0, skipped: 0, updated EXIF data: 0, missing: 6, "
           "error: 0"
        << "Export tool: 56 files copied, 0 already there, 6 missing, 0 errors";
    QTest::newRow("files written again are named")
        << "Processed: 3 photos, exported: 0, updated: 2, skipped: 1, updated EXIF data: 0, missing: 0, "
           "error: 0"
        << "Export tool: 0 files copied, 2 copied again, 1 already there, 0 missing, 0 errors";
    // A line outside the count format comes back unchanged.
    QTest::newRow("another line comes back as it is") << "Elapsed time: 0:00:01"
                                                      << "Elapsed time: 0:00:01";
}

void ToolOutputLineTest::summaryInAPersonsWords() {
    QFETCH(QString, line);
    QFETCH(QString, words);
    QCOMPARE(summaryInWords(line), words);
}

ORVANE_TEST_MAIN(ToolOutputLineTest)
#include "ToolOutputLineTest.moc"
