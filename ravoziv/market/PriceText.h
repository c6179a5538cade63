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
// below 0.01 that needs more than 8 gets 8, so neighbouring prices never read alike, and one below
// a hundred-millionth (a coin's own size, 1e-10) its own, at most 15; any other tick no count
// writes exactly (1/3) gets 2.
int decimalsForTick(double tick);
// ThirtySeconds for "ZB" and "ZN" (trimmed, any case; a dated contract is decimal), Decimal
// for every other symbol.
PriceStyle priceStyleForSymbol(const QString& symbol);
// "112'08", "112'08+" (a quarter of a 32nd or more left over), "-0'16"; a price that is no
// number or too large for whole points shows as the figure rule writes it ("—", "1.2e308").
QString priceStr32nds(double price, double tick);
// A price as every panel prints it for the symbol: 32nds for the bond roots, else fixed-point
// with the decimals its tick needs (at least 2 for ticks from 0.01 up to 1) at that price's own
// level (priceRuleAtLevel); never "inf" or a row of digits past its cell (market/FigureText.h).
// A difference of prices (a change, a distance) is no level: it is written by priceDifferenceStr.
QString priceStrForSymbol(double price, const QString& symbol);
// A difference of the symbol's prices (a change, a distance, a move) written at the price
// `level` it is a difference of, so a half-point change of a share at 150 reads "0.50" and of
// one at 0.80 "0.5000".
QString priceDifferenceStr(double value, const QString& symbol, double level);

// How the step of a symbol that is no tabled contract narrows where it trades below 1: a share
// under a dollar is quoted in hundredths of a cent, a coin in as many decimals as keep its first
// four digits (SHIB at 0.00001234), from 4 to 8 while it is at least a hundred-millionth. A price
// under a hundredth of a cent is no share's (a coin the terminal does not name, BABYDOGEUSD at
// 0.0000000015), and one under a hundred-millionth no named coin's: they keep their four digits
// at any size, up to 15 decimals. A cent there would write SHIB as
// "0.00" and snap its drawn levels to zero. Tabled contracts and options keep their own step at
// every price.
enum class PriceBelowOne : unsigned char { Kept, Share, Coin };

// What priceStrForSymbol reads from the symbol before it writes: its style, tick and decimals.
// A table that writes many prices of one symbol keeps it, so each price skips the symbol's
// trimming, upper-casing and contract lookup.
struct PriceRule {
    PriceStyle style = Decimal;
    double tick = 0.01;
    int decimals = 2;
    PriceBelowOne belowOne = PriceBelowOne::Kept;
};
// The symbol's rule at the price it trades at from 1 up (the tabled tick, else the cent).
PriceRule priceRuleForSymbol(const QString& symbol);
// The rule for prices of the symbol around `level` (its last, an average, a threshold): below 1
// the step narrows as PriceBelowOne says; no level (0, not a number) keeps the rule.
PriceRule priceRuleAtLevel(const PriceRule& rule, double level);
PriceRule priceRuleForSymbol(const QString& symbol, double level);
// The step an order of the symbol is priced in near `level`, when it is finer than the tabled
// tick: a currency pair's tenth of a pip, a coin's or a share's below 1 (SHIB at 0.00001234 in
// hundred-millionths). A coin whose price is not known yet (no level) may trade at 90,000 or
// under a cent and gets its finest step. Otherwise the tabled tick (the cent for a share).
PriceRule orderPriceRule(const QString& symbol, double level);
// A price written by a kept rule: the same text priceStrForSymbol writes for the rule's symbol.
QString priceStrByRule(double price, const PriceRule& rule);

// An option's strike as it is listed: whole strikes without decimals ("4500"), the others with
// theirs ("452.5", "17.25"), never rounded to a neighbouring strike; the missing mark when it is
// no number.
QString strikeText(double strike);

} // namespace quorvane
