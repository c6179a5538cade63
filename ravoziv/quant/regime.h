// The trend and volatility regime of each bar for the regime classifier window: Wilder's ATR,
// directional indices and ADX (period 14), the percentile rank of the ATR within the last 60
// bars, and a label per bar from the 89th on (the first with a whole ADX and ATR window).
#pragma once

#include <array>
#include <vector>

namespace quorvane::regime {

enum class Regime : int { StrongTrend = 0, WeakTrend = 1, Range = 2, VolatileRange = 3, NotClassified = 4 };

struct Bar {
    double high = 0, low = 0, close = 0;
};

// The least number of bars that classifies one bar (the newest).
inline constexpr int kMinBars = 89;

struct Classification {
    std::vector<double> atr, plusDI, minusDI, adx, percentile; // per bar; 0 where not yet defined
    std::vector<Regime> regimes;                               // per bar
    std::array<int, 4> counts{};                               // strong, weak, range, volatile
    int classified = 0;
};

// ADX above 25 with the ATR percentile in 40..95 is a strong trend; ADX in (15, 25] a weak one;
// ADX at most 15 with the percentile above 80 a volatile range; anything else a range.
Regime classify(double adx, double percentile);
// Fewer than kMinBars bars classify nothing (the indicator arrays still fill from 15 bars on).
Classification compute(const std::vector<Bar>& bars);

} // namespace quorvane::regime
