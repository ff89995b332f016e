#pragma once

#include "platform/LogLine.h"

#include <QString>

#include <optional>

// The tool refuses an export state database it cannot read as its own, and then every
// export fails until the file is gone. One that is not an osxphotos export database (no
// `export_data` and `version` tables, or not SQLite at all) is set aside with its -wal and
// -shm, so the run builds a new one. Returns the line that tells the user; none when the
// database is usable, absent, or only busy.
std::optional<LogLine> setAsideUnusableExportState(const QString &databasePath);
