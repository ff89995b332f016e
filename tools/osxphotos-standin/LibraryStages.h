#pragma once

#include <QSet>
#include <QString>

#include <optional>

// osxphotos reads a library in stages, each announced by a line, and queries tables
// that Photos always has; a library without one of them kills it ("no such table").
// Prints each stage's line, as osxphotos does, up to the first stage whose table is
// missing, and returns that table's name.
std::optional<QString> readLibraryStages(const QString &library, const QSet<QString> &tables,
                                         int photosVersion);
