// How prices of a symbol are written: decimal, or whole points and 32nds for the bond futures.
#pragma once

#include <QString>

namespace quorvane {

// The fewest decimals that write every multiple of the tick exactly (0.25 -> 2, 0.1 -> 1,
// 5 -> 0); -1 when there is no tick or it needs more than 8.
int tickDecimals(double tick);
// 1 (32nds) for "ZB" and "ZN", 0 (decimal) for every other symbol.
int priceStyleForSymbol(const QString& symbol);
// "112'08", "112'08+" (a quarter of a 32nd or more left over), "-0'16".
QString priceStr32nds(double price, double tick);

} // namespace quorvane
