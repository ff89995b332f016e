#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

class ExportHost;

// Turns the lines osxphotos prints while it runs into the batch progress fields and
// log lines. Lines of a run that is no longer the current one
// (its token was replaced) are dropped.
class BatchOutputHandler {
public:
    struct Batch {
        QUuid runToken;
        qint64 fileCount = 0; // identifiers handed to the tool
        qint64 totalForProgress = 0;
        double progressOffset = 0;
        double progressScale = 0;
        // Hears each file the tool reports written, once, as soon as it is complete.
        std::function<void(const QString &path)> fileWritten = {};
    };

    BatchOutputHandler(ExportHost &host, Batch batch);

    void handle(const QStringList &lines);

private:
    void fileExported(const QString &path);

    ExportHost &m_host;
    Batch m_batch;
    // The tool prints a file's path on more than one line; each file counts once.
    QSet<QString> m_exportedPaths;
};
