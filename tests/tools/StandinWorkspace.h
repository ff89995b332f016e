#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// What one run of the export tool printed and how it ended.
struct StandinResult {
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QStringList out; // stdout lines
    QStringList err; // stderr lines
    QString outText() const { return out.join(QLatin1Char('\n')); }
    QString errText() const { return err.join(QLatin1Char('\n')); }
};

// A row of the export database's export_data table.
struct ExportDataRow {
    QString filepath;
    QString filepathNormalized;
    QString uuid;
    qint64 srcSize = -1;
    qint64 destMode = -1; // -1: NULL
    qint64 destSize = -1;
    qint64 destMtime = -1;
};

QString standinBinary();

// A temporary folder with a destination, an engine folder, a report path and a
// library, and the export runner's command line over them.
class StandinWorkspace {
public:
    // With `skipEdited`, the command line asks for originals only, as for Google Photos.
    explicit StandinWorkspace(bool skipEdited = false);

    QString root() const { return m_dir.path(); }
    QString dest() const { return root() + QStringLiteral("/dest"); }
    QString exportDb() const { return root() + QStringLiteral("/engine/exportdb-42.db"); }
    QString report() const { return root() + QStringLiteral("/ov-report.json"); }
    QString uuidFile() const { return root() + QStringLiteral("/ov-uuids.txt"); }

    QString library;
    // The export tool: the stand-in, or the real osxphotos.
    QString program = standinBinary();
    bool skipEdited = false;

    // The runner's arguments, in its order, with `selection` last
    // ("--uuid-from-file" and the UUID list, or "--uuid" pairs).
    QStringList arguments(const QStringList &selection) const;
    // Writes the UUID list file and returns its selection arguments.
    QStringList uuidFileSelection(const QStringList &lines) const;

    // Runs to the end in the workspace's folder; `onLine` sees each stdout line as it
    // arrives (to signal the process mid-run). Standard input is empty, as in the app.
    StandinResult run(const QStringList &arguments,
                      const std::function<void(QProcess &, const QString &)> &onLine = {}) const;

    QByteArray reportText() const;
    QJsonArray reportRows() const; // fails the test when the report is not a JSON array
    QList<ExportDataRow> exportRows() const;
    // history_path joined with history: "<filepath_normalized> <action>", in order.
    QStringList history() const;

private:
    QTemporaryDir m_dir;
};

