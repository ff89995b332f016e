#pragma once

#include <QString>

// An asset's key in both export databases: its local identifier up to the first "/".
QString assetUUID(const QString &localIdentifier);
