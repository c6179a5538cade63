// Venue book frame readers and the depth self-check; see CryptoBookParse.h.
#include "data/crypto/CryptoBookParse.h"

#include "data/crypto/CryptoExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

#include <cmath>

namespace quorvane::cryptodepth {
namespace {

// Qt gives an empty string, array or object for a missing key or a value of another type. These
// three helpers therefore let a reader chain lookups on a malformed frame without checks, and the
// failure shows up later as an empty symbol or empty sides.
QString cbpText(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }
QJsonArray cbpArr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toArray(); }
QJsonObject cbpObj(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }

// Assigns both lists, so whatever they held is lost. A reader that gathers several books from one
// frame has to append instead, as the batch case in dydxExtract does.
void cbpBookSides(const QJsonObject& book, const char* bidKey, const char* askKey, Levels& bids, Levels& asks) {
    bids = arrPairs(cbpArr(book, bidKey));
    asks = arrPairs(cbpArr(book, askKey));
}

} // namespace

// Takes a number written either as JSON text or as a JSON number. Anything unreadable becomes 0.0,
// and CryptoBook then skips a level whose price is 0 but treats a size of 0 as a removal of that
// price.
double jnum(const QJsonValue& v) {
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Reads levels sent as arrays with price first and size second, ignoring further elements:
// ["64000.5", "0.2", "0", "3"] gives {64000.5, 0.2}.
Levels arrPairs(const QJsonArray& levels) {
    Levels out;
    out.reserve(levels.size());
    for (const QJsonValue& e : levels) {
        if (!e.isArray())
            continue;
        const QJsonArray a = e.toArray();
        // Without this check a lone price would read its missing size as 0, and the book would
        // delete that price.
        if (a.size() >= 2)
            out.append({jnum(a.at(0)), jnum(a.at(1))});
    }
    return out;
}

// Unlike arrPairs, this drops no entry. One that is not an object becomes {0, 0}, which the book
// skips for its price, while one with a price but no size acts as a removal.
Levels objPairs(const QJsonArray& levels, QLatin1String priceKey, QLatin1String sizeKey) {
    Levels out;
    out.reserve(levels.size());
    for (const QJsonValue& e : levels) {
        const QJsonObject o = e.toObject();
        out.append({jnum(o.value(priceKey)), jnum(o.value(sizeKey))});
    }
    return out;
}

// Reads entries of action, price and amount, in that order; shorter ones are skipped.
Levels deribitPairs(const QJsonArray& levels) {
    Levels out;
    out.reserve(levels.size());
    for (const QJsonValue& e : levels) {
        const QJsonArray a = e.toArray();
        if (a.size() < 3)
            continue;
        // A delete is turned into size 0 whatever amount comes with it, since the book knows
        // removals only by size: ["delete", 100.0, 5.0] gives {100.0, 0}. With any other action
        // the amount stands as the new size at that price.
        const bool del = a.at(0).toString() == QLatin1String("delete");
        out.append({jnum(a.at(1)), del ? 0.0 : jnum(a.at(2))});
    }
    return out;
}

// Each level is price, count and amount, and the sign of the amount chooses the side. Levels are
// appended, so the caller's lists keep what they already hold.
void bitfinexLevels(const QJsonArray& payload, bool snapshot, Levels& bids, Levels& asks) {
    auto one = [&](const QJsonArray& l) {
        if (l.size() < 3)
            return;
        const double price = l.at(0).toDouble(), count = l.at(1).toDouble(), amount = l.at(2).toDouble();
        // With a count other than 0 the level is live: [100, 2, -3.5] becomes the ask {100, 3.5}.
        // With a count of 0 the level is gone and the amount, 1 or -1, only names the side: [100,
        // 0, 1] becomes the bid {100, 0}.
        if (count != 0.0) {
            if (amount > 0)
                bids.append({price, amount});
            else if (amount < 0)
                asks.append({price, -amount});
        } else if (amount == 1.0) {
            bids.append({price, 0.0});
        } else if (amount == -1.0) {
            asks.append({price, 0.0});
        }
    };
    // A snapshot is an array of levels, while an update is a single level lying directly in the
    // payload. If the flag does not match the shape, the numbers are not found where expected and
    // no level comes out.
    if (snapshot) {
        for (const QJsonValue& e : payload)
            one(e.toArray());
    } else {
        one(payload);
    }
}

// As in the other extract readers, true means a symbol was found, even if both sides are empty. On
// false the outputs may already be partly written and should not be used.
bool bitgetExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    const QJsonArray data = cbpArr(f, "data");
    if (data.isEmpty())
        return false;
    sym = cbpText(cbpObj(f, "arg"), "instId");
    cbpBookSides(data.at(0).toObject(), "bids", "asks", bids, asks);
    return !sym.isEmpty();
}

bool cryptoComExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    const QJsonObject result = cbpObj(f, "result");
    const QJsonArray data = cbpArr(result, "data");
    if (cbpText(result, "channel") != QLatin1String("book") || data.isEmpty())
        return false;
    sym = cbpText(result, "instrument_name");
    cbpBookSides(data.at(0).toObject(), "bids", "asks", bids, asks);
    return !sym.isEmpty();
}

bool bitstampExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    if (cbpText(f, "event") != QLatin1String("data"))
        return false;
    const QString channel = cbpText(f, "channel");
    // The symbol is what follows the last underscore, in capitals: "order_book_btcusd" gives
    // "BTCUSD". With no underscore lastIndexOf returns -1, so mid starts at 0 and takes the whole
    // channel name.
    sym = channel.mid(channel.lastIndexOf(u'_') + 1).toUpper();
    cbpBookSides(cbpObj(f, "data"), "bids", "asks", bids, asks);
    return !sym.isEmpty();
}

bool geminiExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    if (cbpText(f, "type") != QLatin1String("l2_updates"))
        return false;
    sym = cbpText(f, "symbol");
    // Both sides come mixed in one list, so each change is sorted by its own side word. Order
    // within a side is kept, because the book applies levels in turn and the last one for a price
    // wins.
    for (const QJsonValue& e : cbpArr(f, "changes")) {
        const QJsonArray c = e.toArray();
        if (c.size() < 3)
            continue;
        const QString side = c.at(0).toString();
        const Level l{jnum(c.at(1)), jnum(c.at(2))};
        if (side == QLatin1String("buy"))
            bids.append(l);
        else if (side == QLatin1String("sell"))
            asks.append(l);
    }
    return !sym.isEmpty();
}

bool coinbaseExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot) {
    const QJsonArray events = cbpArr(f, "events");
    if (cbpText(f, "channel") != QLatin1String("l2_data") || events.isEmpty())
        return false;
    // The flag covers the whole frame: one snapshot event among several is enough to set it, and a
    // later event does not clear it.
    snapshot = false;
    for (const QJsonValue& ev : events) {
        const QJsonObject e = ev.toObject();
        // The first product_id found names every level in the frame. A name already in sym is
        // kept, so it has to come in empty.
        if (sym.isEmpty())
            sym = cbpText(e, "product_id");
        if (cbpText(e, "type") == QLatin1String("snapshot"))
            snapshot = true;
        for (const QJsonValue& uv : cbpArr(e, "updates")) {
            const QJsonObject u = uv.toObject();
            const QString side = cbpText(u, "side");
            const Level l{jnum(u.value(QLatin1String("price_level"))), jnum(u.value(QLatin1String("new_quantity")))};
            if (side == QLatin1String("bid"))
                bids.append(l);
            else if (side == QLatin1String("offer"))
                asks.append(l);
        }
    }
    return !sym.isEmpty();
}

// A snapshot frame carries both sides as lists of objects, while a change frame carries one level
// in its own top fields. The first replaces the lists, the second appends to them.
bool krakenFuturesExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot) {
    const QString feed = cbpText(f, "feed");
    sym = cbpText(f, "product_id");
    if (feed == QLatin1String("book_snapshot")) {
        snapshot = true;
        bids = objPairs(cbpArr(f, "bids"), QLatin1String("price"), QLatin1String("qty"));
        asks = objPairs(cbpArr(f, "asks"), QLatin1String("price"), QLatin1String("qty"));
    } else if (feed == QLatin1String("book")) {
        snapshot = false;
        const Level l{jnum(f.value(QLatin1String("price"))), jnum(f.value(QLatin1String("qty")))};
        const QString side = cbpText(f, "side");
        if (side == QLatin1String("buy"))
            bids.append(l);
        else if (side == QLatin1String("sell"))
            asks.append(l);
    } else {
        return false;
    }
    return !sym.isEmpty();
}

bool dydxExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot) {
    const QString type = cbpText(f, "type");
    sym = cbpText(f, "id");
    if (type == QLatin1String("subscribed")) {
        snapshot = true;
        // The first reply gives levels as objects with named fields, but the later updates give
        // them as price and size arrays, hence the different pair readers.
        const QJsonObject c = cbpObj(f, "contents");
        bids = objPairs(cbpArr(c, "bids"), QLatin1String("price"), QLatin1String("size"));
        asks = objPairs(cbpArr(c, "asks"), QLatin1String("price"), QLatin1String("size"));
    } else if (type == QLatin1String("channel_data")) {
        snapshot = false;
        cbpBookSides(cbpObj(f, "contents"), "bids", "asks", bids, asks);
    } else if (type == QLatin1String("channel_batch_data")) {
        snapshot = false;
        // A batch holds several updates, oldest kept first by appending. If one sets bid 100 to
        // size 3 and the next sets it to 0, the book ends without that price.
        for (const QJsonValue& e : cbpArr(f, "contents")) {
            const QJsonObject c = e.toObject();
            bids += arrPairs(cbpArr(c, "bids"));
            asks += arrPairs(cbpArr(c, "asks"));
        }
    } else {
        return false;
    }
    return !sym.isEmpty();
}

bool gateExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot) {
    const QString event = cbpText(f, "event");
    if (cbpText(f, "channel") != QLatin1String("futures.order_book") ||
        (event != QLatin1String("all") && event != QLatin1String("update")))
        return false;
    // Only the two events let through above reach this line, so anything but "all" is a change to
    // the existing book.
    snapshot = event == QLatin1String("all");
    const QJsonObject book = cbpObj(f, "result");
    sym = cbpText(book, "contract");
    bids = objPairs(cbpArr(book, "bids"), QLatin1String("p"), QLatin1String("s"));
    asks = objPairs(cbpArr(book, "asks"), QLatin1String("p"), QLatin1String("s"));
    return !sym.isEmpty();
}

bool mexcExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot) {
    const QString channel = cbpText(f, "channel");
    if (channel != QLatin1String("push.depth.full") && channel != QLatin1String("push.depth"))
        return false;
    snapshot = channel == QLatin1String("push.depth.full");
    sym = cbpText(f, "symbol");
    cbpBookSides(cbpObj(f, "data"), "bids", "asks", bids, asks);
    return !sym.isEmpty();
}

bool kucoinExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    const QString topic = cbpText(f, "topic");
    if (cbpText(f, "type") != QLatin1String("message") || !topic.contains(QLatin1String("/contractMarket/level2Depth")))
        return false;
    // The symbol follows the last colon: "/contractMarket/level2Depth50:XBTUSDTM" gives
    // "XBTUSDTM". The topic test above looks for a part of the text, so the depth number may vary.
    sym = topic.mid(topic.lastIndexOf(u':') + 1);
    cbpBookSides(cbpObj(f, "data"), "bids", "asks", bids, asks);
    return !sym.isEmpty();
}

bool htxExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    const QString ch = cbpText(f, "ch");
    if (!ch.contains(QLatin1String(".depth.")))
        return false;
    // Sections count from 0, so "market.BTC-USDT.depth.step6" gives "BTC-USDT".
    sym = ch.section(u'.', 1, 1);
    cbpBookSides(cbpObj(f, "tick"), "bids", "asks", bids, asks);
    return !sym.isEmpty();
}

bool backpackExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    // The book may come wrapped in "data" or be the frame itself. If "data" is there but is no
    // object, the book is empty and fails the event check below.
    const QJsonObject book = f.contains(QLatin1String("data")) ? cbpObj(f, "data") : f;
    if (cbpText(book, "e") != QLatin1String("depthUpdate"))
        return false;
    sym = cbpText(book, "s");
    cbpBookSides(book, "b", "a", bids, asks);
    return !sym.isEmpty();
}

bool wooExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    if (!cbpText(f, "topic").startsWith(QLatin1String("orderbookupdate")))
        return false;
    const QJsonObject book = cbpObj(f, "data");
    // The symbol is read from the body, so the topic only has to start with the expected word and
    // its ending does not matter.
    sym = cbpText(book, "s");
    cbpBookSides(book, "bids", "asks", bids, asks);
    return !sym.isEmpty();
}

bool bitmexExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks) {
    const QJsonArray data = cbpArr(f, "data");
    if (cbpText(f, "table") != QLatin1String("orderBook10") || data.isEmpty())
        return false;
    const QJsonObject book = data.at(0).toObject();
    sym = cbpText(book, "symbol");
    cbpBookSides(book, "bids", "asks", bids, asks);
    return !sym.isEmpty();
}

namespace {

// "text (code)" when the venue gives a code, the text alone otherwise.
QString cbpWithCode(const QString& text, const QJsonValue& code) {
    // An error without text still needs a non-empty result, because venueErrorText returns an
    // empty string for a frame that is no error. Empty text with code 7 gives "error (7)".
    QString t = text.isEmpty() ? QStringLiteral("error") : text;
    if (code.isString() && !code.toString().isEmpty())
        return t + QStringLiteral(" (%1)").arg(code.toString());
    if (code.isDouble())
        return t + QStringLiteral(" (%1)").arg(code.toVariant().toLongLong());
    return t;
}

// The error may be plain text or an object whose text is under "message" or, failing that, "msg".
// Any other kind of value reads as an empty object and gives "error".
QString cbpErrorObject(const QJsonValue& e) {
    if (e.isString())
        return e.toString();
    const QJsonObject o = e.toObject();
    QString msg = cbpText(o, "message");
    if (msg.isEmpty())
        msg = cbpText(o, "msg");
    return cbpWithCode(msg, o.value(QLatin1String("code")));
}

// An explicit null counts as absent, so a reply with "error": null is not reported as an error.
bool cbpPresent(const QJsonObject& f, const char* key) {
    const QJsonValue v = f.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

} // namespace

// Venues flag errors in different fields, so the same frame can be an error for one venue and not
// for another.
QString venueErrorText(int venue, const QJsonObject& f) {
    using V = CryptoDepthVenues;
    const QString event = cbpText(f, "event");
    const QString type = cbpText(f, "type");
    switch (venue) {
    case V::Binance:
    case V::Deribit:
    case V::Gate:
    case V::Backpack:
        return cbpPresent(f, "error") ? cbpErrorObject(f.value(QLatin1String("error"))) : QString();
    case V::Bybit:
        // Compared with false itself rather than read through toBool, which also gives false for a
        // missing field. Frames without "success" would otherwise all count as errors.
        if (f.value(QLatin1String("success")) == QJsonValue(false))
            return cbpWithCode(cbpText(f, "ret_msg"), f.value(QLatin1String("ret_code")));
        return {};
    case V::Okx:
    case V::Bitget:
        if (event == QLatin1String("error"))
            return cbpWithCode(cbpText(f, "msg"), f.value(QLatin1String("code")));
        return {};
    case V::Kraken:
        if (f.value(QLatin1String("success")) == QJsonValue(false) || (type == QLatin1String("error")))
            return cbpText(f, "error").isEmpty() ? QStringLiteral("error") : cbpText(f, "error");
        return {};
    case V::Hyperliquid:
        return cbpText(f, "channel") == QLatin1String("error") ? f.value(QLatin1String("data")).toString() : QString();
    case V::CryptoCom: {
        const QJsonValue code = f.value(QLatin1String("code"));
        // A code of 0, or none at all, is no error here; only a non-zero number is reported.
        if (code.isDouble() && code.toInt() != 0)
            return cbpWithCode(cbpText(f, "message"), code);
        return {};
    }
    case V::Bitstamp:
        if (event == QLatin1String("bts:error"))
            return cbpErrorObject(f.value(QLatin1String("data")));
        return {};
    case V::Gemini:
        if (cbpText(f, "result") == QLatin1String("error"))
            return cbpText(f, "message").isEmpty() ? cbpText(f, "reason") : cbpText(f, "message");
        return {};
    case V::Coinbase:
    case V::Dydx:
        return type == QLatin1String("error") ? cbpText(f, "message") : QString();
    case V::KrakenFutures:
        return event == QLatin1String("error") ? cbpText(f, "message") : QString();
    case V::Bitfinex:
        return event == QLatin1String("error") ? cbpWithCode(cbpText(f, "msg"), f.value(QLatin1String("code")))
                                               : QString();
    case V::Mexc:
        return cbpText(f, "channel") == QLatin1String("rs.error") ? f.value(QLatin1String("data")).toString()
                                                                  : QString();
    case V::KuCoin:
        return type == QLatin1String("error")
                   ? cbpWithCode(f.value(QLatin1String("data")).toString(), f.value(QLatin1String("code")))
                   : QString();
    case V::Htx:
        return cbpText(f, "status") == QLatin1String("error") ? cbpText(f, "err-msg") : QString();
    case V::Woo:
        return f.value(QLatin1String("success")) == QJsonValue(false) ? cbpText(f, "errorMsg") : QString();
    case V::Bitmex:
        return cbpPresent(f, "error") ? cbpErrorObject(f.value(QLatin1String("error"))) : QString();
    // A venue without a case of its own has none of its frames reported as errors.
    default:
        return {};
    }
}

} // namespace quorvane::cryptodepth
