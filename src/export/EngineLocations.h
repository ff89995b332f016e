#pragma once

#include <QString>

// Where the export engine lives, derived from the data folder each time it is asked.
namespace EngineLocations {

// The application's data folder; it also holds the two export databases.
QString engineDirectory();
// Written there by the uv installer script.
QString uvExecutable();
QString virtualEnvironment();
QString environmentPython();
// The osxphotos the installer puts into the virtual environment.
QString installedOsxphotos();

// An osxphotos chosen by setting "ov.osxphotosPath" or ORVANE_OSXPHOTOS; counts only
// when it names an existing executable, and then nothing is installed. Empty otherwise.
QString osxphotosOverride();
// The osxphotos that exports run: the override when there is one, else the installed one.
QString osxphotosExecutable();
// The tool runs in this folder, so that what it leaves in its working folder (a crash
// log) stays with the application's files, never in the user's current folder.
QString toolWorkingDirectory();

} // namespace EngineLocations
