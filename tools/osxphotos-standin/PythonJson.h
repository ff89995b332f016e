#pragma once

#include <QByteArray>
#include <QString>

// JSON text as Python's json.dumps writes it with its defaults: everything outside
// printable ASCII escaped as \uXXXX (surrogate pairs above U+FFFF).
namespace PythonJson {

QByteArray string(const QString &text);

} // namespace PythonJson
