/*
 * Runs the sample-library command: it parses the size and content options into
 * SampleLibraryOptions and writes a library folder with writeSampleLibrary. Usage mistakes end
 * with ExitUsage, a failed write with ExitFailure after printing its message, and success prints
 * the folder and ends with ExitOk.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "platform/SampleLibraryWriter.h"

QCoro::Task<int> runSampleLibraryCommand(QStringList arguments) {
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("assets"), QStringLiteral("Number of assets."), QStringLiteral("N")},
        {QStringLiteral("original-size"),
         QStringLiteral("Bytes of every original (default: 20 to 200 KB each)."), QStringLiteral("BYTES")},
        {QStringLiteral("no-files"), QStringLiteral("Write the database only, without originals.")},
        {QStringLiteral("all-local"),
         QStringLiteral("Keep every original in the library, none only in iCloud.")},
    });
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The library folder to create."));
    if (!parseArguments(parser, arguments, 1))
        co_return ExitUsage;
    // Parsing alone does not guarantee a DIR argument, so an empty positional list is refused
    // here.
    if (parser.positionalArguments().isEmpty()) {
        Console::error(QStringLiteral("sample-library needs the folder to create"));
        co_return ExitUsage;
    }
    // Options that are not given keep the defaults of SampleLibraryOptions.
    SampleLibraryOptions options;
    if (parser.isSet(QStringLiteral("assets"))) {
        bool ok = false;
        options.assetCount = parser.value(QStringLiteral("assets")).toInt(&ok);
        // Zero, negative and non-numeric counts are all refused.
        if (!ok || options.assetCount < 1) {
            Console::error(QStringLiteral("--assets must be a positive whole number"));
            co_return ExitUsage;
        }
    }
    if (parser.isSet(QStringLiteral("original-size"))) {
        bool ok = false;
        // Read as a 64-bit value so sizes beyond the range of int are accepted.
        options.originalSize = parser.value(QStringLiteral("original-size")).toLongLong(&ok);
        if (!ok || options.originalSize < 1) {
            Console::error(QStringLiteral("--original-size must be a positive number of bytes"));
            co_return ExitUsage;
        }
    }
    // Both settings are the inverse of their flags, so by default the library is written with
    // files and with some originals only in iCloud.
    options.withFiles = !parser.isSet(QStringLiteral("no-files"));
    options.withCloudOnly = !parser.isSet(QStringLiteral("all-local"));
    const QString folder = parser.positionalArguments().constFirst();
    if (const Status written = writeSampleLibrary(folder, options); !written) {
        Console::error(written.error().message);
        co_return ExitFailure;
    }
    Console::out(QStringLiteral("Sample library written to %1\n").arg(folder));
    co_return ExitOk;
}
