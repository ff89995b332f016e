#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <optional>

// The one command line the export runner gives `osxphotos export`.
struct ExportCommand {
    QString dest;
    QString directoryTemplate;
    QString filenameTemplate;
    QString report;
    QString exportDb;
    std::optional<QString> library;
    std::optional<QString> uuidFile;
    QStringList uuids;       // --uuid values, in order
    bool skipEdited = false; // without it, an edited photo's rendering is exported beside it
};

// Reads the arguments (without the program name) the way click reads them:
// "--opt value" or "--opt=value", options in any order, the last of a repeated
// option winning except --uuid. A refusal is click's usage error: Error::message
// is the text after "Error: ", Error::domain the command whose usage applies
// ("export", or "" for the program itself).
Result<ExportCommand> parseCommandLine(const QStringList &arguments);
