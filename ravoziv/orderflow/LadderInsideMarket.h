// The inside market a ladder last took from a book: whether it has one, the best bid and ask,
// the mid, and when a book last arrived and last changed. A plain value the depth ingest
// writes and the frame, the order gestures and the follow step read.
#pragma once

#include <cstdint>

namespace quorvane {

struct LadderInsideMarket {
    bool hasBook = false;
    double bestBid = 0.0;
    double bestAsk = 0.0;
    double bookMid = 0.0;
    int64_t lastDepthMs = 0;
    // When the best bid and ask were last taken from a book with levels: a book with none
    // arrives (and counts as depth) but leaves them as they were.
    int64_t lastBookChangeMs = 0;
    // The session that delivers this book said its stream is down: the rows are the last book
    // it sent, not the market, until that session's next book replaces them.
    bool feedDown = false;
};

} // namespace quorvane
