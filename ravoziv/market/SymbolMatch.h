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

} // namespace quorvane
