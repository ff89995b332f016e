#pragma once

#include <QString>

// Uniform type identifiers as a Photos library stores them, and the file name
// extensions that go with them.
namespace UniformTypes {

// The identifier behind a ZCOMPACTUTI value: newer libraries store small numbers
// for common types and the identifier itself otherwise. Empty when unknown.
QString fromCompact(const QString &compact);

// The lower-case extension Photos gives files of this type ("jpeg", "mov", "cr2"),
// without the dot; empty when unknown.
QString preferredExtension(const QString &uti);

} // namespace UniformTypes
