// The real prices of a chart row and the chart's last trade. The engine writes 0 where the feed
// gave a bar no real price, and the chart holds 0 as its last price before the first print; any
// other value is a price, below zero too: crude printed -37.63 and calendar spreads trade through
// zero, and a rule of "above 0" drew such bars from their Heikin-Ashi values and froze the last
// price at the last print above zero.
#pragma once

#include <algorithm>
#include <cmath>

namespace quorvane::chartprice {

// Whether a row's real value or the last trade holds a price.
inline bool known(double price) { return price != 0; }

// The row's real value where it has one, else the Heikin-Ashi value of the same field.
inline double realOr(double real, double ha) { return known(real) ? real : ha; }

// The least span between two prices the chart divides by or tells apart: a billionth of a point
// from 1 up, and a billionth of the prices' own size below it. A billionth of a point is more than
// a coin at 0.0000000015 moves all day: its bars were pressed into a band of the plot, and a
// level drawn on it landed far from the pointer.
inline double spanFloor(double lo, double hi) {
    const double size = std::max(std::fabs(lo), std::fabs(hi));
    return size > 0 && size < 1 ? 1e-9 * size : 1e-9;
}

// The span from lo to hi the chart maps prices over, never below spanFloor.
inline double span(double lo, double hi) { return std::max(hi - lo, spanFloor(lo, hi)); }

} // namespace quorvane::chartprice
