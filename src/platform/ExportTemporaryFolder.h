#pragma once

#include <QString>

// Where an export run keeps its passing files (the identifier list, the tool's report,
// the Google Photos copies): the system's temporary folder when it is there and
// writable, else a private folder in the data folder, so that a TMPDIR naming a missing
// folder does not fail every export.
QString exportTemporaryDirectory();
