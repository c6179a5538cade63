// The rule under every figure the terminal writes for a trader, at the bottom floor so that a
// price's own text keeps it too: a value that is no number shows the missing mark, and a finite
// value too large to write digit by digit (1e308 is 309 digits, past any cell) shows in a compact
// form of its leading digits and power of ten. core/numtext.h builds the formats on it.
#pragma once

#include <QString>

#include <cmath>

namespace quorvane::numtext {

// What a figure without a value shows: one em dash, as the panels mark a missing value.
QString missing();

// From this magnitude on a value is not written in fixed point: a double no longer holds its own
// units digit there (2^53 is about 9e15), and the digits only run out of their cell. The largest
// true amounts a trader reads (a country's debt in dollars, about 4e13) stay below it.
inline constexpr double kLargestFixed = 1e15;

// Whether a value can be written in fixed point: finite and below kLargestFixed.
inline bool fitsFixed(double value) { return std::fabs(value) < kLargestFixed; }

// A finite value in two significant digits and its power of ten, without the exponent's plus
// and leading zeros: "1.2e308", "-3.4e15", "1e20"; with `plus` a positive value leads with "+".
// missing() for a value that is no number.
QString compact(double value, bool plus = false);

// The value in fixed point with `decimals` decimals (QString::number with 'f'), compact() from
// kLargestFixed on, missing() when it is no number.
QString fixed(double value, int decimals);

} // namespace quorvane::numtext
