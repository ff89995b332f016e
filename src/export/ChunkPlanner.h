#pragma once

#include "platform/PhotoLibrary.h"

#include <QHash>
#include <QList>

// Size assumed for an asset whose original size the scan could not learn.
constexpr qint64 unknownAssetSize = 50'000'000;

struct Chunk {
    QList<PhotoAsset> assets;
    qint64 bytes = 0;
};

// Bytes the next chunk may take: the smaller of what the destination and this
// computer can spare above their reserves, in whole bytes; 0 when this computer is
// at or below its reserve.
qint64 chunkBudgetBytes(double destFreeGB, double macFreeGB, double destReserveGB, double macReserveGB);

// Takes assets from the front of `remaining` while their sizes fit the budget; the
// first one is always taken, however large, unless the budget is below one byte.
Chunk buildChunk(const QList<PhotoAsset> &remaining, const QHash<QString, qint64> &sizes, qint64 budgetBytes);
