// One venue symbol's order book: two price-sorted sides, changed by snapshots and updates and
// emitted as the 40-level JSON book the depth ladder reads.
#pragma once

#include "data/crypto/CryptoBookParse.h"

#include <QMap>

class QJsonObject;

namespace quorvane {

struct CryptoBook {
    QMap<double, double> bids;
    QMap<double, double> asks;

    // Levels kept per side. A venue that only ever sends changes never trims far levels
    // itself, so without a bound a long session grows the book without end; the worst
    // prices go first.
    static constexpr int kMaxLevels = 1000;
    static constexpr int kEmitLevels = 40;

    // A size of 0 or less (or not a number) removes the price; a snapshot empties both sides.
    // Each side is then cut to `depth` levels, the worst prices first: a venue that keeps a book
    // of a fixed depth leaves the levels its new ones push out to the reader to drop.
    void apply(const cryptodepth::Levels& bidLevels, const cryptodepth::Levels& askLevels, bool snapshot,
               int depth = kMaxLevels);
    // {"bids": [...], "asks": [...]}: best 40 of each side, as {"price", "size"} numbers.
    QJsonObject toJson() const;
};

} // namespace quorvane
