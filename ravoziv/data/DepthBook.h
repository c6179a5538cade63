// One parsed order-book snapshot, shared by pointer and never changed after it is built,
// so one instance may be read on several threads at once.
#pragma once

#include <QMetaType>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

class QJsonObject;

namespace quorvane {

struct DepthBook {
    using Level = std::pair<double, uint32_t>; // price, size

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
    // Levels left out because their size was negative, not finite or beyond 32 bits.
    uint32_t rejectedLevels = 0;
};

using DepthBookPtr = std::shared_ptr<const DepthBook>;

DepthBook parseDepthBookFromJson(const QJsonObject& data);

// The rules every depth reader shares, so that a book read from text by another JSON reader
// is the same book. A level's size: false when the level is broken and left out; otherwise
// `size` holds what is stored (0 when the size is absent, not a number, or not above 0).
// Inline: a frame of 100 levels a side asks it 200 times.
inline bool depthLevelSize(bool isNumber, double s, uint32_t& size) noexcept {
    size = 0;
    if (!isNumber)
        return true;
    // A negative, infinite, not-a-number or over-wide size is a broken level, not an empty one;
    // from 4294967295.5 up the size rounded to the nearest whole number no longer fits 32 bits.
    if (!(s >= 0.0 && s < 4294967295.5))
        return false;
    // Halves away from zero: below 2^52, s + 0.5 truncated is that rounding, except just
    // under 0.5, where both give at least 1.
    if (s > 0.0)
        size = std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<uint64_t>(s + 0.5)));
    return true;
}
// A numeric "seq" that can be an ordering key; false when it counts as absent.
bool depthSequenceKey(double seq, int64_t& key) noexcept;
// The side swap, best prices, tick, crossed flag and mid, from the levels as read.
void finishDepthBook(DepthBook& book);

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::DepthBookPtr)
