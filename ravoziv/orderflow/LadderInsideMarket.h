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
    // On the ladder's age clock (domAgeMs), never compared with a wall time.
    int64_t lastBookChangeMs = 0;
    // The session that delivers this book said its stream is down: the rows are the last book
    // it sent, not the market, until that session's next book replaces them.
    bool feedDown = false;

    // How old the book is when the age clock reads ageNowMs; -1 without one.
    int64_t bookAgeMs(int64_t ageNowMs) const {
        return hasBook && lastBookChangeMs >= 1 ? ageNowMs - lastBookChangeMs : -1;
    }
    // When the book last changed on a clock that reads nowMs as the age clock reads ageNowMs: its
    // age laid onto the frame's clock, so the veil, the header and the keys see one age; 0 without.
    int64_t bookChangeMsOn(int64_t nowMs, int64_t ageNowMs) const {
        return lastBookChangeMs >= 1 ? nowMs - (ageNowMs - lastBookChangeMs) : 0;
    }
};

} // namespace quorvane
