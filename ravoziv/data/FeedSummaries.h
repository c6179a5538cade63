// What the market feed keeps per symbol: the summary of one trade batch and the resting-size
// balance of the top of a book.
#pragma once

#include <QString>

#include <cstdint>

namespace quorvane {

// Per-symbol summary of one trade batch; the panels get one call per symbol and batch.
struct SymAgg {
    QString symbol;
    double lastPrice = 0.0;
    double lastSize = 0.0;
    bool lastBuy = false;
    double high = 0.0;
    double low = 0.0;
};

// Resting-size balance of the top of a book, kept per symbol for order context.
struct BookImbalanceSnap {
    int64_t capturedMs = 0;
    double bidSize = 0.0;
    double askSize = 0.0;
    double bestBid = 0.0;
    double bestAsk = 0.0;
    int levels = 0;
};

} // namespace quorvane
