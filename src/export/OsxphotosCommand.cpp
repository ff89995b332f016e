/*
 * Builds the argument list for one osxphotos export run from an OsxphotosCommand's fields: the
 * fixed options first, then the optional edit skip and library, then the identifiers.
 */
#include "export/OsxphotosCommand.h"

QStringList OsxphotosCommand::arguments() const {
    QStringList args{QStringLiteral("export"),
                     destinationPath,
                     QStringLiteral("--update"),
                     QStringLiteral("--skip-live"),
                     QStringLiteral("--skip-bursts"),
                     QStringLiteral("--directory"),
                     QStringLiteral("{created.year}/{created.strftime,%B}"),
                     QStringLiteral("--filename"),
                     QStringLiteral("{original_name}"),
                     QStringLiteral("--no-progress"),
                     QStringLiteral("--verbose"),
                     QStringLiteral("--download-missing"),
                     QStringLiteral("--report"),
                     reportPath,
                     QStringLiteral("--exportdb"),
                     exportStatePath};
    // Inserted at index 3, right after the destination and --update, so it never lands between an
    // option and its value.
    if (skipEdited)
        args.insert(3, QStringLiteral("--skip-edited"));
    if (libraryPath)
        args << QStringLiteral("--library") << *libraryPath;
    // The list file wins whenever its path is set; only when writing it failed does each
    // identifier go on the command line as its own --uuid pair.
    if (!uuidListPath.isEmpty()) {
        args << QStringLiteral("--uuid-from-file") << uuidListPath;
    } else {
        for (const QString &uuid : uuids)
            args << QStringLiteral("--uuid") << uuid;
    }
    return args;
}
