#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The osxphotos command line of one export batch.
struct OsxphotosCommand {
    QString destinationPath;
    QString reportPath;
    QString exportStatePath;
    std::optional<QString> libraryPath;
    // The file listing the batch's identifiers; empty when it could not be written,
    // and then each identifier goes on the command line instead.
    QString uuidListPath;
    QStringList uuids;
    // For Google Photos, which keeps an edit with its photo rather than beside it: a
    // rendering uploaded would be a second photo.
    bool skipEdited = false;

    QStringList arguments() const;
};
