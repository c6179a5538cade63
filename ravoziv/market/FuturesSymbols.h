// Whether a symbol names a futures contract by its root (ES, NQ, CL, FDAX; not XLK or AAPL).
#pragma once

#include <QString>

namespace quorvane {

// True for the Eurex roots and for the listed futures roots alone or with up to three
// further characters (a contract code such as ESZ5).
bool isFuturesSymbol(const QString& symbol);

} // namespace quorvane
