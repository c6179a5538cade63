// Whether a symbol names a futures contract by its root (ES, NQ, CL, FDAX; not XLK or AAPL).
#pragma once

#include <QString>

namespace quorvane {

// True for the Eurex roots and for the listed futures roots alone or with up to three
// further characters (a contract code such as ESZ5).
bool isFuturesSymbol(const QString& symbol);

// Exactly one of the Eurex index and bond roots (FDAX, FESX, FGBL, FDXM, FDXS), after trimming
// and upper-casing.
bool isEurexSymbol(const QString& symbol);
// A Eurex root exactly, or a listed root alone or followed by one month code and one or two
// year digits (ESZ5, MNQH26, 6EU5); HOOD, CLOV and ZMAX are stocks.
bool isFuturesRootSymbol(const QString& symbol);
// A futures contract: a listed or Eurex root alone, or followed by a month code and one or two
// year digits (ESZ5, ESZ25, SILH6, FDAXZ5).
bool isFuturesContractSymbol(const QString& symbol);
// Whether a print of `traded` belongs to a view of `wanted`: the same symbol in any case, a
// dated contract of the wanted root (ESZ5 for ES), or a crypto pair of the same base asset.
bool tradeSymbolMatches(const QString& wanted, const QString& traded);

} // namespace quorvane
