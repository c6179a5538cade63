// Which feed symbols belong to a ladder of one symbol: a futures root takes its contracts, a
// crypto symbol takes every listing of its base asset.
#pragma once

#include <QString>

// The journal's rule (`tradeSymbolMatches`) and the Eurex roots live with the futures symbols.
#include "market/FuturesSymbols.h"

namespace quorvane {

// The ladder's rule: the shape of tradeSymbolMatches, but the root must match case-sensitively
// and crypto symbols are compared before the contract rule.
bool ladderSymbolMatches(const QString& ladderSymbol, const QString& feedSymbol);

// Whether two symbols name one instrument, as the order-planning tools see it: equal texts, a
// root and its suffixed form ("BTC", "BTC-PERP"), a futures root and a dated contract ("ES",
// "ESM6", "ESZ25"; not "MS" and "MSFT"). Case-sensitive; callers trim and upper-case.
bool sameInstrument(const QString& a, const QString& b);

} // namespace quorvane
