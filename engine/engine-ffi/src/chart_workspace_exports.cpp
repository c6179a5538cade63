// Exported chart workspace: reads the chart history, runs the chart computations and lays
// the Heikin-Ashi bars and clusters out as C records.
#include "chart_inputs.h"
#include "quorvane/engine/chart_workspace.h"
#include "ffi_frame.h"
#include "quorvane_engine.h"

#include <limits>

namespace {

namespace cv2 = quorvane_engine_core::chart_v2;
namespace alg = quorvane_engine_core::chart_v2::algorithms;
namespace frame = quorvane_engine_ffi::frame;
namespace chart_inputs = quorvane_engine_ffi::chart_inputs;

// The caller sees `pub`; the rest owns what it points to.
struct ChartHandle {
    QuorvaneChartV2Workspace pub{};
    char* symbol = nullptr;
    QuorvaneChartV2HaBar* bars = nullptr;
    QuorvaneChartV2Cluster* clusters = nullptr;
    ~ChartHandle() {
        frame::free_array(symbol);
        frame::free_array(bars);
        frame::free_array(clusters);
    }
};
static_assert(offsetof(ChartHandle, pub) == 0);

} // namespace

extern "C" QuorvaneChartV2Workspace*
quorvane_chart_v2_compute_workspace_from_json(const char* symbol, const char* chart_json, double tick_size) {
    const auto tick_ok = [&](const frame::Failure& fail) { return chart_inputs::check_tick_size(fail, tick_size); };
    const auto body = [&](frame::Failure& fail, frame::Texts<2> t) -> QuorvaneChartV2Workspace* {
        chart_inputs::ChartDocument doc;
        if (!chart_inputs::read_chart_document(fail, t[0], t[1], doc) || !chart_inputs::check_bar_times(fail, doc))
            return nullptr;
        const cv2::ChartJsonRoot& root = doc.root;

        const std::vector<cv2::CandleBar> candles = cv2::candles_of(root.ohlc);
        const std::size_t n = candles.size();
        const auto ha = alg::heikin_ashi::to_heikin_ashi(candles.data(), n);
        const auto classes = alg::climax::classify(candles.data(), n);

        ChartHandle* h = frame::build<ChartHandle>(frame::destroy<ChartHandle>, [&](ChartHandle& w) {
            ChartHandle* h = &w;
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            h->bars = frame::alloc_array<QuorvaneChartV2HaBar>(n);
            std::vector<double> highs(n), lows(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (ha[i].low < lo)
                    lo = ha[i].low;
                if (ha[i].high > hi)
                    hi = ha[i].high;
                QuorvaneChartV2HaBar& b = h->bars[i];
                b.time = ha[i].time;
                b.ha_open = ha[i].open;
                b.ha_high = ha[i].high;
                b.ha_low = ha[i].low;
                b.ha_close = ha[i].close;
                b.close = candles[i].close;
                b.open = candles[i].open;
                b.high = candles[i].high;
                b.low = candles[i].low;
                b.volume = ha[i].volume;
                b.buy_volume = ha[i].buy_volume;
                b.sell_volume = ha[i].sell_volume;
                b.climax_tier = classes[i] ? static_cast<std::uint8_t>(*classes[i] + 1) : 0;
                highs[i] = candles[i].high;
                lows[i] = candles[i].low;
            }
            // Clusters read the levels of swing bars only, so only those bars are converted.
            cv2::FootprintData fp;
            fp.tick_size = tick_size;
            fp.bars.resize(n);
            for (const auto& s : alg::swing::detect_swings(highs.data(), n, lows.data(), n, alg::clusters::kLookback)) {
                cv2::BarLevels& out = fp.bars[s.bar_index];
                if (!out.empty())
                    continue;
                for (const auto& l : root.ohlc[s.bar_index].levels)
                    out.push_back({cv2::price_to_tick(l.p, tick_size), l.bv, l.sv, l.tc});
            }
            const auto found = alg::clusters::detect_at_swings(fp, highs.data(), n, lows.data(), n,
                                                               alg::clusters::kLookback, alg::clusters::kMinVolume);
            if (!found.empty()) {
                h->clusters = frame::alloc_array<QuorvaneChartV2Cluster>(found.size());
                for (std::size_t i = 0; i < found.size(); ++i) {
                    QuorvaneChartV2Cluster& c = h->clusters[i];
                    c.bar_index = static_cast<std::uint32_t>(found[i].bar_index);
                    c.price = tick_size * static_cast<double>(found[i].tick);
                    c.buy_volume = found[i].buy_volume;
                    c.sell_volume = found[i].sell_volume;
                    c.sell_dominant = found[i].buy_volume > found[i].sell_volume ? 0 : 1;
                }
            }
            h->symbol = chart_inputs::copy_symbol(doc.symbol);
            h->pub.symbol = h->symbol;
            h->pub.tick_size = tick_size;
            h->pub.price_min = lo;
            h->pub.price_max = hi;
            h->pub.bars = h->bars;
            h->pub.bar_count = n;
            h->pub.clusters = h->clusters;
            h->pub.cluster_count = found.size();
        });
        return &h->pub;
    };
    return frame::workspace("chart_v2", tick_ok,
                            {chart_inputs::symbol_arg(symbol), chart_inputs::chart_json_arg(chart_json)}, body);
}

extern "C" void quorvane_chart_v2_free_workspace(QuorvaneChartV2Workspace* workspace) {
    frame::destroy(reinterpret_cast<ChartHandle*>(workspace));
}
