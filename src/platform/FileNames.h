#pragma once

#include <QString>

// File names as people mean them: the same text whether a file system keeps it composed
// ("é") or decomposed ("e" + U+0301), and whatever the letter case.
inline QString fileNameKey(const QString &name) {
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

inline bool sameFileName(const QString &a, const QString &b) {
    return fileNameKey(a) == fileNameKey(b);
}
