// The real prices of a chart row and the chart's last trade. The engine writes 0 where the feed
// gave a bar no real price, and the chart holds 0 as its last price before the first print; any
// other value is a price, below zero too: crude printed -37.63 and calendar spreads trade through
// zero, and a rule of "above 0" drew such bars from their Heikin-Ashi values and froze the last
// price at the last print above zero.
#pragma once

namespace quorvane::chartprice {

// Whether a row's real value or the last trade holds a price.
inline bool known(double price) { return price != 0; }

// The row's real value where it has one, else the Heikin-Ashi value of the same field.
inline double realOr(double real, double ha) { return known(real) ? real : ha; }

} // namespace quorvane::chartprice
