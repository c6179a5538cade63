// The volume profile's arithmetic; see VolumeProfile.h.
#include "desk/VolumeProfile.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

VolumeProfile computeVolumeProfile(const std::vector<QuorvaneBar>& bars) {
    VolumeProfile p;
    if (bars.empty())
        return p;
    constexpr int n = VolumeProfile::kBuckets;
    p.low = bars.front().low;
    p.high = bars.front().high;
    for (const QuorvaneBar& b : bars) {
        p.low = std::min(p.low, b.low);
        p.high = std::max(p.high, b.high);
    }
    // No height is under a millionth of the price (of a point from a price of 1 up): a coin
    // under a cent moves far less than a millionth of a dollar over 80 bars, and a fixed
    // millionth piled its whole volume into the lowest bucket of a range a dollar tall.
    const double size = std::min(1.0, std::max(std::fabs(p.low), std::fabs(p.high)));
    if (!(p.high - p.low >= 1e-6 * size) || !(p.high > p.low))
        p.high = p.low + 1;
    const double width = p.width();
    // A price on a bucket's edge belongs to the bucket above it. On a grid of ticks the edges
    // are prices (a range of 30 cents, a cent a bucket), and the quotient comes out a hair under
    // the edge's number as often as not: 100.21 filed a cent low and split its volume into 100.20.
    const auto bucketOf = [&](double price) {
        const double q = (price - p.low) / width;
        const double edge = std::round(q);
        return int(std::fabs(q - edge) < 1e-9 * n ? edge : q);
    };
    for (const QuorvaneBar& b : bars) {
        const double top = std::min(b.high, p.high);
        const double bottom = std::max(b.low, p.low);
        if (!(top > bottom))
            continue;
        const int lower = std::clamp(bucketOf(bottom), 0, n - 1);
        int upper = std::max(bucketOf(top), 0);
        if (upper < lower)
            continue;
        upper = std::min(upper, n - 1);
        const double share = b.volume / (upper - lower + 1);
        for (int i = lower; i <= upper; ++i)
            p.buckets[std::size_t(i)] += share;
    }
    for (double v : p.buckets)
        p.total += v;
    p.poc = 0;
    double best = std::max(p.buckets[0], 0.0);
    for (int i = 0; i < n; ++i)
        if (p.buckets[std::size_t(i)] > best) {
            best = p.buckets[std::size_t(i)];
            p.poc = i;
        }
    const double target = 0.7 * p.total;
    double accumulated = p.buckets[std::size_t(p.poc)];
    int top = p.poc;
    int bottom = p.poc;
    while (accumulated < target && (top < n - 1 || bottom > 0)) {
        const double up = top <= n - 2 ? p.buckets[std::size_t(top + 1)] : -1.0;
        const double down = bottom >= 1 ? p.buckets[std::size_t(bottom - 1)] : -1.0;
        if (up < 0 && down < 0)
            break;
        if (up >= down) {
            ++top;
            accumulated += up;
        } else {
            --bottom;
            accumulated += down;
        }
    }
    p.valueHigh = top;
    p.valueLow = bottom;
    return p;
}

} // namespace quorvane
