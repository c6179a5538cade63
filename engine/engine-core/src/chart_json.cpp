// Field tables of the chart history document and its conversion to engine records.
#include "quorvane/engine/chart_json.h"

#include <cmath>
#include <limits>

namespace quorvane_engine_core::chart_v2 {

// Maps the JSON keys onto the bar and level structs through static field tables, then turns parsed
// bars into the two shapes the computations use. candles_of and footprint_of each give one entry
// per input bar in input order, so an index into one addresses the same bar in the other. Prices
// become integers only on the footprint side, where each level passes through price_to_tick and
// round_to_i64.
const json::RecordDesc& json_record(ChartJsonLevel*) {
    static const json::FieldDesc f[] = {
        json::field<&ChartJsonLevel::p>("p", json::required),
        json::field<&ChartJsonLevel::bv>("bv"),
        json::field<&ChartJsonLevel::sv>("sv"),
        json::field<&ChartJsonLevel::tc>("tc"),
    };
    static const json::RecordDesc d("ChartJsonLevel", f);
    return d;
}

const json::RecordDesc& json_record(ChartJsonBar*) {
    static const json::FieldDesc f[] = {
        json::field<&ChartJsonBar::time>("time", json::required),
        json::field<&ChartJsonBar::open>("open", json::required),
        json::field<&ChartJsonBar::high>("high", json::required),
        json::field<&ChartJsonBar::low>("low", json::required),
        json::field<&ChartJsonBar::close>("close", json::required),
        json::field<&ChartJsonBar::volume>("volume", json::required),
        json::field<&ChartJsonBar::buy_volume>("buy_volume"),
        json::field<&ChartJsonBar::sell_volume>("sell_volume"),
        json::field<&ChartJsonBar::levels>("levels"),
    };
    static const json::RecordDesc d("ChartJsonBar", f);
    return d;
}

const json::RecordDesc& json_record(ChartJsonRoot*) {
    static const json::FieldDesc f[] = {
        json::field<&ChartJsonRoot::symbol>("symbol"),
        json::field<&ChartJsonRoot::ohlc>("ohlc", json::required),
    };
    static const json::RecordDesc d("ChartJsonRoot", f);
    return d;
}

// Saturating conversion: casting a NaN or an out-of-range double to an integer is undefined in
// C++, so those cases are settled before the cast.
std::int64_t round_to_i64(double q) noexcept {
    if (std::isnan(q))
        return 0;
    const double r = std::round(q); // halves away from zero
    // 2^63 is exact as a double while the largest int64 is not, hence >= here; -2^63 itself fits,
    // hence the strict test below.
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (r < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// With a tick of 0.25, a price of 100.30 gives 401.2 and so tick 401.
std::int64_t price_to_tick(double price, double tick_size) noexcept { return round_to_i64(price / tick_size); }

std::vector<CandleBar> candles_of(const std::vector<ChartJsonBar>& bars) {
    std::vector<CandleBar> out(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const ChartJsonBar& b = bars[i];
        out[i] = CandleBar{b.time, b.open, b.high, b.low, b.close, b.volume, b.buy_volume, b.sell_volume};
    }
    return out;
}

// Levels keep their source order and are not merged: at tick 0.25, prices 100.25 and 100.30 stay
// two entries, both at tick 401.
FootprintData footprint_of(const std::vector<ChartJsonBar>& bars, double tick_size) {
    FootprintData fp;
    fp.tick_size = tick_size;
    fp.bars.resize(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto& levels = bars[i].levels;
        BarLevels& out = fp.bars[i];
        out.resize(levels.size());
        for (std::size_t j = 0; j < levels.size(); ++j)
            out[j] = LevelVolume{price_to_tick(levels[j].p, tick_size), levels[j].bv, levels[j].sv, levels[j].tc};
    }
    return fp;
}

} // namespace quorvane_engine_core::chart_v2
