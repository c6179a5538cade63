// The reads of a frame's bars: times and the prices of the family the candles are drawn from.
#include "chart/ChartBarsView.h"
#include "chart/ChartRowPrice.h"

#include "quorvane_engine.h"

namespace quorvane {

using chartprice::realOr;
// Reads single bars by index, without range checks, and finds the bar for a time by binary search,
// which relies on the rows being oldest first.
int64_t ChartBarsView::timeMs(uint64_t bar) const {
    const int64_t t = rows[bar].time;
    // Values up to 10^12 are taken as seconds: 1767225600 becomes 1767225600000.
    return t > 1000000000000LL ? t : t * 1000;
}

double ChartBarsView::open(uint64_t bar) const {
    return real ? realOr(rows[bar].open, rows[bar].ha_open) : rows[bar].ha_open;
}

double ChartBarsView::high(uint64_t bar) const {
    return real ? realOr(rows[bar].high, rows[bar].ha_high) : rows[bar].ha_high;
}

double ChartBarsView::low(uint64_t bar) const {
    return real ? realOr(rows[bar].low, rows[bar].ha_low) : rows[bar].ha_low;
}

double ChartBarsView::close(uint64_t bar) const {
    return real ? realOr(rows[bar].close, rows[bar].ha_close) : rows[bar].ha_close;
}

int64_t ChartBarsView::barAt(int64_t at) const {
    if (!rows || count == 0)
        return -1;
    // Bars before lo start at or before the time, bars from hi on start after it. With starts
    // 1000, 2000 and 3000 ms, 2500 ends at lo = 2 and returns 1; 500 ends at lo = 0 and returns
    // -1.
    uint64_t lo = 0, hi = count;
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (timeMs(mid) > at)
            hi = mid;
        else
            lo = mid + 1;
    }
    return int64_t(lo) - 1;
}

} // namespace quorvane
