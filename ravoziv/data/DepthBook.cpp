// Depth snapshot parser: levels, side-swap repair, tick, crossed flag and ordering key.
#include "data/DepthBook.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <utility>

#include "data/WireTime.h"

namespace quorvane {
namespace {

void readLevels(const QJsonArray& arr, QVector<DepthBook::Level>& out, uint32_t& rejected) {
    out.reserve(arr.size());
    for (const QJsonValue& v : arr) {
        const QJsonObject level = v.toObject();
        const double price = level.value(QLatin1String("price")).toDouble(0.0);
        if (!depthLevelPrice(price))
            continue;
        const QJsonValue sizeValue = level.value(QLatin1String("size"));
        double size = 0.0;
        if (!depthLevelSize(sizeValue.isDouble(), sizeValue.toDouble(), size)) {
            ++rejected;
            continue;
        }
        out.append({price, size});
    }
}

// What the book needs of one side, in one pass over its levels: the highest and the lowest
// price, the same of the levels that hold a size, and the smallest gap above 1e-9 between
// neighbours. Each is 0 without one, which no level's price is (the readers leave out 0), so
// a side priced below zero reads as well as one above.
struct SideSpan {
    double high = 0.0, low = 0.0, tick = 0.0;
    double sizedHigh = 0.0, sizedLow = 0.0;
};

SideSpan sideSpan(const QVector<DepthBook::Level>& levels) {
    SideSpan span;
    const qsizetype n = levels.size();
    if (n == 0)
        return span;
    const DepthBook::Level* l = levels.constData();
    double high = l[0].first, low = l[0].first, tick = 0.0;
    double sizedHigh = 0.0, sizedLow = 0.0;
    bool sized = false;
    for (qsizetype i = 0; i < n; ++i) {
        const double price = l[i].first;
        if (l[i].second > 0.0) {
            sizedHigh = sized ? std::max(sizedHigh, price) : price;
            sizedLow = sized ? std::min(sizedLow, price) : price;
            sized = true;
        }
        if (i == 0)
            continue;
        high = std::max(high, price);
        low = std::min(low, price);
        const double gap = std::fabs(price - l[i - 1].first);
        if (gap > 1e-9 && (tick == 0.0 || gap < tick))
            tick = gap;
    }
    span.high = high;
    span.low = low;
    span.tick = tick;
    span.sizedHigh = sizedHigh;
    span.sizedLow = sizedLow;
    return span;
}

void dropBelowZero(QVector<DepthBook::Level>& levels) {
    levels.erase(std::remove_if(levels.begin(), levels.end(), [](const DepthBook::Level& l) { return l.first < 0.0; }),
                 levels.end());
}

} // namespace

bool depthSequenceKey(double seq, int64_t& key) noexcept {
    // A sequence number beyond 64 bits cannot be converted; it counts as absent.
    if (!std::isfinite(seq) || std::fabs(seq) >= 9.2e18)
        return false;
    key = static_cast<int64_t>(std::trunc(seq));
    return true;
}

void finishDepthBook(DepthBook& book) {
    SideSpan bids = sideSpan(book.bids), asks = sideSpan(book.asks);
    if (!book.bids.isEmpty() && !book.asks.isEmpty() && asks.high < bids.low) {
        book.bids.swap(book.asks);
        std::swap(bids, asks);
        book.swapped = true;
    }
    // The inside market is where someone is willing to trade: a level the feed left at size 0
    // keeps its row, but a bid of nobody is no best bid (nor, at the ask's price, a crossed book).
    book.bestBid = bids.sizedHigh;
    book.bestAsk = asks.sizedLow;

    const double tb = bids.tick, ta = asks.tick;
    if (tb > 0.0 && ta > 0.0)
        book.tick = std::min(tb, ta);
    else
        book.tick = tb > 0.0 ? tb : ta;

    book.crossed = book.bestBid != 0.0 && book.bestAsk != 0.0 && book.bestBid >= book.bestAsk;

    if (book.bestBid != 0.0 && book.bestAsk != 0.0) {
        book.mid = (book.bestBid + book.bestAsk) / 2.0;
        // The sum of two huge prices overflows; halving first keeps the mid finite.
        if (!std::isfinite(book.mid))
            book.mid = book.bestBid / 2.0 + book.bestAsk / 2.0;
    } else {
        book.mid = book.bestBid != 0.0 ? book.bestBid : book.bestAsk;
    }
    book.belowZero = (!book.bids.isEmpty() && bids.low < 0.0) || (!book.asks.isEmpty() && asks.low < 0.0);
}

void dropDepthBelowZero(DepthBook& book) {
    if (!book.belowZero)
        return;
    dropBelowZero(book.bids);
    dropBelowZero(book.asks);
    book.belowZero = false;
    finishDepthBook(book);
}

DepthBook parseDepthBookFromJson(const QJsonObject& data) {
    DepthBook book;
    readLevels(data.value(QLatin1String("bids")).toArray(), book.bids, book.rejectedLevels);
    readLevels(data.value(QLatin1String("asks")).toArray(), book.asks, book.rejectedLevels);
    finishDepthBook(book);

    const QJsonValue seq = data.value(QLatin1String("seq"));
    int64_t key = 0;
    if (seq.isDouble() && depthSequenceKey(seq.toDouble(), key)) {
        book.orderKeyKind = DepthBook::KeySequence;
        book.orderKey = key;
    } else if (const int64_t ts = parseWireTimestampMs(data.value(QLatin1String("timestamp"))); ts >= 1) {
        book.orderKeyKind = DepthBook::KeyTimestampMs;
        book.orderKey = ts;
    }
    return book;
}

} // namespace quorvane
