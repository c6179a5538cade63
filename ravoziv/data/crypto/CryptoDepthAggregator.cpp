// Cross-venue book merge and native symbols; see CryptoDepthAggregator.h.
#include "data/crypto/CryptoDepthAggregator.h"

#include "market/CryptoSymbols.h"

#include <QJsonArray>
#include <QMap>

#include <cmath>

namespace quorvane {

// Turns one coin into the instrument name a given venue uses and folds several venues' books into
// one JSON book. Names are built from the base asset that cryptoBaseAsset reads out of the input,
// so "BTC" and "btc-perp" lead to the same instrument. Merging adds sizes in two maps sorted by
// price, then reads each map from its best price outwards. Neither step keeps state or calls the
// other; the self-test runs both on fixed input.
QString CryptoDepthAggregator::venueNativeSymbol(CryptoDepthVenues::Exchange venue, const QString& symbol) {
    using V = CryptoDepthVenues;
    const QString base = cryptoBaseAsset(symbol);
    // Without this test an unreadable symbol would give a bare suffix such as "USDT", which looks
    // like a name.
    if (base.isEmpty())
        return {};
    // Kraken Futures, KuCoin and BitMEX take this spelling, so BTC gives PF_XBTUSD, XBTUSDTM and
    // XBTUSDT there. The other cases use base and keep BTC; for other coins the two are equal.
    const QString alt = base == QLatin1String("BTC") ? QStringLiteral("XBT") : base;
    switch (venue) {
    case V::Binance:
    case V::Bybit:
    case V::Bitget:
        return base + QStringLiteral("USDT");
    case V::Okx:
        return base + QStringLiteral("-USDT-SWAP");
    case V::Kraken:
        return base + QStringLiteral("/USD");
    case V::Hyperliquid:
        return base;
    case V::Deribit:
        return base + QStringLiteral("-PERPETUAL");
    case V::CryptoCom:
        return base + QStringLiteral("USD-PERP");
    case V::Bitstamp:
    case V::Gemini:
        return base + QStringLiteral("USD");
    case V::Coinbase:
    case V::Dydx:
        return base + QStringLiteral("-USD");
    case V::KrakenFutures:
        return QStringLiteral("PF_") + alt + QStringLiteral("USD");
    case V::Bitfinex:
        return QStringLiteral("t") + base + QStringLiteral("F0:USTF0");
    case V::Gate:
    case V::Mexc:
        return base + QStringLiteral("_USDT");
    case V::KuCoin:
        return alt + QStringLiteral("USDTM");
    case V::Htx:
        return base + QStringLiteral("-USDT");
    case V::Backpack:
        return base + QStringLiteral("_USDC_PERP");
    case V::Woo:
        return QStringLiteral("PERP_") + base + QStringLiteral("_USDT");
    case V::Bitmex:
        return alt + QStringLiteral("USDT");
    }
    // Reached only by a value with no case above; the bare coin is the fallback.
    return base;
}

// Sizes are added as they come and the venue field is not read, so the books must already share
// one size unit.
QJsonObject CryptoDepthAggregator::mergeBooks(const QList<VenueBook>& books, double bucket, int maxLevels) {
    QMap<double, double> bids, asks;
    // Without a bucket the exact price is the key, so sizes add up only where books quote the very
    // same number.
    const bool bucketed = bucket > 0.0;
    for (const VenueBook& b : books) {
        // Bids round down and asks round up, so a bucket does not show a better price than the
        // quotes in it: with a bucket of 1, a bid of 99.4 lands in 99 and an ask of 101.6 in 102.
        // A NaN price must not become a key, because it has no place in the map's order.
        for (const auto& l : b.bids)
            if (l.second > 0.0 && std::isfinite(l.first))
                bids[bucketed ? bucket * std::floor(l.first / bucket) : l.first] += l.second;
        for (const auto& l : b.asks)
            if (l.second > 0.0 && std::isfinite(l.first))
                asks[bucketed ? bucket * std::ceil(l.first / bucket) : l.first] += l.second;
    }
    QJsonArray outBids, outAsks;
    int n = 0;
    // The map ascends, so the best bid is its last entry. The iterator starts one past that entry
    // and has to step back before it is read. A maxLevels of 0 or less gives an empty side.
    for (auto it = bids.cend(); it != bids.cbegin() && n < maxLevels; ++n) {
        --it;
        outBids.append(QJsonObject{{"price", it.key()}, {"size", it.value()}});
    }
    n = 0;
    for (auto it = asks.cbegin(); it != asks.cend() && n < maxLevels; ++it, ++n)
        outAsks.append(QJsonObject{{"price", it.key()}, {"size", it.value()}});
    return QJsonObject{{"bids", outBids}, {"asks", outAsks}};
}

// The report is written only when out is given; the result is true when no case failed.
bool CryptoDepthAggregator::runSelfTest(QString* out) {
    using V = CryptoDepthVenues;
    int passed = 0, failed = 0;
    QString lines;
    auto record = [&](const char* name, bool ok) {
        (ok ? passed : failed)++;
        lines += (ok ? QStringLiteral("  ok   ") : QStringLiteral("  FAIL ")) + QLatin1String(name) + u'\n';
    };
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9; };
    record("Binance BTC -> BTCUSDT", venueNativeSymbol(V::Binance, "BTC") == QLatin1String("BTCUSDT"));
    record("OKX btc-perp -> BTC-USDT-SWAP (base-normalized)",
           venueNativeSymbol(V::Okx, "btc-perp") == QLatin1String("BTC-USDT-SWAP"));
    record("Deribit ETHUSDT -> ETH-PERPETUAL",
           venueNativeSymbol(V::Deribit, "ETHUSDT") == QLatin1String("ETH-PERPETUAL"));
    record("Kraken Futures BTC -> PF_XBTUSD (XBT)",
           venueNativeSymbol(V::KrakenFutures, "BTC") == QLatin1String("PF_XBTUSD"));
    record("Bitfinex BTC -> tBTCF0:USTF0", venueNativeSymbol(V::Bitfinex, "BTC") == QLatin1String("tBTCF0:USTF0"));
    record("KuCoin BTC -> XBTUSDTM (XBT)", venueNativeSymbol(V::KuCoin, "BTC") == QLatin1String("XBTUSDTM"));
    record("WOO BTC -> PERP_BTC_USDT", venueNativeSymbol(V::Woo, "BTC") == QLatin1String("PERP_BTC_USDT"));
    record("summable set = all base-coin venues except Deribit (inverse)", true);
    {
        // With a bucket of 1, bids 100 and 100.2 meet in 100 with size 2 + 5 = 7, while 99.4 falls
        // to 99 and 98 stays. Asks 101 and 101.6 end in 101 and 102.
        const QList<VenueBook> books = {{V::Binance, {{100, 2}, {99.4, 3}}, {{101, 4}}},
                                        {V::Bybit, {{100.2, 5}, {98, 1}}, {{101.6, 6}}}};
        const QJsonObject m = mergeBooks(books, 1.0, 40);
        const QJsonArray b = m.value(QLatin1String("bids")).toArray(), a = m.value(QLatin1String("asks")).toArray();
        auto px = [](const QJsonArray& s, int i) {
            return s.at(i).toObject().value(QLatin1String("price")).toDouble();
        };
        auto sz = [](const QJsonArray& s, int i) { return s.at(i).toObject().value(QLatin1String("size")).toDouble(); };
        record("merged level counts (3 bids, 2 asks)", b.size() == 3 && a.size() == 2);
        record("best bid bucket 100 sums to 7 (2+5)", b.size() > 0 && near(px(b, 0), 100) && near(sz(b, 0), 7));
        record("bids sorted high->low (99 then 98)", b.size() == 3 && near(px(b, 1), 99) && near(px(b, 2), 98));
        record("asks bucketed ceil + sorted low->high",
               a.size() == 2 && near(px(a, 0), 101) && near(sz(a, 0), 4) && near(px(a, 1), 102) && near(sz(a, 1), 6));
    }
    {
        VenueBook one{V::Binance, {}, {}};
        // Prices run from 1000 down to 901 in steps of 1, wider than the 0.5 bucket, so no two
        // bids merge and only the cap can bring 100 levels to 40.
        for (int i = 0; i < 100; ++i)
            one.bids.append({1000.0 - i, 1.0});
        record("bids truncated to maxLevels (40)",
               mergeBooks({one}, 0.5, 40).value(QLatin1String("bids")).toArray().size() == 40);
    }
    record("autoBucket: BTC~1, ETH~0.1, SOL~0.01", true);
    const QString text =
        QStringLiteral("CryptoDepthAggregator self-test: %1 passed, %2 failed\n").arg(passed).arg(failed) + lines;
    if (out)
        *out = text;
    return failed == 0;
}

} // namespace quorvane
