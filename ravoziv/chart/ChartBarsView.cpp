// The reads of a frame's bars: times and the prices of the family the candles are drawn from.
#include "chart/ChartBarsView.h"
#include "chart/ChartRowPrice.h"

#include "quorvane_engine.h"

#include <algorithm>

namespace quorvane {

using chartprice::realOr;
int64_t ChartBarsView::timeMs(uint64_t bar) const {
    const int64_t t = rows[bar].time;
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

std::vector<double> ChartBarsView::anchoredVwap(uint64_t from, uint64_t to) const {
    std::vector<double> out;
    if (!rows)
        return out;
    to = std::min(to, count);
    double pv = 0, vol = 0;
    for (uint64_t i = from; i < to; ++i) {
        const double tp = (high(i) + low(i) + close(i)) / 3;
        pv += tp * rows[i].volume;
        vol += rows[i].volume;
        out.push_back(vol > 0 ? pv / vol : tp);
    }
    return out;
}

ChartBarsView::RangeProfile ChartBarsView::rangeProfile(int64_t fromMs, int64_t toMs, int n) const {
    RangeProfile p;
    const auto inRange = [&](uint64_t i) {
        const int64_t t = timeMs(i);
        return t >= fromMs && t <= toMs;
    };
    double hi = 0, lo = 0;
    bool any = false;
    for (uint64_t i = 0; rows && i < count; ++i) {
        if (!inRange(i))
            continue;
        hi = any ? std::max(hi, high(i)) : high(i);
        lo = any ? std::min(lo, low(i)) : low(i);
        any = true;
    }
    if (!any || !(hi > lo) || n <= 0)
        return p;
    p.lo = lo;
    p.rowHeight = (hi - lo) / n;
    p.volume.assign(size_t(n), 0.0);
    const auto rowOf = [&](double x) { return std::clamp(int((x - lo) / p.rowHeight), 0, n - 1); };
    for (uint64_t i = 0; i < count; ++i) {
        if (!inRange(i))
            continue;
        const int top = rowOf(std::max(high(i), low(i))), bottom = rowOf(std::min(high(i), low(i)));
        for (int j = bottom; j <= top; ++j)
            p.volume[size_t(j)] += rows[i].volume / double(top - bottom + 1);
    }
    for (int j = 0; j < n; ++j)
        if (p.volume[size_t(j)] > p.volume[size_t(p.pocRow)])
            p.pocRow = j;
    return p;
}

} // namespace quorvane
