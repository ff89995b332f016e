/*
 * Sizes the next chunk from the space spare on the destination and on this computer, then fills it
 * with assets from the front of the queue.
 */
#include "export/ChunkPlanner.h"

#include "platform/ByteUnits.h"

#include <algorithm>

qint64 chunkBudgetBytes(double destFreeGB, double macFreeGB, double destReserveGB, double macReserveGB) {
    const double destAvail = std::max(0.0, destFreeGB - destReserveGB);
    const double macAvail = macFreeGB - macReserveGB;
    // Destination 100 GB free, reserve 10; this computer 30 free, reserve 20: min(10, 90) gives 10
    // GB.
    const double budgetGB = macAvail <= 0 ? 0.0 : std::min(macAvail, destAvail);
    return static_cast<qint64>(budgetGB * bytesPerGB);
}

Chunk buildChunk(const QList<PhotoAsset> &remaining, const QHash<QString, qint64> &sizes,
                 qint64 budgetBytes) {
    Chunk chunk;
    if (budgetBytes < 1)
        return chunk;
    for (const PhotoAsset &asset : remaining) {
        const qint64 size = sizes.value(asset.localIdentifier, unknownAssetSize);
        // The size check starts from the second asset; an asset with no known size counts as
        // unknownAssetSize.
        if (chunk.bytes + size > budgetBytes && !chunk.assets.isEmpty())
            break;
        chunk.assets.append(asset);
        chunk.bytes += size;
    }
    return chunk;
}
