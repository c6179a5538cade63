// The hover of a panel's indicator chart: the observation under the pointer, mapped through the
// plot rectangle dense::proChart reports having drawn its line in, so the read-out is the point
// drawn under the cursor whatever room the chart gave its value labels.
#pragma once

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace quorvane::hover {

// The observation under x in a plot of n points spread from its left edge to its right; -1 for
// no points or an empty plot.
inline int pointUnder(const QRectF& plot, qsizetype n, double x) {
    if (n <= 0 || plot.isEmpty())
        return -1;
    if (n == 1)
        return 0;
    const double t = (x - plot.left()) / plot.width() * double(n - 1);
    return int(std::clamp<double>(std::round(t), 0.0, double(n - 1)));
}

} // namespace quorvane::hover
