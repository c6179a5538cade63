// Depth snapshot parser: levels, side-swap repair, tick, crossed flag and ordering key.
#include "data/DepthBook.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

#include "data/WireTime.h"

namespace quorvane {
namespace {

void readLevels(const QJsonArray& arr, QVector<DepthBook::Level>& out, uint32_t& rejected) {
    out.reserve(arr.size());
    for (const QJsonValue& v : arr) {
        const QJsonObject level = v.toObject();
        const double price = level.value(QLatin1String("price")).toDouble(0.0);
        if (!(price > 0.0) || !std::isfinite(price))
            continue;
        const QJsonValue sizeValue = level.value(QLatin1String("size"));
        uint32_t size = 0;
        if (!depthLevelSize(sizeValue.isDouble(), sizeValue.toDouble(), size)) {
            ++rejected;
            continue;
        }
        out.append({price, size});
    }
}

double sideTick(const QVector<DepthBook::Level>& levels) {
    double best = 0.0;
    for (qsizetype i = 1; i < levels.size(); ++i) {
        const double gap = std::fabs(levels[i].first - levels[i - 1].first);
        if (gap > 1e-9 && (best == 0.0 || gap < best))
            best = gap;
    }
    return best;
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
    auto maxPrice = [](const QVector<DepthBook::Level>& l) {
        double m = 0.0;
        for (const auto& x : l)
            m = std::max(m, x.first);
        return m;
    };
    auto minPrice = [](const QVector<DepthBook::Level>& l) {
        double m = 0.0;
        for (const auto& x : l)
            m = (m == 0.0) ? x.first : std::min(m, x.first);
        return m;
    };

    if (!book.bids.isEmpty() && !book.asks.isEmpty() && maxPrice(book.asks) < minPrice(book.bids)) {
        book.bids.swap(book.asks);
        book.swapped = true;
    }
    book.bestBid = maxPrice(book.bids);
    book.bestAsk = minPrice(book.asks);

    const double tb = sideTick(book.bids), ta = sideTick(book.asks);
    if (tb > 0.0 && ta > 0.0)
        book.tick = std::min(tb, ta);
    else
        book.tick = tb > 0.0 ? tb : ta;

    book.crossed = book.bestBid > 0.0 && book.bestAsk > 0.0 && book.bestBid >= book.bestAsk;

    if (book.bestBid > 0.0 && book.bestAsk > 0.0) {
        book.mid = (book.bestBid + book.bestAsk) / 2.0;
        // The sum of two huge prices overflows; halving first keeps the mid finite.
        if (!std::isfinite(book.mid))
            book.mid = book.bestBid / 2.0 + book.bestAsk / 2.0;
    } else {
        book.mid = book.bestBid > 0.0 ? book.bestBid : book.bestAsk;
    }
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
