#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

// Just enough of Apple's binary property list format ("bplist00") to read and
// write one integer of a top-level dictionary, such as a Photos library's
// PLModelVersion.
namespace BinaryPlist {

// The integer stored under `key` in the top-level dictionary of `data`.
Result<qint64> integerForKey(const QByteArray &data, const QString &key);

// A binary property list holding one dictionary with one integer entry.
QByteArray dictionaryWithInteger(const QString &key, qint64 value);

} // namespace BinaryPlist
