// The depth venue table; see CryptoExchange.h.
#include "data/crypto/CryptoExchange.h"

#include <QRegularExpression>
#include <QSettings>

namespace quorvane::cryptovenue {
namespace {

using V = CryptoDepthVenues;
using P = CryptoPrep;

// Everything here answers from two constant tables. The first has one row per venue and is indexed
// directly by the enumeration value; the second covers the venues whose books count contracts and
// is searched by venue. Callers pass a venue as a plain int, so lookups go through the range check
// in depthVenue and yield nullptr or an empty string outside it. Host lookups lay the user's
// settings over the table's defaults. contractListPaths combines countsContracts with the second
// table to decide which lists must be read for a given set of symbols.
constexpr CryptoDepthVenueRow kDepthVenues[] = {
    {V::Binance, "binance", "Binance", "BTCUSDT,ETHUSDT", "wss://fstream.binance.com", "/stream?streams=", "", P::None,
     false},
    {V::Bybit, "bybit", "Bybit", "BTCUSDT,ETHUSDT", "wss://stream.bybit.com", "/v5/public/linear", "", P::None, false},
    {V::Okx, "okx", "OKX", "BTC-USDT-SWAP", "wss://ws.okx.com:8443", "/ws/v5/public", "https://www.okx.com",
     P::ContractList, false},
    {V::Kraken, "kraken", "Kraken", "BTC/USD,ETH/USD", "wss://ws.kraken.com", "/v2", "", P::None, false},
    {V::Hyperliquid, "hyperliquid", "Hyperliquid", "BTC,ETH", "wss://api.hyperliquid.xyz", "/ws", "", P::None, false},
    {V::Deribit, "deribit", "Deribit", "BTC-PERPETUAL", "wss://www.deribit.com", "/ws/api/v2", "", P::None, false},
    {V::Bitget, "bitget", "Bitget", "BTCUSDT,ETHUSDT", "wss://ws.bitget.com", "/v2/ws/public", "", P::None, false},
    {V::CryptoCom, "cryptocom", "Crypto.com", "BTCUSD-PERP", "wss://stream.crypto.com", "/exchange/v1/market", "",
     P::None, false},
    {V::Bitstamp, "bitstamp", "Bitstamp", "btcusd,ethusd", "wss://ws.bitstamp.net", "", "", P::None, false},
    {V::Gemini, "gemini", "Gemini", "BTCUSD,ETHUSD", "wss://api.gemini.com", "/v2/marketdata", "", P::None, false},
    {V::Coinbase, "coinbase", "Coinbase", "BTC-USD,ETH-USD", "wss://advanced-trade-ws.coinbase.com", "", "", P::None,
     false},
    {V::KrakenFutures, "krakenfutures", "Kraken Futures", "PF_XBTUSD,PF_ETHUSD", "wss://futures.kraken.com", "/ws/v1",
     "", P::None, false},
    {V::Dydx, "dydx", "dYdX", "BTC-USD,ETH-USD", "wss://indexer.dydx.trade", "/v4/ws", "", P::None, false},
    {V::Bitfinex, "bitfinex", "Bitfinex", "tBTCF0:USTF0", "wss://api-pub.bitfinex.com", "/ws/2", "", P::None, false},
    {V::Gate, "gate", "Gate", "BTC_USDT,ETH_USDT", "wss://fx-ws.gateio.ws", "/v4/ws/usdt", "https://api.gateio.ws",
     P::ContractList, false},
    {V::Mexc, "mexc", "MEXC", "BTC_USDT,ETH_USDT", "wss://contract.mexc.com", "/edge", "https://contract.mexc.com",
     P::ContractList, false},
    {V::KuCoin, "kucoin", "KuCoin", "XBTUSDTM,ETHUSDTM", "", "", "https://api-futures.kucoin.com",
     P::ContractListThenBullet, false},
    {V::Htx, "htx", "HTX", "BTC-USDT,ETH-USDT", "wss://api.hbdm.com", "/linear-swap-ws", "https://api.hbdm.com",
     P::ContractList, true},
    {V::Backpack, "backpack", "Backpack", "BTC_USDC_PERP,ETH_USDC_PERP", "wss://ws.backpack.exchange", "",
     "https://api.backpack.exchange", P::BookSnapshot, false},
    {V::Woo, "woo", "WOO X", "PERP_BTC_USDT,PERP_ETH_USDT", "wss://wss.woox.io", "/v3/public", "https://api.woox.io",
     P::BookSnapshot, false},
    {V::Bitmex, "bitmex", "BitMEX", "XBTUSDT,ETHUSDT", "wss://ws.bitmex.com", "/realtime", "https://www.bitmex.com",
     P::ContractList, false},
};
// This catches a venue added to the enumeration count without a row, but not rows in the wrong
// order. Row n must describe the venue whose value is n, because depthVenue indexes without
// comparing the row's venue field.
static_assert(std::size(kDepthVenues) == CryptoDepthVenues::ExchangeCount);

// Ties one venue to its list address and to the rules for reading the reply. A null datedPath
// means the venue's dated futures, if it has them, are looked up in the main list.
struct ContractListEntry {
    V::Exchange venue;
    const char* path;
    ContractListRow row;
    const char* datedPath; // the list of the venue's dated futures, when another list holds them
};

constexpr ContractListEntry kContractLists[] = {
    {V::Gate, "/api/v4/futures/usdt/contracts", {false, "quanto_multiplier", "name", true, false, nullptr, nullptr}, nullptr},
    {V::Mexc, "/api/v1/contract/detail", {true, "contractSize", "symbol", false, false, nullptr, nullptr}, nullptr},
    {V::KuCoin, "/api/v1/contracts/active", {true, "multiplier", "symbol", false, false, nullptr, nullptr}, nullptr},
    {V::Htx,
     "/linear-swap-api/v1/swap_contract_info",
     {true, "contract_size", "contract_code", false, false, nullptr, nullptr},
     nullptr},
    {V::Bitmex,
     "/api/v1/instrument/active",
     {false, "underlyingToPositionMultiplier", "symbol", false, true, nullptr, nullptr},
     nullptr},
    // A swap's or a dated future's book counts contracts of "ctVal" coins each (0.01 BTC for
    // BTC-USDT-SWAP and BTC-USDT-250328); the two are listed apart.
    {V::Okx, "/api/v5/public/instruments?instType=SWAP", {true, "ctVal", "instId", true, false, "ctType", "linear"},
     "/api/v5/public/instruments?instType=FUTURES"},
};

// Picks the user's host if one is set, else the table's. A setting holding only spaces counts as
// unset, since it is trimmed before the test.
QString hostSetting(int venue, const char* suffix, const char* fallback) {
    const CryptoDepthVenueRow* row = depthVenue(venue);
    if (!row)
        return {};
    // The slug is part of the stored key, for example "cryptoVenues/okx_ws", so changing a slug
    // would leave a user's saved host unread.
    const QString key = QStringLiteral("cryptoVenues/%1_%2").arg(QLatin1String(row->slug), QLatin1String(suffix));
    const QString v = QSettings().value(key).toString().trimmed();
    QString host = v.isEmpty() ? QString::fromLatin1(fallback) : v;
    // The paths in the table begin with their own slash, so a host typed as "host//" is cut to
    // "host" to avoid a doubled slash when the two are joined.
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}

} // namespace

bool isDepthVenue(int venue) { return venue >= 0 && venue < CryptoDepthVenues::ExchangeCount; }

// The range check must come before the indexing, because the list position arrives from outside as
// an unchecked int.
const CryptoDepthVenueRow* depthVenue(int venue) { return isDepthVenue(venue) ? &kDepthVenues[venue] : nullptr; }

// The settings are read again on each call, so a changed host takes effect the next time it is
// asked for, without a restart.
QString wsHost(int venue) {
    const CryptoDepthVenueRow* row = depthVenue(venue);
    return row ? hostSetting(venue, "ws", row->wsHost) : QString();
}

QString restHost(int venue) {
    const CryptoDepthVenueRow* row = depthVenue(venue);
    return row ? hostSetting(venue, "rest", row->restHost) : QString();
}

// " btcusdt " becomes "BTCUSDT". Bitstamp's default symbols are lower case in the table, yet they
// too come out upper-cased here; only Bitfinex keeps what was typed, as in "tBTCF0:USTF0".
QString normaliseSymbol(int venue, const QString& symbol) {
    const QString t = symbol.trimmed();
    return venue == V::Bitfinex ? t : t.toUpper();
}

bool countsContracts(int venue, const QString& symbol) {
    if (!contractList(venue))
        return false;
    // Two dashes make three parts: "BTC-USDT" has one dash and counts coins, "BTC-USDT-SWAP" has
    // two and counts contracts. For the other venues with a list the symbol's shape plays no part.
    return venue != V::Okx || symbol.count(u'-') >= 2;
}

// This table holds only some of the venues, so it cannot be indexed by venue like the main one.
// The returned pointer refers to static data and stays valid for the whole run.
static const ContractListEntry* contractListEntry(int venue) {
    for (const ContractListEntry& e : kContractLists)
        if (e.venue == venue)
            return &e;
    return nullptr;
}

const ContractListRow* contractList(int venue) {
    const ContractListEntry* e = contractListEntry(venue);
    return e ? &e->row : nullptr;
}

QStringList contractListPaths(int venue, const QList<QString>& symbols) {
    const ContractListEntry* e = contractListEntry(venue);
    if (!e)
        return {};
    // A dated future's last part is its expiry, six digits (yymmdd).
    static const QRegularExpression dated(QStringLiteral("^[^-]+-[^-]+-\\d{6}$"));
    // Two flags rather than direct appends, so a list is requested once however many symbols need
    // it, and the main list comes first whatever the symbol order. For OKX with "BTC-USDT-250328",
    // "BTC-USDT-SWAP" and "BTC-USDT", the first sets datedSeen, the second sets undated and the
    // third is skipped, giving the swap list and then the futures list.
    bool undated = false;
    bool datedSeen = false;
    for (const QString& s : symbols) {
        if (!countsContracts(venue, s))
            continue;
        // The datedPath test matters as much as the pattern: an HTX symbol such as
        // "BTC-USDT-250328" also matches, but that venue has no separate list, so it must fall
        // through to the main one.
        if (e->datedPath && dated.match(s).hasMatch())
            datedSeen = true;
        else
            undated = true;
    }
    QStringList paths;
    if (undated)
        paths.append(QLatin1String(e->path));
    if (datedSeen)
        paths.append(QLatin1String(e->datedPath));
    return paths;
}

} // namespace quorvane::cryptovenue
