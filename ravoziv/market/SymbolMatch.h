// Which feed symbols belong to a view of one symbol: a futures root takes its contracts, a
// crypto symbol takes every listing of its base asset; and which roots trade on Eurex.
#pragma once

#include <QString>

namespace quorvane {

// The journal's rule: case-insensitive; a root takes a contract whose rest is an optional
// letter and one or more digits (at most three characters); crypto symbols by base asset.
bool tradeSymbolMatches(const QString& requested, const QString& candidate);
// The ladder's rule: the same shape, but the root must match case-sensitively and crypto
// symbols are compared before the contract rule.
bool ladderSymbolMatches(const QString& ladderSymbol, const QString& feedSymbol);
// "FDAX", "FESX", "FGBL", "FDXM" or "FDXS", after trimming and upper-casing.
bool isEurexSymbol(const QString& symbol);

} // namespace quorvane
