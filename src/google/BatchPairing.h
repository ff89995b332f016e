#pragma once

#include "google/GoogleAnswers.h"

#include <QList>
#include <QString>
#include <QStringList>

// What became of one item of a batch-create request.
struct ItemFate {
    enum Kind {
        Unknown, // no result can be told to be its own
        Created,
        NotCreated, // a result for it says so
    };
    Kind kind = Unknown;
    QString message; // the failing result's message, if any
};

struct BatchPairing {
    QList<ItemFate> items;       // one per upload token sent, in their order
    QStringList strayTokens;     // results naming an upload token that was not sent
    int resultsWithoutToken = 0; // results naming none, where others do
    // No result names its upload token, and their number differs from the items'.
    bool unpairable = false;
};

// Pairs each result with the item whose upload token it names. Only when no result
// names one and there are as many results as items does the n-th result go with the
// n-th item. An item counts as created only when every result naming it says so.
BatchPairing pairBatchResults(const QStringList &tokensSent, const QList<MediaItemResult> &results);
