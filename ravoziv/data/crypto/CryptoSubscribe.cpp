// Venue subscription, keepalive and heartbeat messages; see CryptoSubscribe.h.
#include "data/crypto/CryptoSubscribe.h"

#include "data/crypto/CryptoExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvane::cryptosub {
namespace {

using V = CryptoDepthVenues;

// Builds the text messages an order-book connection sends, chosen by venue number; sending them is
// the caller's part. wsUrl gives the address, subscribeOnConnect the messages for a fresh
// connection, and subscribeOnGreeting those for Dydx and KuCoin, which have no case in the former.
// keepaliveText, cryptoComHeartbeatAnswer and htxPong supply the traffic that follows. JSON
// objects become text in dump, and nothing is stored, so a new connection needs its messages built
// again.
QJsonArray subTexts(const QStringList& symbols, const QString& prefix, const QString& suffix = {}) {
    QJsonArray a;
    for (const QString& s : symbols)
        a.append(prefix + s + suffix);
    return a;
}

QJsonArray subSymbols(const QStringList& symbols) { return QJsonArray::fromStringList(symbols); }

} // namespace

// QJsonObject keeps its keys sorted by name, so the order in the initializer lists does not show:
// op and args go out as {"args":[...],"op":"subscribe"}.
QString dump(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Empty for a number the venue table does not know. KuCoin's address is returned as given, so the
// caller has to obtain it first.
QString wsUrl(int venue, const QStringList& symbols, const QString& kucoinAddress) {
    const CryptoDepthVenueRow* row = cryptovenue::depthVenue(venue);
    if (!row)
        return {};
    if (venue == V::KuCoin)
        return kucoinAddress;
    QString url = cryptovenue::wsHost(venue) + QLatin1String(row->wsPath);
    // Here the address itself names the streams: BTCUSDT and ETHUSDT append
    // "btcusdt@depth20@100ms/ethusdt@depth20@100ms". Another symbol list therefore means another
    // address, and subscribeOnConnect has no case for this venue.
    if (venue == V::Binance) {
        QStringList streams;
        for (const QString& s : symbols)
            streams.append(s.toLower() + QStringLiteral("@depth20@100ms"));
        url += streams.join(u'/');
    }
    return url;
}

// Each entry of the result is one message. Venues that take a list get all symbols together, so an
// empty list still gives a message with an empty array; venues handled in a loop get one message
// per symbol and none for an empty list. A venue without a case gives an empty result. `nowMs` is
// read for Gate alone.
QStringList subscribeOnConnect(int venue, const QStringList& symbols, qint64 nowMs) {
    QStringList out;
    switch (venue) {
    case V::Bybit:
        out << dump({{"op", "subscribe"}, {"args", subTexts(symbols, QStringLiteral("orderbook.50."))}});
        break;
    case V::Okx: {
        QJsonArray args;
        for (const QString& s : symbols)
            args.append(QJsonObject{{"channel", "books"}, {"instId", s}});
        out << dump({{"op", "subscribe"}, {"args", args}});
        break;
    }
    case V::Kraken:
        out << dump({{"method", "subscribe"},
                     {"params", QJsonObject{{"channel", "book"}, {"symbol", subSymbols(symbols)}, {"depth", kKrakenBookDepth}}}});
        break;
    case V::Hyperliquid:
        for (const QString& s : symbols)
            out << dump({{"method", "subscribe"}, {"subscription", QJsonObject{{"type", "l2Book"}, {"coin", s}}}});
        break;
    case V::Deribit:
        out << dump({{"jsonrpc", "2.0"},
                     {"method", "public/subscribe"},
                     {"params", QJsonObject{{"channels",
                                             subTexts(symbols, QStringLiteral("book."), QStringLiteral(".100ms"))}}}});
        break;
    case V::Bitget: {
        QJsonArray args;
        for (const QString& s : symbols)
            args.append(QJsonObject{{"instType", "USDT-FUTURES"}, {"channel", "books15"}, {"instId", s}});
        out << dump({{"op", "subscribe"}, {"args", args}});
        break;
    }
    case V::CryptoCom:
        out << dump(
            {{"id", 1},
             {"method", "subscribe"},
             {"params", QJsonObject{{"channels", subTexts(symbols, QStringLiteral("book."), QStringLiteral(".50"))}}}});
        break;
    case V::Bitstamp:
        // The channel name needs the symbol in lower case: BTCUSD gives order_book_btcusd.
        for (const QString& s : symbols)
            out << dump({{"event", "bts:subscribe"},
                         {"data", QJsonObject{{"channel", QStringLiteral("order_book_") + s.toLower()}}}});
        break;
    case V::Gemini:
        out << dump({{"type", "subscribe"},
                     {"subscriptions", QJsonArray{QJsonObject{{"name", "l2"}, {"symbols", subSymbols(symbols)}}}}});
        break;
    case V::Coinbase:
        // Two separate subscriptions; the heartbeats one names no products and so does not depend
        // on the symbols.
        out << dump({{"type", "subscribe"}, {"product_ids", subSymbols(symbols)}, {"channel", "level2"}});
        out << dump({{"type", "subscribe"}, {"channel", "heartbeats"}});
        break;
    case V::KrakenFutures:
        out << dump({{"event", "subscribe"}, {"feed", "book"}, {"product_ids", subSymbols(symbols)}});
        break;
    case V::Bitfinex:
        for (const QString& s : symbols)
            out << dump({{"event", "subscribe"},
                         {"channel", "book"},
                         {"symbol", s},
                         {"prec", "P0"},
                         {"freq", "F0"},
                         {"len", "25"}});
        break;
    case V::Gate:
        // Integer division sends whole seconds: 1658385579423 goes out as 1658385579. The
        // payload's numbers travel as strings.
        for (const QString& s : symbols)
            out << dump({{"time", double(nowMs / 1000)},
                         {"channel", "futures.order_book"},
                         {"event", "subscribe"},
                         {"payload", QJsonArray{s, "20", "0"}}});
        break;
    case V::Mexc:
        for (const QString& s : symbols)
            out << dump({{"method", "sub.depth.full"}, {"param", QJsonObject{{"symbol", s}, {"limit", 20}}}});
        break;
    case V::Htx:
        for (const QString& s : symbols)
            out << dump({{"sub", QStringLiteral("market.") + s + QStringLiteral(".depth.step0")}, {"id", "quorvane"}});
        break;
    case V::Backpack:
        for (const QString& s : symbols)
            out << dump({{"method", "SUBSCRIBE"}, {"params", QJsonArray{QStringLiteral("depth.") + s}}});
        break;
    case V::Woo:
        for (const QString& s : symbols)
            out << dump({{"id", "quorvane"},
                         {"cmd", "SUBSCRIBE"},
                         {"params", QJsonArray{QStringLiteral("orderbookupdate@") + s + QStringLiteral("@50")}}});
        break;
    case V::Bitmex:
        out << dump({{"op", "subscribe"}, {"args", subTexts(symbols, QStringLiteral("orderBook10:"))}});
        break;
    default:
        break;
    }
    return out;
}

// Dydx and KuCoin are subscribed here alone; giving them a case in subscribeOnConnect too would
// send their subscriptions twice. KuCoin's messages from one call share the id made from `nowMs`.
QStringList subscribeOnGreeting(int venue, const QStringList& symbols, qint64 nowMs) {
    QStringList out;
    if (venue == V::Dydx) {
        for (const QString& s : symbols)
            out << dump({{"type", "subscribe"}, {"channel", "v4_orderbook"}, {"id", s}});
    } else if (venue == V::KuCoin) {
        for (const QString& s : symbols)
            out << dump({{"id", QString::number(nowMs)},
                         {"type", "subscribe"},
                         {"topic", QStringLiteral("/contractMarket/level2Depth50:") + s},
                         {"response", true}});
    }
    return out;
}

// An empty result means there is no text for this venue, so the caller has to test for it. Okx,
// Bitget and Bitmex get the bare word, not JSON. Units differ: Gate gets seconds, KuCoin and Woo
// milliseconds.
QString keepaliveText(int venue, qint64 nowMs) {
    switch (venue) {
    case V::Bybit:
        return dump({{"op", "ping"}});
    case V::Okx:
    case V::Bitget:
    case V::Bitmex:
        return QStringLiteral("ping");
    case V::Kraken:
    case V::Hyperliquid:
    case V::Mexc:
        return dump({{"method", "ping"}});
    case V::KrakenFutures:
        return dump({{"event", "ping"}});
    case V::Gate:
        return dump({{"time", double(nowMs / 1000)}, {"channel", "futures.ping"}});
    case V::KuCoin:
        return dump({{"id", QString::number(nowMs)}, {"type", "ping"}});
    case V::Woo:
        return dump({{"cmd", "PING"}, {"ts", double(nowMs)}});
    default:
        return {};
    }
}

// The id goes back as the JSON value it came as, so a number stays a number and is not turned into
// a string.
QString cryptoComHeartbeatAnswer(const QJsonValue& id) {
    return dump({{"id", id}, {"method", "public/respond-heartbeat"}});
}

// Echoes the value received: {"ping":1658385579423} is answered with {"pong":1658385579423}.
QString htxPong(const QJsonValue& ping) { return dump({{"pong", ping}}); }

} // namespace quorvane::cryptosub
