// The futures contracts the terminal offers, one row per root: minimum price step, what that
// step and a whole point are worth, the exchange, the currency and the electronic session. Every
// money figure (paper and journal P&L, sizing, risk, the contract card) asks this one table; a
// root it does not hold is unknown, never given a guessed value.
#pragma once

#include <QString>

#include <span>

namespace quorvane {

struct FuturesContract {
    const char* root;
    double tickSize;      // the smallest price step, in the root's price units
    double tickValue;     // what one step is worth per contract, in `currency`
    double pointValue;    // what a whole unit of price is worth per contract
    const char* exchange; // "CME", "CBOT", "NYMEX", "COMEX", "EUREX", "ICE", "CFE"
    const char* currency; // "USD" or "EUR"
    const char* session;  // the electronic session as the exchange runs it; "" when not tabled
};

// Every row, in the order of the table.
std::span<const FuturesContract> futuresContracts();
// The row of a root, alone or followed by one month code and one or two year digits (ESZ5,
// MNQH26), in any case and with blanks around it; null for anything else.
const FuturesContract* futuresContractFor(const QString& symbol);

// The contract's tick size; 0.01 (a cent) for a symbol that is no tabled contract.
double tickSizeForSymbol(const QString& symbol);
// The contract's point value. An option written root, "_CALL_" or "_PUT_", strike takes its
// root's point value, or 100 (shares) when the root is not tabled; anything else is 1.
double contractMultiplier(const QString& symbol);
// The underlying of an option written root, "_CALL_" or "_PUT_", strike ("ES_CALL_7450" is ES):
// the text before the first underscore. Any other symbol is its own underlying.
QString optionUnderlyingSymbol(const QString& symbol);

} // namespace quorvane
