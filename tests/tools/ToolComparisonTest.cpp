// The stand-in against the real osxphotos: both run the export runner's command line
// over copies of the same library, twice (the second run an update), and must leave the
// same files, report rows and export database rows, and print the same lines.
#include "LibraryFixtures.h"
#include "StandinWorkspace.h"
#include "TestEnvironment.h"
#include "platform/PhotosDatabase.h"
#include "platform/SampleLibraryWriter.h"

#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

namespace {

// One mask: every match of the pattern is replaced by the text, which may use capture groups.
struct Replacement {
    QRegularExpression pattern;
    QString with;
};

// What differs between two runs of the same tool, masked: the run's own folder, the
// photo's place in the run (a set's order in osxphotos), times and the interpreter.
QString normalised(QString line, const QString &root) {
    // Applied in list order. "(3/7)" at a line's end becomes "(#/7)", so the position is hidden
    // but the total still has to agree.
    static const QList<Replacement> masks{
        {QRegularExpression(QStringLiteral("\\((\\d+)/(\\d+)\\)$")), QStringLiteral("(#/\\2)")},
        {QRegularExpression(QStringLiteral("^Elapsed time: .*")), QStringLiteral("Elapsed time: #")},
        {QRegularExpression(QStringLiteral("^Python version: .*")), QStringLiteral("Python version: #")},
        {QRegularExpression(QStringLiteral("^Platform: .*")), QStringLiteral("Platform: #")},
        {QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d+ ")),
         QStringLiteral("# ")},
    };
    // Each tool runs in its own temporary folder, so that folder is replaced before the patterns
    // run.
    line.replace(root, QStringLiteral("ROOT"));
    for (const Replacement &mask : masks)
        line.replace(mask.pattern, mask.with);
    return line;
}

QStringList normalisedLines(const QStringList &lines, const QString &root) {
    QStringList out;
    for (const QString &line : lines)
        out.append(normalised(line, root));
    out.sort();
    return out;
}

// The lines only one of the two printed, each with its count: empty when they agree.
QString differences(const QStringList &standin, const QStringList &real) {
    QMap<QString, int> count;
    for (const QString &line : standin)
        ++count[line];
    for (const QString &line : real)
        --count[line];
    QString text;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.value() != 0)
            text += QStringLiteral("\n  %1 %2")
                        .arg(it.value() > 0 ? QStringLiteral("stand-in only:")
                                            : QStringLiteral("osxphotos only:"),
                             it.key());
    }
    return text;
}

// Reduces each report row to its normalised filename plus the names of its set flags, in a fixed
// order, and "error" when the error text is not empty; for example "ROOT/dest/a.jpg exported new".
// The datetime and the other fields are not compared.
QStringList reportRows(const StandinWorkspace &workspace) {
    QStringList rows;
    for (const QJsonValue &value : workspace.reportRows()) {
        const QJsonObject row = value.toObject();
        QString text = normalised(row.value(QStringLiteral("filename")).toString(), workspace.root());
        for (const char *flag : {"exported", "new", "updated", "skipped", "missing"}) {
            if (row.value(QLatin1String(flag)).toBool())
                text += QLatin1Char(' ') + QLatin1String(flag);
        }
        if (!row.value(QStringLiteral("error")).toString().isEmpty())
            text += QStringLiteral(" error");
        rows.append(text);
    }
    rows.sort();
    return rows;
}

// Destination mtime is left out; a NULL mode or size shows as -1.
QStringList exportRows(const StandinWorkspace &workspace) {
    QStringList rows;
    for (const ExportDataRow &row : workspace.exportRows())
        rows.append(QStringLiteral("%1 | %2 | %3 | src %4 | dest %5 mode %6")
                        .arg(row.filepath, row.filepathNormalized, row.uuid)
                        .arg(row.srcSize)
                        .arg(row.destSize)
                        .arg(row.destMode));
    rows.sort();
    return rows;
}

// One tool's two runs over its own copy of the library.
struct ToolRun {
    // Declared before the results, so it is built before the constructor's runs use it.
    StandinWorkspace workspace;
    StandinResult first;
    StandinResult second;

    // Each tool gets its own library, either a freshly written sample or a copy of the shared one,
    // so neither sees the other's changes.
    ToolRun(const QString &program, const QString &library) {
        workspace.program = program;
        workspace.library = library.isEmpty()
                                ? LibraryFixtures::writeSample(workspace.root(), sampleOptions())
                                : LibraryFixtures::copyLibrary(library, workspace.root());
        // The UUID file is written once and used by both runs, so the second run is an update over
        // the same selection.
        const QStringList selection = workspace.uuidFileSelection(everyUuid(workspace.library));
        first = workspace.run(workspace.arguments(selection));
        second = workspace.run(workspace.arguments(selection));
    }

    static SampleLibraryOptions sampleOptions() {
        SampleLibraryOptions options;
        // Both tools' sample libraries are written with these same options.
        options.newestDate = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
        return options;
    }

    // Hidden, trashed and burst assets too: the tools must agree on what they leave out.
    static QStringList everyUuid(const QString &library) {
        QStringList uuids;
        const Result<SnapshotPointer> snapshot = PhotosDatabase::load(library);
        // When the library cannot be loaded, this warns and returns no UUIDs, and the runs then
        // select nothing.
        if (!snapshot)
            qWarning() << snapshot.error().message;
        else
            for (const AssetRecord &asset : (*snapshot)->assets)
                uuids.append(asset.uuid());
        return uuids;
    }
};

} // namespace

class ToolComparisonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameFilesRecordsAndLines_data();
    void sameFilesRecordsAndLines();
    void sameCrashOnLibraryWithoutTable();
};

void ToolComparisonTest::sameFilesRecordsAndLines_data() {
    QTest::addColumn<QString>("library"); // empty: a sample library
    // Counted as files in the destination whose names contain "_edited.".
    QTest::addColumn<int>("renderings");  // edited versions the library holds
    QTest::newRow("sample library") << QString() << 3;
    QTest::newRow("Photos 9 library") << "Test-14.0.0.photoslibrary" << 4;
    QTest::newRow("Photos 5 library") << "Test-Cloud-10.15.6.photoslibrary" << 2;
}

void ToolComparisonTest::sameFilesRecordsAndLines() {
    QFETCH(QString, library);
    QFETCH(int, renderings);
    SKIP_WITHOUT_REAL_OSXPHOTOS(osxphotos);
    QString source;
    if (!library.isEmpty()) {
        SKIP_WITHOUT_SHARED_LIBRARY(shared, library);
        source = shared;
    }
    const ToolRun real(osxphotos, source);
    const ToolRun standin(standinBinary(), source);

    // Pairs the first runs with each other and the second runs with each other.
    for (const auto &[r, s] :
         {std::pair{&real.first, &standin.first}, std::pair{&real.second, &standin.second}}) {
        // The real tool must succeed; otherwise, its stderr is shown as the failure text.
        QVERIFY2(r->exitCode == 0, qPrintable(r->errText()));
        QCOMPARE(s->exitCode, r->exitCode);
        // Each tool's lines are normalised against that tool's own root before counting.
        for (const auto &[sLines, rLines] : {std::pair{&s->out, &r->out}, std::pair{&s->err, &r->err}}) {
            const QString different = differences(normalisedLines(*sLines, standin.workspace.root()),
                                                  normalisedLines(*rLines, real.workspace.root()));
            QVERIFY2(different.isEmpty(), qPrintable(different));
        }
    }
    const QMap<QString, QByteArray> files = LibraryFixtures::fileHashes(real.workspace.dest());
    QCOMPARE(LibraryFixtures::fileHashes(standin.workspace.dest()), files);
    // Checks the expected number of edited renderings, so two tools that both skipped the edits
    // cannot still agree.
    QCOMPARE(files.keys().filter(QStringLiteral("_edited.")).size(), renderings);
    const QString reports = differences(reportRows(standin.workspace), reportRows(real.workspace));
    QVERIFY2(reports.isEmpty(), qPrintable(reports));
    const QString records = differences(exportRows(standin.workspace), exportRows(real.workspace));
    QVERIFY2(records.isEmpty(), qPrintable(records));
    // Only the number of history entries is compared.
    QCOMPARE(standin.workspace.history().size(), real.workspace.history().size());
}

// A library without a table Photos always has kills both the same way.
void ToolComparisonTest::sameCrashOnLibraryWithoutTable() {
    SKIP_WITHOUT_REAL_OSXPHOTOS(osxphotos);
    QList<StandinResult> results;
    QStringList roots;
    for (const QString &program : {osxphotos, standinBinary()}) {
        StandinWorkspace workspace;
        workspace.program = program;
        workspace.library = LibraryFixtures::writeSample(workspace.root(), ToolRun::sampleOptions());
        // The sample is built whole, and then one table is removed so that reading the library
        // fails.
        QVERIFY(LibraryFixtures::execute(workspace.library, QStringLiteral("DROP TABLE ZPERSON")));
        results.append(workspace.run(
            workspace.arguments(workspace.uuidFileSelection(ToolRun::everyUuid(workspace.library)))));
        roots.append(workspace.root());
        // The working directory is the workspace root, so the crash log must appear there.
        QVERIFY(QFileInfo::exists(workspace.root() + QStringLiteral("/osxphotos_crash.log")));
    }
    QCOMPARE(results.at(0).exitCode, 1);
    QCOMPARE(results.at(1).exitCode, 1);
    QVERIFY(results.at(0).err.contains(QStringLiteral("no such table: ZPERSON")));
    // Keeps normalised, trimmed stderr lines up to and including the crash-log line; whatever
    // follows is not compared. The stop test looks at the raw line.
    const auto untilCrash = [](const QStringList &lines, const QString &root) {
        QStringList kept;
        for (const QString &line : lines) {
            kept.append(normalised(line, root).trimmed());
            if (line.startsWith(QLatin1String("Crash log written to")))
                break;
        }
        return kept;
    };
    // Unlike stdout, the stderr prefix is compared in order.
    QCOMPARE(untilCrash(results.at(1).err, roots.at(1)), untilCrash(results.at(0).err, roots.at(0)));
    const QString different = differences(normalisedLines(results.at(1).out, roots.at(1)),
                                          normalisedLines(results.at(0).out, roots.at(0)));
    QVERIFY2(different.isEmpty(), qPrintable(different));
}

ORVANE_TEST_MAIN(ToolComparisonTest)
#include "ToolComparisonTest.moc"
