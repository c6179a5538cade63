// One parsed order-book snapshot, shared by pointer and never changed after it is built,
// so one instance may be read on several threads at once.
#pragma once

#include <QMetaType>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

class QJsonObject;

namespace quorvane {

struct DepthBook {
    // Price and size as the gateway sent them: a crypto level of 0.00000001 coins and a level of
    // billions of shares are both sizes a trader reads.
    using Level = std::pair<double, double>;

    enum OrderKeyKind : uint8_t { KeyNone = 0, KeyTimestampMs = 1, KeySequence = 2 };

    double tick = 0.0;
    double bestBid = 0.0;
    double bestAsk = 0.0;
    double mid = 0.0;
    bool swapped = false;
    bool crossed = false;
    uint8_t orderKeyKind = KeyNone;
    int64_t orderKey = 0;
    QVector<Level> bids;
    QVector<Level> asks;
    // Levels left out because their size was negative, not finite or too large to be a count.
    uint32_t rejectedLevels = 0;
    // A level is priced below zero: a market that trades there (crude, a calendar spread) shows
    // it, any other drops it (dropDepthBelowZero). Best bid, best ask and mid then may be below
    // zero too; 0 stays the mark of a side without a price.
    bool belowZero = false;
};

using DepthBookPtr = std::shared_ptr<const DepthBook>;

// Reads every level with a price (any finite price but 0, which marks none); whether the
// market may be priced below zero is the reader's of the symbol to say (dropDepthBelowZero).
DepthBook parseDepthBookFromJson(const QJsonObject& data);

// Whether a level's price is one: zero and a value that is no number are none.
inline bool depthLevelPrice(double price) noexcept { return price != 0.0 && std::isfinite(price); }

// The largest size a level may have: from 2^53 up a double no longer holds every whole count.
inline constexpr double kMaxDepthLevelSize = 9007199254740992.0;

// The rules every depth reader shares, so that a book read from text by another JSON reader
// is the same book. A level's size: false when the level is broken and left out; otherwise
// `size` holds what is stored (0 when the size is absent, not a number, or not above 0).
// Inline: a frame of 100 levels a side asks it 200 times.
inline bool depthLevelSize(bool isNumber, double s, double& size) noexcept {
    size = 0.0;
    if (!isNumber)
        return true;
    // A negative, infinite, not-a-number or absurdly large size is a broken level, not an empty one.
    if (!(s >= 0.0 && s < kMaxDepthLevelSize))
        return false;
    if (s > 0.0)
        size = s;
    return true;
}

// A level's size in the whole units a ladder row or a heat cell counts: the nearest whole
// number (halves away from zero), at least 1 for any size above 0, and at most 2^31 - 1, which
// the ladder's signed changes between books still hold, so a level of five billion shares is
// the fullest row rather than no row.
inline constexpr uint32_t kMaxDepthLevelUnits = 2147483647u;
inline uint32_t depthLevelUnits(double size) noexcept {
    if (!(size > 0.0))
        return 0;
    if (size >= double(kMaxDepthLevelUnits))
        return kMaxDepthLevelUnits;
    // Below 2^31, size + 0.5 truncated is that rounding, except just under 0.5, where both give at least 1.
    return std::max<uint32_t>(1, static_cast<uint32_t>(size + 0.5));
}

// A numeric "seq" that can be an ordering key; false when it counts as absent.
bool depthSequenceKey(double seq, int64_t& key) noexcept;
// The side swap, best prices, tick, crossed flag, mid and below-zero flag, from the levels as read.
void finishDepthBook(DepthBook& book);
// The book of a market that never trades below zero (a share, a coin): its levels below zero are
// a broken feed and leave, and the best prices are read again from what stays.
void dropDepthBelowZero(DepthBook& book);

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::DepthBookPtr)
