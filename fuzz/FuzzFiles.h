#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// The readers under test take a path: each input is written to a file in a private
// folder that lives as long as the fuzzer.
inline QString fuzzFolder() {
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    return folder.path();
}

inline QString writeFuzzFile(const QString &name, const QByteArray &bytes) {
    const QString path = fuzzFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}
