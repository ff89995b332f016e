#pragma once

#include <QString>

namespace AppPaths {

// The application's own data folder ("Orvane" in the user's data location), which
// holds the export engine and the two export databases. Not created here.
QString dataDirectory();

// Creates the data folder (and parents) when missing; returns false when it cannot.
bool ensureDataDirectory(QString *errorMessage = nullptr);

} // namespace AppPaths
