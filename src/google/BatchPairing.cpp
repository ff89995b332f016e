/*
 * Matches the results of a batch-create answer to the upload tokens sent: by token when any result
 * carries one, by position otherwise. Every item starts Unknown, and only a result that can be
 * tied to it changes that.
 */
#include "google/BatchPairing.h"

#include <algorithm>

namespace {

ItemFate fateOf(const MediaItemResult &result) {
    return result.created ? ItemFate{ItemFate::Created, {}} : ItemFate{ItemFate::NotCreated, result.message};
}

BatchPairing byPosition(const QStringList &tokensSent, const QList<MediaItemResult> &results) {
    BatchPairing pairing;
    pairing.items.fill(ItemFate{}, tokensSent.size());
    // A count mismatch leaves every item Unknown, since no result can then be placed.
    if (results.size() != tokensSent.size()) {
        pairing.unpairable = true;
        return pairing;
    }
    std::transform(results.begin(), results.end(), pairing.items.begin(), fateOf);
    return pairing;
}

} // namespace

BatchPairing pairBatchResults(const QStringList &tokensSent, const QList<MediaItemResult> &results) {
    const bool namedByToken = std::any_of(results.begin(), results.end(),
                                          [](const MediaItemResult &r) { return !r.uploadToken.isEmpty(); });
    if (!namedByToken)
        return byPosition(tokensSent, results);

    BatchPairing pairing;
    pairing.items.fill(ItemFate{}, tokensSent.size());
    for (const MediaItemResult &result : results) {
        if (result.uploadToken.isEmpty()) {
            // Once any result names a token, one that names none cannot be placed and is only
            // counted.
            ++pairing.resultsWithoutToken;
            continue;
        }
        const qsizetype item = tokensSent.indexOf(result.uploadToken);
        if (item < 0) {
            pairing.strayTokens.append(result.uploadToken);
            continue;
        }
        // A token sent for two items cannot tell which of them a result is about.
        if (tokensSent.count(result.uploadToken) > 1)
            continue;
        ItemFate &fate = pairing.items[item];
        // NotCreated is final: the results 'created' then 'not created' for one token end as
        // NotCreated, and so does the reverse order.
        if (fate.kind != ItemFate::NotCreated)
            fate = fateOf(result);
    }
    return pairing;
}
