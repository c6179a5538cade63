// When a span of prices is too narrow to scale a plot on.
#pragma once

#include <algorithm>
#include <cmath>

namespace quorvane {

// Under a millionth of a point, and for prices under one under a millionth of their own size
// (or no span at all, or not a number): a share at 150 a millionth apart is flat, while SHIB's
// minute bars moving 0.0000001 and a coin at 0.00000008 are drawn as the moves they are, not
// laid on the plot's floor under a scale of one whole point.
inline bool flatPriceSpan(double lo, double hi) {
    const double size = std::min(1.0, std::max(std::fabs(lo), std::fabs(hi)));
    return !(hi - lo >= 1e-6 * size) || !(hi > lo);
}

} // namespace quorvane
