#pragma once

#include <QString>

// The temporary folder that takes a Google Photos run's destination place. Creating one
// first removes the folder of a run that was killed or lost its window before it could.
QString createGoogleExportFolder();
// Removes the folder (only one of ours, by its name) and the note that named it.
void removeGoogleExportFolder(const QString &path);
