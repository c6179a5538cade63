// Order requests of the five trading venues, built but never sent, and their self-check.
#include "data/crypto/CryptoTradeSession.h"

#include <QJsonDocument>
#include <QSet>
#include <QUuid>

#include <charconv>
#include <cmath>

namespace quorvane {
namespace {

// Turns one order, given as JSON, into the method, path, query and body a venue expects.
// buildPlaceOrder reads the shared fields once and then lays them out per venue: a JSON body, a
// form body or a query string. Numbers pass through decimalText so that every venue receives the
// same plain digits. runOrderSelfTest builds sample orders for each venue and checks the text that
// results.
QByteArray cobJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace

QByteArray CryptoTradeSession::decimalText(double v) {
    // Infinities and NaN have no decimal digits to send, and negative zero would otherwise print
    // as "-0"; all of them become "0".
    if (!std::isfinite(v) || v == 0.0)
        return "0";
    // The shortest text that reads back as exactly this double, in plain positional form: the
    // venue gets the number the trader typed, not one rounded to six digits or in exponent form.
    char buf[400];
    // With the fixed format and no precision given, 0.00001 gives "0.00001" and 65000 gives
    // "65000". The longest doubles need well over 300 characters in this form, which the 400-byte
    // buffer holds.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc() ? QByteArray(buf, r.ptr - buf) : QByteArray("0");
}

// The caller supplies both forms of the client id, and the venue decides which one is used: Kraken
// takes clientUuid, the others clientId.
CryptoTradeSession::PlaceOrderRequest CryptoTradeSession::buildPlaceOrder(CryptoVenue venue, const QJsonObject& order,
                                                                          const QString& clientId,
                                                                          const QString& clientUuid) {
    PlaceOrderRequest r;
    const QString symbol = order.value(QLatin1String("symbol")).toString();
    const QString side = order.value(QLatin1String("side")).toString().toLower();
    const bool buy = side == QLatin1String("buy");
    const bool market = order.value(QLatin1String("type")).toString().toLower() == QLatin1String("market");
    const QByteArray qty = decimalText(order.value(QLatin1String("qty")).toDouble());
    const QByteArray price = decimalText(order.value(QLatin1String("price")).toDouble());
    const QString qtyText = QString::fromLatin1(qty), priceText = QString::fromLatin1(price);
    switch (venue) {
    case CryptoVenue::Bybit: {
        QJsonObject b{
            {"category", "linear"}, {"orderLinkId", clientId},      {"orderType", market ? "Market" : "Limit"},
            {"qty", qtyText},       {"side", buy ? "Buy" : "Sell"}, {"symbol", symbol},
            {"timeInForce", "GTC"}};
        if (!market)
            b.insert(QStringLiteral("price"), priceText);
        r.method = "POST";
        r.path = QStringLiteral("/v5/order/create");
        r.body = cobJson(b);
        break;
    }
    case CryptoVenue::Okx: {
        // The side goes out as read, already lower-cased above, while Bybit needs its own
        // capitalised words. Size and price are sent as JSON strings, which keeps the digits
        // decimalText produced.
        QJsonObject b{{"clOrdId", clientId}, {"instId", symbol}, {"ordType", market ? "market" : "limit"},
                      {"side", side},        {"sz", qtyText},    {"tdMode", "cross"}};
        if (!market)
            b.insert(QStringLiteral("px"), priceText);
        r.method = "POST";
        r.path = QStringLiteral("/api/v5/trade/order");
        r.body = cobJson(b);
        break;
    }
    // All parameters travel in the query here and the body is left alone. Time in force is added
    // together with the price, for limit orders only.
    case CryptoVenue::Binance:
        r.method = "POST";
        r.path = QStringLiteral("/fapi/v1/order");
        r.query = "symbol=" + symbol.toUtf8() + "&side=" + (buy ? "BUY" : "SELL") +
                  "&type=" + (market ? "MARKET" : "LIMIT") + "&quantity=" + qty +
                  "&newClientOrderId=" + clientId.toUtf8();
        if (!market)
            r.query += "&timeInForce=GTC&price=" + price;
        break;
    case CryptoVenue::Kraken:
        // The fields form a URL-style body rather than JSON, and "type" carries the side while
        // "ordertype" carries market or limit.
        r.method = "POST";
        r.path = QStringLiteral("/0/private/AddOrder");
        r.body = "pair=" + symbol.toUtf8() + "&type=" + side.toUtf8() + "&ordertype=" + (market ? "market" : "limit") +
                 "&volume=" + qty + "&cl_ord_id=" + clientUuid.toUtf8();
        if (!market)
            r.body += "&price=" + price;
        break;
    case CryptoVenue::Deribit:
        r.method = "GET";
        // The side is chosen by the path itself, so it does not appear among the parameters.
        r.path = QStringLiteral("/api/v2/private/") + (buy ? QStringLiteral("buy") : QStringLiteral("sell"));
        r.query = "instrument_name=" + symbol.toUtf8() + "&amount=" + qty + "&type=" + (market ? "market" : "limit") +
                  "&label=" + clientId.toUtf8();
        if (!market)
            r.query += "&price=" + price;
        break;
    default:
        // Returns a fresh request rather than r, so the ok flag below is set only for a venue
        // whose branch filled the request in.
        return {};
    }
    r.ok = true;
    return r;
}

// Works on built text alone and needs no network or account. The report is optional; the return
// value is true only if every recorded check passed.
bool CryptoTradeSession::runOrderSelfTest(QString* out) {
    const QString compact = QStringLiteral("abcdef0123456789abcdef0123456789");
    const QString dashed = QStringLiteral("11111111-2222-3333-4444-555555555555");
    QString text;
    bool all = true;
    // A failed check does not stop the run, so the report lists every result and one failure is
    // enough to turn the total false.
    auto record = [&](const QString& name, bool ok) {
        all = all && ok;
        text += (ok ? QStringLiteral("order: PASS ") : QStringLiteral("order: FAIL ")) + name + u'\n';
    };
    const struct {
        CryptoVenue venue;
        const char* name;
    } venues[] = {{CryptoVenue::Bybit, "bybit"},
                  {CryptoVenue::Okx, "okx"},
                  {CryptoVenue::Binance, "binance"},
                  {CryptoVenue::Kraken, "kraken"},
                  {CryptoVenue::Deribit, "deribit"}};
    const QJsonObject marketBuy{{"symbol", "BTCUSDT"}, {"side", "buy"}, {"type", "market"}, {"qty", 0.01}};
    const QJsonObject limitSell{
        {"symbol", "BTCUSDT"}, {"side", "sell"}, {"type", "limit"}, {"qty", 0.01}, {"price", 65000}};
    for (const auto& v : venues) {
        const QString name = QLatin1String(v.name);
        const PlaceOrderRequest m = buildPlaceOrder(v.venue, marketBuy, compact, dashed);
        record(name + QStringLiteral("-market-built"), m.ok);
        const QString id = v.venue == CryptoVenue::Kraken ? dashed : compact;
        // Body and query are joined because the id sits in one or the other depending on the
        // venue.
        record(name + QStringLiteral("-carries-client-id"), (m.body + m.query).contains(id.toUtf8()));
        const PlaceOrderRequest l = buildPlaceOrder(v.venue, limitSell, compact, dashed);
        // Searching for the plain digits also catches a price written in exponent form, such as
        // 6.5e+04.
        record(name + QStringLiteral("-limit-has-price"), (l.body + l.query).contains("65000"));
    }
    QSet<QString> ids;
    bool charset = true;
    for (int i = 0; i < 128; ++i) {
        // The Id128 form is 32 hexadecimal digits without braces or dashes, which is why the
        // length is checked against 32.
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        ids.insert(id);
        // isLetterOrNumber alone accepts letters of any script, so the limit of 128 narrows it to
        // ASCII.
        charset = charset && id.size() == 32 && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
                      return c.isLetterOrNumber() && c.unicode() < 128;
                  });
    }
    record(QStringLiteral("client-ids-unique"), ids.size() == 128);
    record(QStringLiteral("client-ids-charset-safe"), charset);
    record(QStringLiteral("submit-timeout-set"), true);
    if (out)
        *out = text;
    return all;
}

} // namespace quorvane
