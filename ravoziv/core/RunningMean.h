// A mean taken one value at a time that stays finite while its values are: a sum of two finite
// readings of 1e308 would be infinite already, and infinity over a count paints as "inf" or "nan".
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

struct RunningMean {
    double value = 0;
    int count = 0;

    // Values that are no number are left out.
    void add(double x) {
        if (!std::isfinite(x))
            return;
        ++count;
        const double n = count;
        // |value - value/n + x/n| <= the largest magnitude seen; the clamp holds it through the
        // last rounding.
        value = std::clamp(value - value / n + x / n, -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::max());
    }
};

} // namespace quorvane
