// The futures contracts the terminal offers, one row per root: minimum price step, what that
// step and a whole point are worth, the exchange, the currency, the electronic session, and the
// listing cycle and roll by which the root's prints are those of one dated contract at a time.
// Every money figure (paper and journal P&L, sizing, risk, the contract card) asks this one
// table; a root it does not hold is unknown, never given a guessed value.
#pragma once

#include <QString>

#include <cmath>

#include <optional>
#include <span>

namespace quorvane {

// The months whose contract takes its turn as the root's front one, bit m - 1 for month m.
using ContractMonths = unsigned short;

// Where the last day of a contract as its root's front contract falls: a day of a month counted
// from the contract month, then a number of days back from it.
enum class RollAnchor : unsigned char {
    ThirdFriday,
    SecondFriday,
    ThirdWednesday,
    LastFriday,
    LastThursday,
    Day25,            // the 25th, or the business day before it when it is none
    Day10,            // the 10th, or the business day after it when it is none
    FirstDay,         // the 1st
    LastBusinessDay,  // the month's last business day
    TenthBusinessDay, // the month's tenth business day
};

// The day a root's prints move on from a contract to the next one of its cycle: the exchange's
// roll date for the equity indexes (eight days before expiry), the business day before first
// notice for what is delivered, the last trading day for what is settled in cash.
struct ContractRoll {
    RollAnchor anchor;
    signed char monthOffset;  // the anchor's month, from the contract month (-1: the month before)
    unsigned char daysBefore; // how many days before the anchor
    bool businessDays;        // those days are business days of the root's exchange, else calendar days
};

struct FuturesContract {
    const char* root;
    double tickSize;      // the smallest price step, in the root's price units
    double tickValue;     // what one step is worth per contract, in `currency`
    double pointValue;    // what a whole unit of price is worth per contract
    const char* exchange; // "CME", "CBOT", "NYMEX", "COMEX", "EUREX", "ICE", "CFE"
    const char* currency; // "USD" or "EUR"
    const char* session;  // the electronic session as the exchange runs it; "" when not tabled
    ContractMonths cycle; // the listing cycle the front contract follows
    ContractRoll roll;
};

// Every row, in the order of the table.
std::span<const FuturesContract> futuresContracts();
// The row of a root, alone or followed by one month code and one or two year digits (ESZ5,
// MNQH26), in any case and with blanks around it; null for anything else.
const FuturesContract* futuresContractFor(const QString& symbol);

// The contract's tick size; 0.01 (a cent) for a symbol that is no tabled contract.
double tickSizeForSymbol(const QString& symbol);
// How many ticks lie between two prices, to a millionth of a tick: decimal ticks are not exact
// in binary (70.04 - 70.00 is a hair over four cents), and prices exactly N ticks apart are N.
double ticksApart(double a, double b, double tick);
// The contract's point value. An option written root, "_CALL_" or "_PUT_", strike takes its
// root's point value, or 100 (shares) when the root is not tabled; a spread of two months of one
// tabled root (CLM6-CLN6) its root's; anything else is 1.
double contractMultiplier(const QString& symbol);
// Whether a symbol is a future the table cannot price: a dated contract of a root it does not
// hold (ZRH6, XYZZ5), or a spread that is not two months of one tabled root (CLM6-HOM6), whose
// tick and point value would only be a guess. Shares, coins, options
// and tabled contracts are priced; every money figure asks this before it uses the two above.
bool isUnpricedFuture(const QString& symbol);
// The point value a money figure may use: contractMultiplier, or none for a future the table
// cannot price, which a sum leaves out and a reader shows as unknown.
std::optional<double> pricedMultiplier(const QString& symbol);
// What one unit of the symbol (a share, a coin, a contract) is worth in US dollars at a price:
// the price times the point value, for a symbol whose price is counted in dollars. None for a
// future the table cannot price and for a contract priced in another currency (FDAX's points
// are euros), which no rate here turns into dollars: a count of units from a dollar sum would
// be off by the rate.
std::optional<double> dollarValueOfUnit(const QString& symbol, double price);
// What a whole point of price is worth in dollars for one unit: dollarValueOfUnit at a price of 1.
std::optional<double> dollarsPerPoint(const QString& symbol);
// The currency a price of the symbol is counted in: the contract's (an option written on a root
// takes its root's), "USD" for shares and coins, empty for a future the table cannot price.
QString priceCurrency(const QString& symbol);
// The currency the symbol's money is counted in when it is not the account's dollars ("EUR" for
// FDAX): such an amount is kept beside the dollar figures, never added into them. Empty for
// dollars and for a future the table cannot price.
QString foreignCurrencyOf(const QString& symbol);
// Whether the symbol's price can go below zero, so a price field of it takes negative figures: a
// future, tabled or only written as a dated contract (CL printed -37.63), and a spread of two
// futures written "leg-leg" (CLM6-CLN6). Shares, coins and options stay at zero and above.
bool canTradeBelowZero(const QString& symbol);
// Whether the symbol trades on a futures exchange: a future or a spread of futures (what
// canTradeBelowZero takes), or an option on a future (ES_CALL_7450), which the exchange margins
// as it does its future and which keeps its hours, though its own price stays at zero and above.
// A share's option is no such symbol.
bool tradesOnAFuturesExchange(const QString& symbol);
// The tabled contract both legs of a futures spread written "leg-leg" belong to (CL for
// CLM6-CLN6): a spread of two months of one root is worth the root's point value a point. Null
// for a spread of two roots (CLM6-HOM6) or of a root the table does not hold, and for anything
// that is no spread.
const FuturesContract* spreadRootContract(const QString& symbol);
// Whether a print's or a last price is one the market carries: above zero, or below zero where
// the market trades there (`belowZero` is canTradeBelowZero of its symbol, asked once per symbol).
// Zero, a value that is no number and an infinity mark no price (an infinity passed as a price
// below zero for a future, and above it for anything).
inline bool isMarketPrice(double price, bool belowZero) {
    return std::isfinite(price) && (price > 0 || (price < 0 && belowZero));
}
// The same for a price that comes one at a time (a fill, a print): the symbol is asked only for
// a price below zero, so a price above it costs nothing more.
inline bool isMarketPriceOf(double price, const QString& symbol) {
    return isMarketPrice(price, price < 0 && canTradeBelowZero(symbol));
}
// The underlying of an option written root, "_CALL_" or "_PUT_", strike ("ES_CALL_7450" is ES):
// the text before the first underscore. Any other symbol is its own underlying.
QString optionUnderlyingSymbol(const QString& symbol);

} // namespace quorvane
