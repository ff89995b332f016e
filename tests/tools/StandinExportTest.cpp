/*
 * Runs the export tool through StandinWorkspace and holds it to what osxphotos export shows:
 * folder layout, printed lines, the JSON report, the export database, option and UUID-list
 * parsing, and what survives termination or an interrupt. Most cases write a sample library with
 * useSample, edit its Photos database through SQL when they need particular names, dates or time
 * zones, run the tool once or twice, and compare files, output lines and report rows. The helpers
 * read the library snapshot, pick assets by original filename and reduce report rows to their true
 * flags.
 */
#include "Files.h"
#include "LibraryFixtures.h"
#include "StandinWorkspace.h"
#include "TestEnvironment.h"
#include "platform/AppPaths.h"
#include "platform/DeletionJournal.h"
#include "platform/PhotosDatabase.h"
#include "platform/SqliteDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

// These cases are about originals; how edits are exported is held to osxphotos itself by
// the comparison test.
constexpr bool originalsOnly = true;

namespace {

// The 26 report members in the order every row must list them; trueMembers reports flags in this
// order, and the layout test expects this sequence repeated once per row.
const QStringList reportMembers{
    QStringLiteral("datetime"),
    QStringLiteral("filename"),
    QStringLiteral("exported"),
    QStringLiteral("new"),
    QStringLiteral("updated"),
    QStringLiteral("skipped"),
    QStringLiteral("exif_updated"),
    QStringLiteral("touched"),
    QStringLiteral("converted_to_jpeg"),
    QStringLiteral("sidecar_xmp"),
    QStringLiteral("sidecar_json"),
    QStringLiteral("sidecar_exiftool"),
    QStringLiteral("missing"),
    QStringLiteral("error"),
    QStringLiteral("exiftool_warning"),
    QStringLiteral("exiftool_error"),
    QStringLiteral("extended_attributes_written"),
    QStringLiteral("extended_attributes_skipped"),
    QStringLiteral("cleanup_deleted_file"),
    QStringLiteral("cleanup_deleted_directory"),
    QStringLiteral("exported_album"),
    QStringLiteral("sidecar_user"),
    QStringLiteral("sidecar_user_error"),
    QStringLiteral("user_written"),
    QStringLiteral("user_skipped"),
    QStringLiteral("user_error"),
};

// Every file below `folder`, hidden ones included, relative and sorted.
QStringList filesUnder(const QString &folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    // The +1 drops the separator, so entries read "2020/April/IMG_1994.JPG".
    while (it.hasNext())
        files.append(it.next().mid(folder.size() + 1));
    files.sort();
    return files;
}

SnapshotPointer readLibrary(const QString &bundle) {
    Result<SnapshotPointer> snapshot = PhotosDatabase::load(bundle);
    // A failed load warns and gives an empty SnapshotPointer.
    if (!snapshot)
        qWarning() << snapshot.error().message;
    return snapshot ? snapshot.value() : SnapshotPointer{};
}

const AssetRecord &asset(const SnapshotPointer &library, const QString &originalName) {
    for (const AssetRecord &record : library->assets)
        if (record.originalFilename == originalName)
            return record;
    // qFatal aborts the whole test process, not just the current function, when no asset has that
    // original name.
    qFatal("no asset %s in the sample library", qPrintable(originalName));
}

QString mainOriginal(const SnapshotPointer &library, const AssetRecord &record) {
    return library->originalFile(record, *record.mainResource()).path;
}

QStringList allUuids(const SnapshotPointer &library) {
    QStringList uuids;
    for (const AssetRecord &record : library->assets)
        uuids.append(record.uuid());
    return uuids;
}

// Core Data seconds of a UTC time, for editing a sample library's dates.
qint64 coreDataSeconds(const QString &isoUtc) {
    // Subtracts the Unix seconds of the Core Data reference point, giving the seconds the sample's
    // ZDATECREATED column takes.
    return QDateTime::fromString(isoUtc, Qt::ISODate).toSecsSinceEpoch() - 978307200;
}

QJsonObject rowFor(const QJsonArray &rows, const QString &filename) {
    for (const QJsonValue &row : rows)
        if (row.toObject().value(QStringLiteral("filename")).toString() == filename)
            return row.toObject();
    return {};
}

// The members of a row that are true, in report order.
QStringList trueMembers(const QJsonObject &row) {
    QStringList members;
    for (const QString &name : reportMembers)
        if (row.value(name).toBool())
            members.append(name);
    return members;
}

int countLines(const StandinResult &result, const QString &prefix) {
    return int(std::count_if(result.out.cbegin(), result.out.cend(),
                             [&](const QString &line) { return line.startsWith(prefix); }));
}

QString summary(const StandinResult &result) {
    for (const QString &line : result.out)
        if (line.startsWith(QLatin1String("Processed: ")))
            return line;
    return {};
}

QString summaryOf(int photos, int exported, int updated, int skipped, int missing, int errors) {
    // summaryOf(1, 1, 0, 0, 0, 0) gives "Processed: 1 photo, exported: 1, updated: 0, skipped: 0,
    // updated EXIF data: 0, missing: 0, error: 0"; any other photo count adds the "s", and the
    // EXIF count is always 0.
    return QStringLiteral(
               "Processed: %1 photo%2, exported: %3, updated: %4, skipped: %5, updated EXIF data: 0, "
               "missing: %6, error: %7")
        .arg(photos)
        .arg(photos == 1 ? QString() : QStringLiteral("s"))
        .arg(exported)
        .arg(updated)
        .arg(skipped)
        .arg(missing)
        .arg(errors);
}

// A sample library in the workspace, `count` assets of `size` bytes each.
SnapshotPointer useSample(StandinWorkspace &workspace, int count, qint64 size = 4096) {
    SampleLibraryOptions options;
    options.assetCount = count;
    options.originalSize = size;
    // The bundle goes into workspace.library, which the cases' SQL edits and the deletion journal
    // use.
    workspace.library = LibraryFixtures::writeSample(workspace.root(), options);
    return readLibrary(workspace.library);
}

} // namespace

// Qt Test runs each private slot as a test function; each _data slot feeds rows to the slot of the
// same name.
class StandinExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sharedLibraryLayoutLinesAndReport();
    void exportDatabaseRecordsEveryFile();
    void secondRunSkipsEverything();
    void rewritesWhatChanged_data();
    void rewritesWhatChanged();
    void nameCollisionsGetSuffixes();
    void photoDateInItsOwnTimeZone();
    void printedNamesLoseMarkupOnly();
    void selectsWhatOsxphotosSees();
    void uuidFileLines_data();
    void uuidFileLines();
    void uuidOptionMatchesExactly();
    void refusals_data();
    void refusals();
    void libraryInPicturesByDefault();
    void copyErrorIsAnErrorRowNotAFailure();
    void terminationKeepsFinishedWork();
    void interruptionClosesTheReport();
    void neverWaitsForInput();
};

void StandinExportTest::sharedLibraryLayoutLinesAndReport() {
    SKIP_WITHOUT_SHARED_LIBRARY(source, "Test-14.0.0.photoslibrary");
    StandinWorkspace workspace(originalsOnly);
    workspace.library = LibraryFixtures::copyLibrary(source, workspace.root());
    // Printed lines and report paths use the resolved destination, so comparisons use the
    // canonical path.
    const QString dest = QFileInfo(workspace.dest()).canonicalFilePath();

    // A list without a single UUID exports the whole library, as osxphotos does.
    const StandinResult result = workspace.run(workspace.arguments(workspace.uuidFileSelection({})));
    QCOMPARE(result.exitCode, 0);

    // Hidden and referenced assets are exported (the referenced one is missing);
    // the two trashed ones are not. RAW halves and three originals are absent on disk.
    const QStringList expected{
        QStringLiteral("2017/June/IMG_4547.jpg"),       QStringLiteral("2018/October/St James Park.jpg"),
        QStringLiteral("2018/September/Pumkins1.jpg"),  QStringLiteral("2018/September/Pumkins2.jpg"),
        QStringLiteral("2018/September/Pumpkins3.jpg"), QStringLiteral("2019/April/wedding.jpg"),
        QStringLiteral("2019/July/Tulips.jpg"),         QStringLiteral("2020/April/IMG_1994.JPG"),
        QStringLiteral("2020/April/IMG_1997.JPG"),      QStringLiteral("2020/September/IMG_3092.heic"),
    };
    // filesUnder sorts, so this list is sorted too; folders are year and month names.
    QCOMPARE(filesUnder(workspace.dest()), expected);
    // The folder of the missing IMG_1693.tif exists even though no file lands there.
    QVERIFY(QFileInfo(workspace.dest() + QStringLiteral("/1970/January")).isDir());

    QVERIFY(result.out.contains(QStringLiteral("Exporting 14 photos to %1...").arg(dest)));
    const QRegularExpression exporting(QStringLiteral(
        R"(^Exporting IMG_3092\.heic \(7783E8E6-9CAC-40F3-BE22-81FB7051C266\.heic\) \(\d+/14\)$)"));
    QVERIFY(!result.out.filter(exporting).isEmpty());
    const QString heic = dest + QStringLiteral("/2020/September/IMG_3092.heic");
    QVERIFY(result.out.contains(QStringLiteral("Exported IMG_3092.heic to ") + heic));
    QVERIFY(result.out.contains(QStringLiteral("Exported new file ") + heic));
    QVERIFY(result.out.contains(QStringLiteral(
        "Skipping missing original photo IMG_1693.tif (8846E3E6-8AC8-4857-8448-E3D025784410)")));
    QVERIFY(result.out.contains(QStringLiteral(
        "Skipping missing raw photo for IMG_1997.JPG (4D521201-92AC-43E5-8F7C-59BC41C37A96)")));
    // 14 photos: 10 files written, 7 originals or RAW halves missing; 10 + 7 gives the 17 report
    // rows checked below.
    QCOMPARE(summary(result), summaryOf(14, 10, 0, 0, 7, 0));
    QVERIFY(
        !result.out.filter(QRegularExpression(QStringLiteral(R"(^Elapsed time: \d+:\d\d:\d\d$)"))).isEmpty());
    // The report line is second to last and the lock-file cleanup line last.
    QCOMPARE(result.out.at(result.out.size() - 2),
             QStringLiteral("Wrote export report to ") + workspace.report());
    QCOMPARE(result.out.constLast(), QStringLiteral("Cleaning up lock files"));
    // The export database sits outside DEST in this workspace, so the tool must print this warning
    // on stderr.
    QVERIFY(result.err.contains(
        QStringLiteral(
            "Warning: export database '%1' is in a different directory than export destination '%2'")
            .arg(QFileInfo(workspace.exportDb()).canonicalFilePath(), dest)));

    // One row per file, missing ones included; every row has the 26 members in order.
    const QByteArray text = workspace.reportText();
    // The text's exact shape is held, not just valid JSON: four-space indent, no space after "["
    // and no newline after "]".
    QVERIFY(text.startsWith("[{\n    \"datetime\": \""));
    QVERIFY(text.endsWith("\n}]"));
    const QJsonArray rows = workspace.reportRows();
    QCOMPARE(rows.size(), 17);
    QStringList keys;
    // Collects each key at the four-space indent in text order, so the check fails if any row
    // skips, adds or reorders a member.
    for (const QRegularExpressionMatch &match :
         QRegularExpression(QStringLiteral(R"re(\n    "(\w+)": )re")).globalMatch(QString::fromUtf8(text)))
        keys.append(match.captured(1));
    QStringList expectedKeys;
    for (int i = 0; i < rows.size(); ++i)
        expectedKeys += reportMembers;
    QCOMPARE(keys, expectedKeys);

    const QJsonObject written = rowFor(rows, heic);
    QCOMPARE(trueMembers(written), (QStringList{QStringLiteral("exported"), QStringLiteral("new")}));
    // toString with a default tells an empty string apart from a missing or non-string value: only
    // an empty string gives QString().
    QCOMPARE(written.value(QStringLiteral("error")).toString(QStringLiteral("not a string")), QString());
    // Six-digit fractional seconds are optional.
    QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?$)"))
                .match(written.value(QStringLiteral("datetime")).toString())
                .hasMatch());
    // A date past what osxphotos can hold files under 1970.
    const QJsonObject missing = rowFor(rows, dest + QStringLiteral("/1970/January/IMG_1693.tif"));
    QCOMPARE(trueMembers(missing), QStringList{QStringLiteral("missing")});
    // osxphotos knows a Photos 9 RAW's type only from its file, so a missing one is guessed ".raw".
    const QJsonObject missingRaw = rowFor(rows, dest + QStringLiteral("/2020/April/IMG_1997.raw"));
    QCOMPARE(trueMembers(missingRaw), QStringList{QStringLiteral("missing")});
}

void StandinExportTest::exportDatabaseRecordsEveryFile() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 14, 5000);
    const StandinResult result =
        workspace.run(workspace.arguments(workspace.uuidFileSelection(allUuids(library))));
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains(QStringLiteral("Created export database ") + workspace.exportDb()));

    const QList<ExportDataRow> rows = workspace.exportRows();
    // One export_data row per file on disk; missing originals get none.
    QCOMPARE(rows.size(), filesUnder(workspace.dest()).size());
    for (const ExportDataRow &row : rows) {
        const QFileInfo file(workspace.dest() + QLatin1Char('/') + row.filepath);
        QVERIFY2(file.isFile(), qPrintable(row.filepath));
        // The normalized path is the lower-case form of filepath.
        QCOMPARE(row.filepathNormalized, row.filepath.toLower());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(row.uuid)
                    .hasMatch());
        // Every sample original is 5000 bytes, as useSample asked.
        QCOMPARE(row.srcSize, qint64(5000));
        QCOMPARE(row.destSize, file.size());
        QCOMPARE(row.destMode, qint64(32768));
        // Whole seconds, compared with the file's modification time.
        QCOMPARE(row.destMtime, file.lastModified().toSecsSinceEpoch());
    }

    // Missing files have history but no export_data row.
    const QStringList history = workspace.history();
    // History lines end in their action; the " new" ones number exactly the rows.
    QCOMPARE(history.filter(QRegularExpression(QStringLiteral(" new$"))).size(), rows.size());
    // IMG_0010's original is missing, so it shows in history though it has no row.
    QVERIFY(!history.filter(QRegularExpression(QStringLiteral("img_0010\\.jpg missing$"))).isEmpty());

    Result<SqliteDatabase> db = SqliteDatabase::open(SqliteDatabase::fileUri(workspace.exportDb()), true);
    QVERIFY(db.ok());
    Result<SqliteStatement> version = db.value().prepare(u"SELECT osxphotos, exportdb FROM version");
    QVERIFY(version.ok() && version.value().step());
    // Column 1 is the exportdb version; the second run of secondRunSkipsEverything expects the
    // same "9.1" in its "Using" line.
    QCOMPARE(version.value().text(1), QStringLiteral("9.1"));
    Result<SqliteStatement> mode = db.value().prepare(u"PRAGMA journal_mode");
    QVERIFY(mode.ok() && mode.value().step());
    // WAL mode is required; terminationKeepsFinishedWork checks for the "-wal" file after a kill.
    QCOMPARE(mode.value().text(0), QStringLiteral("wal"));
}

void StandinExportTest::secondRunSkipsEverything() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 14);
    const QStringList arguments = workspace.arguments(workspace.uuidFileSelection(allUuids(library)));
    const StandinResult first = workspace.run(arguments);
    QCOMPARE(first.exitCode, 0);
    // The number of new files from the first run is what the second run must skip.
    const int written = countLines(first, QStringLiteral("Exported new file "));
    QVERIFY(written > 0);
    QDateTime before;
    for (const QString &file : filesUnder(workspace.dest()))
        before = std::max(before, QFileInfo(workspace.dest() + QLatin1Char('/') + file).lastModified());

    const StandinResult second = workspace.run(arguments);
    QCOMPARE(second.exitCode, 0);
    QVERIFY(second.out.contains(QStringLiteral("Using osxphotos export database: version 9.1 located at ") +
                                workspace.exportDb()));
    // "Exported " also prefixes "Exported new file" and "Exported updated file", so zero means
    // nothing was written.
    QCOMPARE(countLines(second, QStringLiteral("Exported ")), 0);
    QCOMPARE(countLines(second, QStringLiteral("Skipped up to date file ")), written);
    // The 14-asset sample offers 11 photos once the trashed one and two unpicked burst frames drop
    // out; the 4 missing originals stay missing.
    QCOMPARE(summary(second), summaryOf(11, 0, 0, written, 4, 0));
    for (const QString &file : filesUnder(workspace.dest()))
        QVERIFY(QFileInfo(workspace.dest() + QLatin1Char('/') + file).lastModified() <= before);
    for (const QJsonValue &row : workspace.reportRows()) {
        const QStringList flags = trueMembers(row.toObject());
        // A second run reports each row either as skipped or as still missing, never as exported.
        QVERIFY2(flags == QStringList{QStringLiteral("skipped")} ||
                     flags == QStringList{QStringLiteral("missing")},
                 qPrintable(flags.join(QLatin1Char(','))));
    }
}

void StandinExportTest::rewritesWhatChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("writtenAsNew");
    // Only a deleted file is written as new; a short file or a row without destination facts is
    // written as updated.
    QTest::newRow("exported file deleted") << QStringLiteral("delete") << true;
    QTest::newRow("exported file cut short") << QStringLiteral("truncate") << false;
    QTest::newRow("copy never recorded as finished") << QStringLiteral("unfinished") << false;
}

void StandinExportTest::rewritesWhatChanged() {
    QFETCH(QString, change);
    QFETCH(bool, writtenAsNew);
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 14);
    const AssetRecord &photo = asset(library, QStringLiteral("IMG_0014.JPG"));
    const QStringList arguments = workspace.arguments({QStringLiteral("--uuid"), photo.uuid()});
    QCOMPARE(workspace.run(arguments).exitCode, 0);
    const QStringList files = filesUnder(workspace.dest());
    QCOMPARE(files.size(), 1);
    // Canonical, as the output and report name it.
    const QString exported =
        QFileInfo(workspace.dest() + QLatin1Char('/') + files.constFirst()).canonicalFilePath();

    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(exported));
    } else if (change == QLatin1String("truncate")) {
        QVERIFY(QFile::resize(exported, 100));
    } else {
        Result<SqliteDatabase> db = SqliteDatabase::open(SqliteDatabase::fileUri(workspace.exportDb()), true);
        QVERIFY(db.ok());
        // Clearing dest_mode, dest_size and dest_mtime makes the row look like a copy whose end
        // was never recorded.
        QVERIFY(db.value()
                    .exec(u"UPDATE export_data SET dest_mode = NULL, dest_size = NULL, dest_mtime = NULL")
                    .ok());
    }

    const StandinResult second = workspace.run(arguments);
    QCOMPARE(second.exitCode, 0);
    // The second run must rewrite the file, and says whether it was new or updated.
    QVERIFY(second.out.contains(
        (writtenAsNew ? QStringLiteral("Exported new file ") : QStringLiteral("Exported updated file ")) +
        exported));
    QCOMPARE(summary(second), writtenAsNew ? summaryOf(1, 1, 0, 0, 0, 0) : summaryOf(1, 0, 1, 0, 0, 0));
    QCOMPARE(trueMembers(rowFor(workspace.reportRows(), exported)),
             (QStringList{QStringLiteral("exported"),
                          writtenAsNew ? QStringLiteral("new") : QStringLiteral("updated")}));
    // The rewrite reuses the same path: no suffixed copy appears.
    QCOMPARE(filesUnder(workspace.dest()), files);
    // The rewritten bytes equal the library's original.
    QCOMPARE(readFile(exported), readFile(mainOriginal(library, photo)));
    // The recorded size follows the rewritten file.
    QCOMPARE(workspace.exportRows().constFirst().destSize, QFileInfo(exported).size());
}

void StandinExportTest::nameCollisionsGetSuffixes() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 17);
    // Two photos with one name and one month, and files of others already in the folder.
    const qint64 date = coreDataSeconds(QStringLiteral("2010-05-10T12:00:00Z"));
    // Assets 15 and 17 get one original name, one date and a zero time-zone offset, so both go to
    // 2010/May.
    QVERIFY(
        LibraryFixtures::execute(workspace.library,
                                 QStringLiteral("UPDATE ZADDITIONALASSETATTRIBUTES SET ZORIGINALFILENAME = "
                                                "'Same.JPG', ZTIMEZONEOFFSET = 0 WHERE ZASSET IN (15, 17); "
                                                "UPDATE ZASSET SET ZDATECREATED = %1 WHERE Z_PK IN (15, 17)")
                                     .arg(date))
            .ok());
    const QString folder = workspace.dest() + QStringLiteral("/2010/May/");
    // Files of others already there: "Same.jpg" differs from "Same.JPG" only in case, "same
    // (1).PNG" in case and extension.
    writeFile(folder + QStringLiteral("Same.jpg"), "not ours");
    writeFile(folder + QStringLiteral("same (1).PNG"), "not ours either");
    const QString first = library->assetByPk(15)->uuid();
    const QString second = library->assetByPk(17)->uuid();
    const QStringList arguments =
        workspace.arguments({QStringLiteral("--uuid"), first, QStringLiteral("--uuid"), second});

    QCOMPARE(workspace.run(arguments).exitCode, 0);
    // "Same.JPG" is free (names differ in case on this file system); "(1)" is
    // taken by a stem in another case and with another extension.
    QCOMPARE(filesUnder(workspace.dest() + QStringLiteral("/2010/May")),
             (QStringList{QStringLiteral("Same (2).JPG"), QStringLiteral("Same.JPG"),
                          QStringLiteral("Same.jpg"), QStringLiteral("same (1).PNG")}));
    // The foreign file keeps its bytes.
    QCOMPARE(readFile(folder + QStringLiteral("Same.jpg")), QByteArray("not ours"));
    QMap<QString, QString> owners;
    for (const ExportDataRow &row : workspace.exportRows())
        owners.insert(row.filepath, row.uuid);
    // The smaller UUID gets the plain name and the larger one "(2)", whatever the order of the
    // --uuid options.
    QCOMPARE(owners.value(QStringLiteral("2010/May/Same.JPG")), std::min(first, second));
    QCOMPARE(owners.value(QStringLiteral("2010/May/Same (2).JPG")), std::max(first, second));

    // The next run finds both where it put them.
    const StandinResult again = workspace.run(arguments);
    // Both found where they were put and skipped: 2 photos, 2 skipped, no new files.
    QCOMPARE(summary(again), summaryOf(2, 0, 0, 2, 0, 0));
    QCOMPARE(filesUnder(workspace.dest() + QStringLiteral("/2010/May")).size(), 4);
}

void StandinExportTest::photoDateInItsOwnTimeZone() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 17);
    // 02:00 UTC on 1 October: still September five hours west of Greenwich.
    const qint64 date = coreDataSeconds(QStringLiteral("2020-10-01T02:00:00Z"));
    // Both assets share one instant; 15 gets -18000 seconds, 17 none.
    QVERIFY(LibraryFixtures::execute(
                workspace.library,
                QStringLiteral(
                    "UPDATE ZASSET SET ZDATECREATED = %1 WHERE Z_PK IN (15, 17); "
                    "UPDATE ZADDITIONALASSETATTRIBUTES SET ZTIMEZONEOFFSET = -18000 WHERE ZASSET = 15; "
                    "UPDATE ZADDITIONALASSETATTRIBUTES SET ZTIMEZONEOFFSET = NULL WHERE ZASSET = 17")
                    .arg(date))
                .ok());
    const StandinResult result =
        workspace.run(workspace.arguments({QStringLiteral("--uuid"), library->assetByPk(15)->uuid(),
                                           QStringLiteral("--uuid"), library->assetByPk(17)->uuid()}));
    QCOMPARE(result.exitCode, 0);
    // Asset 15 is filed by its local date, September; asset 17, without an offset, by its UTC
    // date, October.
    QCOMPARE(filesUnder(workspace.dest()), (QStringList{QStringLiteral("2020/October/IMG_0017.JPG"),
                                                        QStringLiteral("2020/September/IMG_0015.JPG")}));
}

void StandinExportTest::printedNamesLoseMarkupOnly() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 15);
    // The name holds "%3", a would-be format marker, and "[edit]", which rich reads as markup.
    QVERIFY(LibraryFixtures::execute(
                workspace.library, QStringLiteral("UPDATE ZADDITIONALASSETATTRIBUTES SET ZORIGINALFILENAME = "
                                                  "'Sale 50%3 [edit].JPG' WHERE ZASSET = 15"))
                .ok());
    const AssetRecord *photo = library->assetByPk(15);
    const StandinResult result =
        workspace.run(workspace.arguments({QStringLiteral("--uuid"), photo->uuid()}));
    QCOMPARE(result.exitCode, 0);
    // The file and the report keep the true name; printed lines lose "[edit]" as rich renders them.
    const QStringList files = filesUnder(workspace.dest());
    QCOMPARE(files.size(), 1);
    // The file on disk keeps "[edit]".
    QVERIFY(files.constFirst().endsWith(QStringLiteral("/Sale 50%3 [edit].JPG")));
    const QString path =
        QFileInfo(workspace.dest()).canonicalFilePath() + QLatin1Char('/') + files.constFirst();
    QCOMPARE(workspace.reportRows().at(0).toObject().value(QStringLiteral("filename")).toString(), path);
    // arg fills the lowest-numbered marker, "%1", so the name's literal "%3" survives into the
    // expected line; the space before "[edit]" stays as well.
    QVERIFY(result.out.contains(QStringLiteral("Exporting Sale 50%3 .JPG (%1) (1/1)").arg(photo->fileName)));
    // Only "[edit]" is dropped from the printed path; the report kept the whole path above.
    QVERIFY(result.out.contains(QStringLiteral("Exported new file ") +
                                QString(path).replace(QStringLiteral("[edit]"), QString())));
}

void StandinExportTest::selectsWhatOsxphotosSees() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 14);
    // This app's deletions hide an asset the way the trash does.
    const AssetRecord &deleted = asset(library, QStringLiteral("IMG_0014.JPG"));
    // The journal lives in the app data folder, which isolateUserFolders moved into the process's
    // temporary home.
    QVERIFY(DeletionJournal(AppPaths::dataDirectory(), workspace.library).add({deleted.uuid()}).ok());

    // Every asset asked for, the trashed, deleted and unpicked burst frames too.
    const StandinResult result =
        workspace.run(workspace.arguments(workspace.uuidFileSelection(allUuids(library))));
    QCOMPARE(result.exitCode, 0);
    // 14 assets less the trashed one, two unpicked burst frames and the journaled IMG_0014 leave
    // 10.
    QVERIFY(result.out.contains(
        QStringLiteral("Exporting 10 photos to %1...").arg(QFileInfo(workspace.dest()).canonicalFilePath())));
    for (const QString &absent : {QStringLiteral("IMG_0005.JPG"), QStringLiteral("IMG_0006.JPG"),
                                  QStringLiteral("IMG_0009.JPG"), QStringLiteral("IMG_0014.JPG")})
        QVERIFY2(result.out.filter(QStringLiteral("Exporting ") + absent).isEmpty(), qPrintable(absent));

    QStringList names;
    for (const QString &file : filesUnder(workspace.dest()))
        names.append(QFileInfo(file).fileName());
    names.sort();
    // Burst key, hidden photo, Live Photo without its movie, RAW pair with its RAW,
    // the photo without a date; the iCloud-only originals are missing.
    QCOMPARE(names, (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.MOV"),
                                 QStringLiteral("IMG_0003.JPG"), QStringLiteral("IMG_0004.JPG"),
                                 QStringLiteral("IMG_0007.JPG"), QStringLiteral("IMG_0007.cr2"),
                                 QStringLiteral("IMG_0008.JPG"), QStringLiteral("IMG_0013.JPG")}));
    const AssetRecord &pair = asset(library, QStringLiteral("IMG_0007.JPG"));
    // The RAW half is the AlternatePhoto resource; the exported .cr2 must match it byte for byte.
    QString rawSource;
    for (const OriginalFile &file : library->originalFiles(pair))
        if (file.type == ResourceType::AlternatePhoto)
            rawSource = file.path;
    const QStringList raw = filesUnder(workspace.dest()).filter(QStringLiteral("IMG_0007.cr2"));
    QCOMPARE(readFile(workspace.dest() + QLatin1Char('/') + raw.value(0)), readFile(rawSource));
    QVERIFY(result.out.contains(QStringLiteral("Skipping missing original photo IMG_0010.JPG (%1)")
                                    .arg(asset(library, QStringLiteral("IMG_0010.JPG")).uuid())));
    QVERIFY(result.out.contains(QStringLiteral("Skipping missing raw photo for IMG_0012.JPG (%1)")
                                    .arg(asset(library, QStringLiteral("IMG_0012.JPG")).uuid())));
    // 10 photos processed, 8 files written, 4 missing.
    QCOMPARE(summary(result), summaryOf(10, 8, 0, 0, 4, 0));
}

void StandinExportTest::uuidFileLines_data() {
    QTest::addColumn<QStringList>("lines"); // "%1" stands for the photo's UUID, "%2" for it in lower case
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("photos"); // -1: the whole library
    QTest::newRow("lower-case line") << QStringList{QStringLiteral("%2")} << 0 << 1;
    QTest::newRow("comments, blank lines, spaces")
        << QStringList{QStringLiteral("# from Orvane"), QString(), QStringLiteral("   %1  \r"),
                       QStringLiteral("#")}
        << 0 << 1;
    // A list with no UUID line selects the whole library, as an empty selection does in the layout
    // test.
    QTest::newRow("only comments") << QStringList{QStringLiteral("# nothing here")} << 0 << -1;
    QTest::newRow("empty file") << QStringList{} << 0 << -1;
    // A valid line does not save the list: one invalid line fails the run with exit code 1.
    QTest::newRow("invalid line") << QStringList{QStringLiteral("%1"), QStringLiteral("not-a-uuid")} << 1
                                  << 0;
    // The PhotoKit identifier form, the uuid plus "/L0/001" that FakePhotoLibrary builds, is not a
    // UUID line.
    QTest::newRow("PhotoKit identifier") << QStringList{QStringLiteral("%1/L0/001")} << 1 << 0;
}

void StandinExportTest::uuidFileLines() {
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);
    QFETCH(int, photos);
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 14);
    const QString uuid = asset(library, QStringLiteral("IMG_0001.JPG")).uuid();
    for (QString &line : lines)
        line = line.arg(uuid, uuid.toLower());

    const StandinResult result = workspace.run(workspace.arguments(workspace.uuidFileSelection(lines)));
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        const int expected = photos < 0 ? 11 : photos; // all but the trashed photo and two burst frames
        QVERIFY2(result.out.contains(QStringLiteral("Exporting %1 photo%2 to %3...")
                                         .arg(expected)
                                         .arg(expected == 1 ? QString() : QStringLiteral("s"))
                                         .arg(QFileInfo(workspace.dest()).canonicalFilePath())),
                 qPrintable(result.outText()));
        return;
    }
    // A bad line ends the run after the export database was created.
    QVERIFY(
        result.errText().contains(QStringLiteral("Something went wrong and osxphotos encountered an error:\n"
                                                 "Invalid UUID: ")));
    // The export database exists though nothing was exported; the report is empty and DEST holds
    // no files.
    QVERIFY(QFileInfo::exists(workspace.exportDb()));
    QCOMPARE(workspace.reportRows().size(), 0);
    QCOMPARE(filesUnder(workspace.dest()), QStringList());
}

void StandinExportTest::uuidOptionMatchesExactly() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 14);
    const QString uuid = asset(library, QStringLiteral("IMG_0001.JPG")).uuid();

    // Unlike a UUID-list line, --uuid compares with case: the lower-case form finds nothing and
    // still exits 0.
    const StandinResult lower =
        workspace.run(workspace.arguments({QStringLiteral("--uuid"), uuid.toLower()}));
    QCOMPARE(lower.exitCode, 0);
    QVERIFY(lower.out.contains(QStringLiteral("Did not find any photos to export")));
    // With nothing to export the run ends before the lock-file cleanup line and writes "[]" as the
    // report.
    QVERIFY(!lower.out.contains(QStringLiteral("Cleaning up lock files")));
    QCOMPARE(workspace.reportText(), QByteArray("[]"));

    const StandinResult exact = workspace.run(workspace.arguments({QStringLiteral("--uuid"), uuid}));
    // The same run with the exact UUID exports the photo.
    QCOMPARE(summary(exact), summaryOf(1, 1, 0, 0, 0, 0));
}

void StandinExportTest::refusals_data() {
    QTest::addColumn<QString>("how");       // "append" the words, use them as "dest", or "drop" one
    QTest::addColumn<QStringList>("words"); // "%root" stands for the workspace folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString append = QStringLiteral("append");
    QTest::newRow("unknown option") << append << QStringList{QStringLiteral("--selected")} << 2
                                    << QStringLiteral("Error: No such option: --selected");
    QTest::newRow("option without its value")
        << append << QStringList{QStringLiteral("--report")} << 2
        << QStringLiteral("Error: Option '--report' requires an argument.");
    QTest::newRow("extra argument") << append << QStringList{QStringLiteral("surplus")} << 2
                                    << QStringLiteral("Error: Got unexpected extra argument (surplus)");
    // "drop" removes every occurrence of the word from the runner's arguments.
    QTest::newRow("runner flag missing") << QStringLiteral("drop") << QStringList{QStringLiteral("--update")}
                                         << 2 << QStringLiteral("Error: Missing option '--update'.");
    QTest::newRow("other template") << append
                                    << QStringList{QStringLiteral("--directory"),
                                                   QStringLiteral("{created.year}/{created.month}")}
                                    << 2 << QStringLiteral("unknown field 'created.month'");
    QTest::newRow("destination absent")
        << QStringLiteral("dest") << QStringList{QStringLiteral("%root/none")} << 2
        << QStringLiteral("Error: Invalid value for 'DEST': Path '%root/none' does "
                          "not exist.");
    QTest::newRow("library absent")
        << append << QStringList{QStringLiteral("--library"), QStringLiteral("%root/none.photoslibrary")} << 2
        << QStringLiteral(
               "Error: Invalid value for '--library' / '--db': Path '%root/none.photoslibrary' does not "
               "exist.");
    QTest::newRow("UUID list absent")
        << append << QStringList{QStringLiteral("--uuid-from-file"), QStringLiteral("%root/none")} << 2
        << QStringLiteral("Error: Invalid value for '--uuid-from-file': Path "
                          "'%root/none' does not exist.");
    // refusals() writes notes.txt as plain text, so it is no database.
    QTest::newRow("export database of another kind")
        << append << QStringList{QStringLiteral("--exportdb"), QStringLiteral("%root/notes.txt")} << 2
        << QStringLiteral("Error: Invalid value for '--exportdb': ");
    // A folder that is absent passes the option check; the failure comes later, with exit code 1
    // instead of 2.
    QTest::newRow("export database folder absent")
        << append << QStringList{QStringLiteral("--exportdb"), QStringLiteral("%root/none/exportdb-1.db")}
        << 1 << QStringLiteral("Something went wrong and osxphotos encountered an error:");
    // Also exit code 1: DEST exists but is a file.
    QTest::newRow("destination is a file")
        << QStringLiteral("dest") << QStringList{QStringLiteral("%root/notes.txt")} << 1
        << QStringLiteral("Error: DEST %root/notes.txt must be valid path");
}

void StandinExportTest::refusals() {
    QFETCH(QString, how);
    QFETCH(QStringList, words);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    StandinWorkspace workspace(originalsOnly);
    useSample(workspace, 3);
    // Made before any run so the "%root/notes.txt" rows point at a real file.
    writeFile(workspace.root() + QStringLiteral("/notes.txt"), "not a database\n");
    for (QString &word : words)
        word.replace(QLatin1String("%root"), workspace.root());
    message.replace(QLatin1String("%root"), workspace.root());

    QStringList arguments = workspace.arguments({});
    if (how == QLatin1String("append"))
        arguments += words;
    else if (how == QLatin1String("dest"))
        arguments[1] = words.constFirst();
    else
        arguments.removeAll(words.constFirst());
    const StandinResult result = workspace.run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.errText().contains(message), qPrintable(result.errText()));
    // Exit code 2 is a refusal before any work: usage first on stderr, nothing on stdout, and
    // neither report nor export database made.
    if (exitCode == 2) {
        QCOMPARE(result.err.value(0), QStringLiteral("Usage: osxphotos export [OPTIONS] DEST"));
        QCOMPARE(result.out, QStringList());
        QVERIFY(!QFileInfo::exists(workspace.report()));
        QVERIFY(!QFileInfo::exists(workspace.exportDb()));
    }
}

void StandinExportTest::libraryInPicturesByDefault() {
    StandinWorkspace workspace(originalsOnly);
    // HOME is the per-process temporary folder from isolateUserFolders, so this never touches the
    // user's Pictures folder.
    const QString standard = QDir::homePath() + QStringLiteral("/Pictures/Photos Library.photoslibrary");
    // These arguments name no library, so with none in the standard place the run fails with exit
    // code 1.
    const StandinResult none = workspace.run(workspace.arguments({}));
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.err.constLast(), QStringLiteral("Located the following Photos library databases: "));

    SampleLibraryOptions options;
    options.assetCount = 3;
    QVERIFY(writeSampleLibrary(standard, options).ok());
    const StandinResult found = workspace.run(workspace.arguments({}));
    // Removed before the checks, so a failing check does not leave it for later functions in the
    // same process.
    QDir(standard).removeRecursively();
    QCOMPARE(found.exitCode, 0);
    QVERIFY(found.err.contains(QStringLiteral("Using Photos library: ") + standard));
    QVERIFY(
        found.out.contains(QStringLiteral("Processing database %1/database/Photos.sqlite").arg(standard)));
}

void StandinExportTest::copyErrorIsAnErrorRowNotAFailure() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 14);
    const AssetRecord &photo = asset(library, QStringLiteral("IMG_0014.JPG"));
    const QStringList arguments = workspace.arguments({QStringLiteral("--uuid"), photo.uuid()});
    QCOMPARE(workspace.run(arguments).exitCode, 0);
    // A folder where the exported file was: the rewrite cannot replace it.
    const QString exported = workspace.dest() + QLatin1Char('/') + filesUnder(workspace.dest()).constFirst();
    QVERIFY(QFile::remove(exported));
    QVERIFY(QDir().mkpath(exported));

    const StandinResult result = workspace.run(arguments);
    QCOMPARE(result.exitCode, 0);
    const QString line =
        QStringLiteral("Error exporting photo (%1: IMG_0014.JPG) as IMG_0014.JPG: ").arg(photo.uuid());
    // The reason after the prefix varies, so only the escaped prefix is matched; exactly one such
    // line is expected.
    QCOMPARE(
        result.out.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(line))).size(),
        1);
    // The copy error counts as an error in the summary while the exit code stays 0.
    QCOMPARE(summary(result), summaryOf(1, 0, 0, 0, 0, 1));
    const QJsonArray rows = workspace.reportRows();
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows.at(0).toObject();
    // Error rows name the file directly under DEST, without its folders.
    QCOMPARE(row.value(QStringLiteral("filename")).toString(),
             QFileInfo(workspace.dest()).canonicalFilePath() + QStringLiteral("/IMG_0014.JPG"));
    QVERIFY(!row.value(QStringLiteral("error")).toString().isEmpty());
    // An error row sets no flag; its error member carries the reason.
    QCOMPARE(trueMembers(row), QStringList());
}

void StandinExportTest::terminationKeepsFinishedWork() {
    StandinWorkspace workspace(originalsOnly);
    // 300 originals of 64 KiB each keep the run going long enough for the signal to land
    // mid-export.
    const SnapshotPointer library = useSample(workspace, 300, 64 * 1024);
    const QStringList arguments = workspace.arguments(workspace.uuidFileSelection(allUuids(library)));
    // Some photos in, so that finished ones are in the report.
    int written = 0;
    const StandinResult killed = workspace.run(arguments, [&written](QProcess &process, const QString &line) {
        // The callback sees each output line as it comes; SIGTERM goes out after the fifth new
        // file.
        if (line.startsWith(QLatin1String("Exported new file ")) && ++written == 5)
            ::kill(pid_t(process.processId()), SIGTERM);
    });
    // CrashExit means the signal ended the run; a normal exit would mean it finished first.
    QVERIFY2(killed.exitStatus == QProcess::CrashExit, "the run ended before the signal reached it");
    // A killed run prints no summary.
    QVERIFY(summary(killed).isEmpty());

    // "[" and the rows of finished photos, without "]": closing it gives them all.
    QByteArray text = workspace.reportText();
    QVERIFY(text.startsWith('['));
    QVERIFY(!text.endsWith(']'));
    QFile::resize(workspace.report(), 0);
    // Appending "]" to the partial text turns the finished rows into valid JSON.
    writeFile(workspace.report(), text + ']');
    const QJsonArray rows = workspace.reportRows();
    int exportedRows = 0;
    for (const QJsonValue &row : rows) {
        if (!row.toObject().value(QStringLiteral("exported")).toBool())
            continue;
        ++exportedRows;
        // Every row the report shows as exported names a file on disk.
        QVERIFY(QFileInfo(row.toObject().value(QStringLiteral("filename")).toString()).isFile());
    }
    QVERIFY(exportedRows > 0);
    // Every copy recorded as finished is on disk whole; at most the one in flight is not.
    QVERIFY(QFileInfo::exists(workspace.exportDb() + QStringLiteral("-wal")));
    int unfinished = 0;
    for (const ExportDataRow &row : workspace.exportRows()) {
        // A negative destSize marks a copy not recorded as finished; only the one in flight at the
        // kill may have it.
        if (row.destSize < 0) {
            ++unfinished;
            continue;
        }
        QCOMPARE(QFileInfo(workspace.dest() + QLatin1Char('/') + row.filepath).size(), row.destSize);
    }
    QVERIFY(unfinished <= 1);
    // No path in DEST may hold a component whose name starts with a dot.
    QVERIFY(filesUnder(workspace.dest()).filter(QStringLiteral("/.")).isEmpty());

    // The next run finishes the job without a second copy of anything.
    const StandinResult resumed = workspace.run(arguments);
    QCOMPARE(resumed.exitCode, 0);
    // No " (1)" file: the second run found the first run's files instead of copying them again.
    QVERIFY(filesUnder(workspace.dest()).filter(QStringLiteral(" (1)")).isEmpty());
    QCOMPARE(countLines(resumed, QStringLiteral("Exported updated file ")), 0);
    // Each photo the report showed as exported is now skipped; others may be too, hence at least.
    QVERIFY(countLines(resumed, QStringLiteral("Skipped up to date file ")) >= exportedRows);
}

void StandinExportTest::interruptionClosesTheReport() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 300, 64 * 1024);
    // The callback sends SIGINT on every new-file line, not only the first.
    const StandinResult result =
        workspace.run(workspace.arguments(workspace.uuidFileSelection(allUuids(library))),
                      [](QProcess &process, const QString &line) {
                          if (line.startsWith(QLatin1String("Exported new file ")))
                              ::kill(pid_t(process.processId()), SIGINT);
                      });
    // Unlike SIGTERM, an interrupt ends the run normally with exit code 1.
    QCOMPARE(result.exitStatus, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    // The last two stderr lines are a blank line and "Aborted!".
    QCOMPARE(result.err.mid(result.err.size() - 2), (QStringList{QString(), QStringLiteral("Aborted!")}));
    QCOMPARE(result.out.constLast(), QStringLiteral("Cleaning up lock files"));
    QVERIFY(summary(result).isEmpty());
    // The report still parses and holds rows, so it was closed.
    QVERIFY(!workspace.reportRows().isEmpty());
    QVERIFY(filesUnder(workspace.dest()).filter(QStringLiteral("/.")).isEmpty());
}

void StandinExportTest::neverWaitsForInput() {
    StandinWorkspace workspace(originalsOnly);
    const SnapshotPointer library = useSample(workspace, 3);
    // osxphotos itself would ask whether to go on here, and hang on an open pipe.
    writeFile(workspace.dest() + QStringLiteral("/.osxphotos_export.db"), "");
    writeFile(workspace.root() + QStringLiteral("/.osxphotos_export.db"), "");
    const StandinResult result =
        workspace.run(workspace.arguments(workspace.uuidFileSelection(allUuids(library))));
    QCOMPARE(result.exitCode, 0);
    // The warning names DEST and says the given database is used; exit code 0 shows the run went
    // on.
    QVERIFY(result.err.contains(
        QStringLiteral("Warning: export database is '%1' but found '.osxphotos_export.db' in %2; using '%1'")
            .arg(workspace.exportDb(), workspace.dest())));
}

ORVANE_TEST_MAIN(StandinExportTest)
#include "StandinExportTest.moc"
