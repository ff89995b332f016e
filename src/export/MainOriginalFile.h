#pragma once

#include <QString>

// Whether `fileName`, as osxphotos named a file in the destination, is its copy of the
// original called `originalFilename` — and not, say, the RAW it writes beside a JPEG
// original. The tool keeps the original's name ("/" becomes ":") and adds " (1)",
// " (2)" … to the stem when the name is taken.
bool isCopyOfOriginal(const QString &fileName, const QString &originalFilename);

// Whether `fileName` is the tool's copy of the edited version of the original called
// `originalFilename`: the original's stem, "_edited", maybe a collision count, and the
// extension of the photo's type ("IMG_0014.JPG" → "IMG_0014_edited.jpeg").
bool isCopyOfEdit(const QString &fileName, const QString &originalFilename);
// The same judged by the name alone, for a file whose asset is not at hand.
bool isNamedAsEdit(const QString &fileName);
