// The forming bar's fold and seed (see ChartLiveBar.h).
#include "chart/ChartLiveBar.h"
#include "chart/ChartRowPrice.h"

#include "quorvane_engine.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

bool ChartLiveBar::isSpike(double from, double to, double tickSize) {
    // Measured against the size of the price, so a contract trading below zero is held to the
    // same rule as one above it.
    const double move = std::abs(to - from);
    // The tick size is checked before it divides, and both limits must be passed. From 100 to 109
    // is 9 %: with a tick of 0.01 that is 900 ticks and a spike, with 0.25 it is 36 ticks and
    // none.
    return chartprice::known(from) && tickSize > 0 && move / std::abs(from) > 0.08 && move / tickSize > 200;
}

void ChartLiveBar::foldInto(FormingBar& f, double price, double size, bool isBuy) {
    if (!f.seeded)
        return;
    f.haHigh = std::max(f.haHigh, price);
    f.haLow = std::min(f.haLow, price);
    // The move is measured from the seed, not from the last print, so repeated prints do not add
    // up. With a seed close of 50, a real close of 52 and a print at 56 it gives 50 + 0.25 * 4 =
    // 51. The range was widened first, so the limits already hold this print.
    f.haClose = std::max(f.haLow, std::min(f.haHigh, f.haCloseAtSeed + 0.25 * (price - f.realCloseAtSeed)));
    f.realHigh = std::max(f.realHigh, price);
    f.realLow = std::min(f.realLow, price);
    f.realClose = price;
    // A print without size still moves the prices above.
    if (size > 0) {
        f.volume += size;
        (isBuy ? f.buyVolume : f.sellVolume) += size;
    }
}

ChartLiveBar::Fold ChartLiveBar::fold(double price, double size, bool isBuy, double tickSize) {
    const double p = m_lastPrice;
    const bool spike = chartprice::known(price) && isSpike(p, price, tickSize);
    // The last price moves even on a spike. A jump from 100 to 150 is kept out of the bar, but a
    // second print at 150 is measured from 150 and folds in.
    m_lastPrice = price;
    Fold out;
    if (m_bar.seeded && m_foldGate && !spike) {
        foldInto(m_bar, price, size, isBuy);
        out.volumeAdded = size > 0;
    }
    out.priceMoved = price != p;
    return out;
}

void ChartLiveBar::seed(const QuorvaneChartV2HaBar* newest, bool bucketCurrent, double tickSize) {
    // The old bar is copied before the reset, since its range may be merged back below.
    const FormingBar old = m_bar;
    m_bar = FormingBar{};
    if (!newest)
        return;
    const auto& r = *newest;
    FormingBar& f = m_bar;
    f.time = r.time;
    f.haOpen = r.ha_open;
    f.haHigh = r.ha_high;
    f.haLow = r.ha_low;
    f.haClose = r.ha_close;
    f.volume = r.volume;
    f.buyVolume = r.buy_volume;
    f.sellVolume = r.sell_volume;
    f.climax = r.climax_tier;
    f.haCloseAtSeed = r.ha_close;
    f.realCloseAtSeed = chartprice::realOr(r.close, r.ha_close);
    f.realOpen = chartprice::realOr(r.open, r.ha_open);
    f.realHigh = chartprice::realOr(r.high, r.ha_high);
    f.realLow = chartprice::realOr(r.low, r.ha_low);
    f.realClose = f.realCloseAtSeed;
    f.seeded = true;
    // A rebuilt row may lag behind the prints already folded, so the wider range wins.
    if (old.seeded && old.time == f.time) {
        f.haHigh = std::max(old.haHigh, f.haHigh);
        f.haLow = std::min(old.haLow, f.haLow);
        if (chartprice::known(old.realHigh))
            f.realHigh = std::max(old.realHigh, f.realHigh);
        if (chartprice::known(old.realLow))
            f.realLow = std::min(old.realLow, f.realLow);
        // Only a row without any side volume takes the grown ones; the total volume stays the
        // row's.
        if (!(r.buy_volume > 0) && !(r.sell_volume > 0)) {
            f.buyVolume = std::max(old.buyVolume, f.buyVolume);
            f.sellVolume = std::max(old.sellVolume, f.sellVolume);
        }
    }
    const double p = m_lastPrice;
    if (chartprice::known(p) && bucketCurrent) {
        if (!isSpike(f.haClose, p, tickSize)) {
            f.haHigh = std::max(f.haHigh, p);
            f.haLow = std::min(f.haLow, p);
            // `std::clamp` needs its low bound not above its high one, which holds because both
            // were just widened to take in p.
            f.haClose = std::clamp(f.haCloseAtSeed + 0.25 * (p - f.realCloseAtSeed), f.haLow, f.haHigh);
            f.realHigh = std::max(f.realHigh, p);
            f.realLow = std::min(f.realLow, p);
            f.realClose = p;
        }
    }
}

void ChartLiveBar::clear() {
    m_bar = FormingBar{};
    m_lastPrice = 0;
}

void ChartLiveBar::rewind(double price) {
    m_bar = FormingBar{};
    // A price that is not finite becomes 0, and the fold gate stays as it was.
    m_lastPrice = std::isfinite(price) ? price : 0;
}

} // namespace quorvane
