#pragma once

#include "platform/Error.h"

#include <QString>

// Where a photo's files go: the runner's templates rendered as osxphotos renders them.
namespace ExportNaming {

inline const QString directoryTemplate = QStringLiteral("{created.year}/{created.strftime,%B}");
inline const QString filenameTemplate = QStringLiteral("{original_name}");

// Refuses any other template with a usage error (code 2) naming the first field
// this exporter does not know, or saying which template it supports.
Status checkTemplate(const QString &option, const QString &text);

// "{created.year}/{created.strftime,%B}" for a date given as seconds since 1970 on
// the photo's own wall clock; the month is named in the process locale.
QString folder(qint64 wallClockSeconds);

// "{original_name}" plus the original's extension: the original's name with "/"
// made ":", as osxphotos sanitizes it.
QString fileName(const QString &originalName);

// The RAW half of a pair beside its JPEG: the JPEG's stem and the RAW file's suffix.
QString rawFileName(const QString &exportedName, const QString &rawSuffix);

// Python's pathlib stem and suffix of a file name.
QString stem(const QString &name);
QString suffix(const QString &name);

} // namespace ExportNaming
