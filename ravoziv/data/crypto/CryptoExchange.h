// The public depth venues: the enumeration the connections window indexes by list position, and
// per venue its socket address, symbol form, preparation steps and frame encoding.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

// Carried as an int: the connections window sends its list index, so order here is list order.
struct CryptoDepthVenues {
    enum Exchange : int {
        Binance = 0,
        Bybit,
        Okx,
        Kraken,
        Hyperliquid,
        Deribit,
        Bitget,
        CryptoCom,
        Bitstamp,
        Gemini,
        Coinbase,
        KrakenFutures,
        Dydx,
        Bitfinex,
        Gate,
        Mexc,
        KuCoin,
        Htx,
        Backpack,
        Woo,
        Bitmex,
    };
    static constexpr int ExchangeCount = 21;
};

// What runs before (or beside) the socket.
enum class CryptoPrep { None, ContractList, ContractListThenBullet, BookSnapshot };

struct CryptoDepthVenueRow {
    CryptoDepthVenues::Exchange venue;
    const char* slug;           // settings and log name
    const char* displayName;    // name in the connections window
    const char* defaultSymbols; // default text of the window's symbol field
    const char* wsHost;         // scheme, host and port of the public socket
    const char* wsPath;         // path and query after the host (Binance adds its streams)
    const char* restHost;       // public REST host for contract lists, bullet and snapshots
    CryptoPrep prep;
    bool gzipBinary; // frames are gzip-compressed JSON in binary frames
};

namespace cryptovenue {

bool isDepthVenue(int venue);
// The row of a venue; nullptr outside the enumeration.
const CryptoDepthVenueRow* depthVenue(int venue);
// Hosts, with the setting "cryptoVenues/<slug>_ws" or "cryptoVenues/<slug>_rest" over the
// documented public host, so a test or a proxy can point a venue elsewhere.
QString wsHost(int venue);
QString restHost(int venue);

// The session's symbol form: trimmed and upper-cased. Bitfinex symbols keep their case, since
// that venue tells trading pairs and funding currencies apart by the leading letter's case.
QString normaliseSymbol(int venue, const QString& symbol);

// How a venue's contract list is read (its paths: contractListPaths).
struct ContractListRow {
    bool underData; // the array is under "data", else the reply itself
    const char* sizeKey;
    const char* nameKey;
    bool sizeIsText; // the multiplier is a numeric string
    bool inverse;    // store one divided by the value
    // When set, only the contracts whose onlyKey reads onlyValue are sized: the others count
    // something other than the coin (OKX's inverse swaps count dollars) and stay as sent.
    const char* onlyKey;
    const char* onlyValue;
};
// The venue's contract-list rules; nullptr for a venue without a contract list.
const ContractListRow* contractList(int venue);
// The lists to read, in order, before these symbols' books: none when no symbol counts
// contracts (a connect of OKX spot pairs alone waits on no instrument list), and OKX's dated
// futures ("BTC-USDT-250328") from its futures list, which its swap list does not hold.
QStringList contractListPaths(int venue, const QList<QString>& symbols);
// Whether the venue's book for this symbol counts contracts: OKX's spot pairs ("BTC-USDT") count
// coins, its swaps, futures and options (three parts or more) count contracts.
bool countsContracts(int venue, const QString& symbol);

} // namespace cryptovenue
} // namespace quorvane
