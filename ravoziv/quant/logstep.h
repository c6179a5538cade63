// The log return of one step between two closes, as every return-based figure of the quant
// windows reads it.
#pragma once

#include <cmath>

namespace quorvane::quantmath {

// ln(to / from), and 0 where either close is not a positive price: a close at or below zero
// (a bad print, crude through zero) has no logarithm. The test is the sign, not a floor: a coin
// quoted at 0.0000004 moves as much as a share, and a floor at a millionth read every one of its
// steps as no move at all.
inline double logStep(double from, double to) { return from > 0 && to > 0 ? std::log(to / from) : 0.0; }

} // namespace quorvane::quantmath
