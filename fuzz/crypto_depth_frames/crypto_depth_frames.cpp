// Fuzzes the crypto venues' book frames and contract lists: the first byte picks the venue,
// the rest is one frame (or, with the top bit set, a contract-list reply followed by a frame).
// Whatever arrives, every emitted book must be sorted, positive and within its level caps.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "data/crypto/CryptoDepthFeed.h"

using namespace quorvane;

namespace {

void checkSide(const QJsonArray& side, bool descending) {
    if (side.size() > CryptoBook::kEmitLevels) {
        std::fprintf(stderr, "crypto_depth_frames: more than 40 levels emitted\n");
        std::abort();
    }
    double last = descending ? INFINITY : -INFINITY;
    for (const QJsonValue& v : side) {
        const double price = v.toObject().value(QLatin1String("price")).toDouble();
        const double size = v.toObject().value(QLatin1String("size")).toDouble();
        if (!(size > 0.0) || (descending ? !(price < last) : !(price > last))) {
            std::fprintf(stderr, "crypto_depth_frames: unsorted or empty level emitted\n");
            std::abort();
        }
        last = price;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int venue = (data[0] & 0x7f) % CryptoDepthVenues::ExchangeCount;
    QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CryptoDepthFeed feed{CryptoDepthVenues::Exchange(venue)};
    CryptoDepthFeed::Sink sink;
    sink.book = [](const QString&, const QJsonObject& book) {
        checkSide(book.value(QLatin1String("bids")).toArray(), true);
        checkSide(book.value(QLatin1String("asks")).toArray(), false);
    };
    feed.setSink(sink);
    if (data[0] & 0x80) {
        const qsizetype split = rest.indexOf('\n');
        feed.parseContractInfo(rest.left(split < 0 ? rest.size() : split));
        rest = split < 0 ? QByteArray() : rest.mid(split + 1);
    }
    for (const QByteArray& frame : rest.split('\n'))
        feed.onText(QString::fromUtf8(frame));
    for (const CryptoBook& b : feed.books())
        if (b.bids.size() > CryptoBook::kMaxLevels || b.asks.size() > CryptoBook::kMaxLevels)
            std::abort();
    return 0;
}
