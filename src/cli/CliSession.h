#pragma once

#include "engine/OrvaneViewModel.h"
#include "platform/Error.h"

#include <QCommandLineParser>

#include <memory>

class PhotosLibraryReader;
class ProgressLine;

// The pieces a headless command drives: the library it reads and the engine object,
// with every log line printed as it is appended.
struct CliSession {
    CliSession();
    ~CliSession();

    QString libraryPath;
    std::unique_ptr<PhotosLibraryReader> library;
    std::unique_ptr<OrvaneViewModel> engine;
    // The engine's progress under the log on a terminal; goes before the engine.
    std::unique_ptr<ProgressLine> progress;
};

// Parses `arguments` into `parser` (positional arguments allowed up to `maxPositional`);
// on a bad argument prints the one-line message and returns false. With --json the
// log goes to standard error from here on.
bool parseArguments(QCommandLineParser &parser, const QStringList &arguments, int maxPositional = 0);

// Finds the library ("--library" first) and builds the session over it.
Result<std::unique_ptr<CliSession>> openSession(const QCommandLineParser &parser);
