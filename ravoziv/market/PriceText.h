// How prices of a symbol are written: decimal, or whole points and 32nds for the bond futures.
#pragma once

#include <QString>

#include <cstdint>

namespace quorvane {

// How a symbol's prices are written. Plain (not scoped) so it still reads as the 0/1 the
// ladder's frame stores.
enum PriceStyle : int32_t { Decimal = 0, ThirtySeconds = 1 };

// The fewest decimals that write every multiple of the tick exactly (0.25 -> 2, 0.1 -> 1,
// 5 -> 0); -1 when there is no tick or it needs more than 8.
int tickDecimals(double tick);
// The decimals every price of a tick is written with, on the chart, the ladder and every panel:
// the tick's own, at least 2 for ticks from 0.01 up to 1 (0.5 -> "0.50"), 2 with no tick. A tick
// below 0.01 that needs more than 8 gets 8, so neighbouring prices never read alike; any other
// tick no count writes exactly (1/3) gets 2.
int decimalsForTick(double tick);
// ThirtySeconds for "ZB" and "ZN" (trimmed, any case; a dated contract is decimal), Decimal
// for every other symbol.
PriceStyle priceStyleForSymbol(const QString& symbol);
// "112'08", "112'08+" (a quarter of a 32nd or more left over), "-0'16"; a price that is no
// number or too large for whole points shows as the figure rule writes it ("—", "1.2e308").
QString priceStr32nds(double price, double tick);
// A price as every panel prints it for the symbol: 32nds for the bond roots, else fixed-point
// with the decimals its tick needs (at least 2 for ticks from 0.01 up to 1); never "inf" or a
// row of digits past its cell (market/FigureText.h).
QString priceStrForSymbol(double price, const QString& symbol);

// What priceStrForSymbol reads from the symbol before it writes: its style, tick and decimals.
// A table that writes many prices of one symbol keeps it, so each price skips the symbol's
// trimming, upper-casing and contract lookup.
struct PriceRule {
    PriceStyle style = Decimal;
    double tick = 0.01;
    int decimals = 2;
};
PriceRule priceRuleForSymbol(const QString& symbol);
// A price written by a kept rule: the same text priceStrForSymbol writes for the rule's symbol.
QString priceStrByRule(double price, const PriceRule& rule);

} // namespace quorvane
