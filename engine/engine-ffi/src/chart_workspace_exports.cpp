// Exported chart workspace: reads the chart history, runs the chart computations and lays
// the Heikin-Ashi bars and clusters out as C records.
#include "chart_inputs.h"
#include "quorvane/engine/chart_workspace.h"
#include "ffi_frame.h"
#include "quorvane_engine.h"

#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace cv2 = quorvane_engine_core::chart_v2;
namespace alg = quorvane_engine_core::chart_v2::algorithms;
namespace frame = quorvane_engine_ffi::frame;
namespace chart_inputs = quorvane_engine_ffi::chart_inputs;

// The caller sees `pub`; the rest owns what it points to, and keeps what a later document that
// shares this one's text up to its last bar needs to be read from there on: where that bar
// begins, whether the root named its symbol before the bars, and the heaviest level of each bar
// that has levels (by bar index), the only level a cluster at a swing takes.
struct ChartHandle {
    // Must stay the first member: the exports hand out its address and cast it back to the whole
    // handle.
    QuorvaneChartV2Workspace pub{};
    // These three start out null so that a handle can be destroyed when only part of it was laid
    // out. `clusters` also stays null when none are found, so the destructor relies on free_array
    // accepting null.
    char* symbol = nullptr;
    QuorvaneChartV2HaBar* bars = nullptr;
    QuorvaneChartV2Cluster* clusters = nullptr;
    std::size_t last_bar_at = 0;
    bool symbol_before_bars = false;
    std::vector<std::pair<std::size_t, cv2::LevelVolume>> heaviest;
    ~ChartHandle() {
        frame::free_array(symbol);
        frame::free_array(bars);
        frame::free_array(clusters);
    }
};
static_assert(offsetof(ChartHandle, pub) == 0);

// The heaviest level of each of `bars` that has levels, numbered from `first`.
void add_heaviest(const std::vector<cv2::ChartJsonBar>& bars, std::size_t first, double tick_size,
                  std::vector<std::pair<std::size_t, cv2::LevelVolume>>& out) {
    cv2::BarLevels levels;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Bars without levels must be skipped, because the result of heaviest_level is
        // dereferenced unchecked below. They get no entry, so the list can be shorter than the
        // bars and each entry carries its own index.
        if (bars[i].levels.empty())
            continue;
        levels.clear();
        for (const auto& l : bars[i].levels)
            levels.push_back({cv2::price_to_tick(l.p, tick_size), l.bv, l.sv, l.tc});
        // `first` shifts the index to the bar's place in the whole chart: for a tail read after 99
        // kept bars, its bar 0 is recorded as 99.
        out.emplace_back(first + i, *alg::clusters::heaviest_level(levels));
    }
}

// Runs the chart computations over `candles` and lays the result out in `h`. A cluster at a
// swing takes its bar's heaviest level, so the footprint handed to the clusters holds that level
// alone for each bar that has levels.
void lay_out(ChartHandle& w, const std::vector<cv2::CandleBar>& candles, std::string_view symbol, double tick_size) {
    ChartHandle* h = &w;
    const std::size_t n = candles.size();
    const auto ha = alg::heikin_ashi::to_heikin_ashi(candles.data(), n);
    const auto classes = alg::climax::classify(candles.data(), n);
    // Starting from the infinities lets the first bar set both limits. Both callers refuse
    // documents without bars, so they are replaced before being published. The range covers the
    // Heikin-Ashi lows and highs, not those of the raw candles.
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
        // The raw prices are kept beside the Heikin-Ashi ones because the tail export rebuilds its
        // candles from these records.
        b.close = candles[i].close;
        b.open = candles[i].open;
        b.high = candles[i].high;
        b.low = candles[i].low;
        b.volume = ha[i].volume;
        b.buy_volume = ha[i].buy_volume;
        b.sell_volume = ha[i].sell_volume;
        // 0 means no climax, so a class is stored one higher: class 0 becomes tier 1.
        b.climax_tier = classes[i] ? static_cast<std::uint8_t>(*classes[i] + 1) : 0;
        highs[i] = candles[i].high;
        lows[i] = candles[i].low;
    }
    cv2::FootprintData fp;
    fp.tick_size = tick_size;
    fp.bars.resize(n);
    // Each index must be below n, the size just given to fp.bars; both callers number the entries
    // by candle position.
    for (const auto& [i, level] : h->heaviest)
        fp.bars[i].push_back(level);
    const auto found = alg::clusters::detect_at_swings(fp, highs.data(), n, lows.data(), n, alg::clusters::kLookback,
                                                       alg::clusters::kMinVolume);
    if (!found.empty()) {
        h->clusters = frame::alloc_array<QuorvaneChartV2Cluster>(found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            QuorvaneChartV2Cluster& c = h->clusters[i];
            c.bar_index = static_cast<std::uint32_t>(found[i].bar_index);
            // Turns the tick index back into a price: tick 401 at a tick size of 0.25 gives
            // 100.25.
            c.price = tick_size * static_cast<double>(found[i].tick);
            c.buy_volume = found[i].buy_volume;
            c.sell_volume = found[i].sell_volume;
            // Equal buy and sell volumes count as sell dominant.
            c.sell_dominant = found[i].buy_volume > found[i].sell_volume ? 0 : 1;
        }
    }
    // The symbol is a view into the caller's argument, so the workspace needs a copy that outlives
    // the call.
    h->symbol = chart_inputs::copy_symbol(symbol);
    // The public record only borrows these pointers; the handle's own members are the ones the
    // destructor releases.
    h->pub.symbol = h->symbol;
    h->pub.tick_size = tick_size;
    h->pub.price_min = lo;
    h->pub.price_max = hi;
    h->pub.bars = h->bars;
    h->pub.bar_count = n;
    h->pub.clusters = h->clusters;
    h->pub.cluster_count = found.size();
}

} // namespace

extern "C" QuorvaneChartV2Workspace*
quorvane_chart_v2_compute_workspace_from_json(const char* symbol, const char* chart_json, double tick_size) {
    const auto tick_ok = [&](const frame::Failure& fail) { return chart_inputs::check_tick_size(fail, tick_size); };
    const auto body = [&](frame::Failure& fail, frame::Texts<2> t) -> QuorvaneChartV2Workspace* {
        chart_inputs::ChartDocument doc;
        if (!chart_inputs::read_chart_document(fail, t[0], t[1], doc) || !chart_inputs::check_bar_times(fail, doc))
            return nullptr;
        const std::vector<cv2::CandleBar> candles = cv2::candles_of(doc.root.ohlc);
        // The build is given the destroy function as its cleanup, so the handle's destructor
        // releases whatever lay_out had already allocated.
        ChartHandle* h = frame::build<ChartHandle>(frame::destroy<ChartHandle>, [&](ChartHandle& w) {
            w.last_bar_at = doc.last_bar_at;
            w.symbol_before_bars = doc.symbol_before_bars;
            add_heaviest(doc.root.ohlc, 0, tick_size, w.heaviest);
            lay_out(w, candles, doc.symbol, tick_size);
        });
        return &h->pub;
    };
    return frame::workspace("chart_v2", tick_ok,
                            {chart_inputs::symbol_arg(symbol), chart_inputs::chart_json_arg(chart_json)}, body);
}

// Computes the chart of a longer document from an earlier workspace and the text from that
// document's last bar on. It saves reading the earlier bars again, but the chart computations
// still run over all candles. The base is only read; the result owns its own copies, so the two
// are freed separately and in either order.
extern "C" QuorvaneChartV2Workspace*
quorvane_chart_v2_compute_workspace_from_json_tail(const QuorvaneChartV2Workspace* base, const char* symbol,
                                                   const char* chart_json_tail, double tick_size) {
    // Runs before the body, which casts and reads `base` without checking it again.
    const auto pre = [&](const frame::Failure& fail) {
        if (!chart_inputs::check_tick_size(fail, tick_size))
            return false;
        if (!base) {
            fail("base workspace is null");
            return false;
        }
        const auto* b = reinterpret_cast<const ChartHandle*>(base);
        // An offset of 0 marks a base whose bars were not a member of the root object, so there is
        // no position to go on from.
        if (b->last_bar_at == 0 || b->pub.bar_count == 0) {
            fail("base workspace has no place its document may go on from");
            return false;
        }
        // The heaviest levels taken over from the base are stored as tick indices, which mean the
        // same prices only at the same tick size.
        if (!(b->pub.tick_size == tick_size)) {
            fail("tick_size is not the base workspace's");
            return false;
        }
        return true;
    };
    const auto body = [&](frame::Failure& fail, frame::Texts<2> t) -> QuorvaneChartV2Workspace* {
        const auto* b = reinterpret_cast<const ChartHandle*>(base);
        chart_inputs::ChartDocument doc;
        if (!chart_inputs::read_chart_tail(t[1], b->symbol_before_bars, doc))
            return fail("chart_json_tail does not read as the rest of the base workspace's document");
        // Only the tail's bars need checking; the kept ones passed when the base was built.
        if (!chart_inputs::check_bar_times(fail, doc))
            return nullptr;
        doc.symbol = t[0];
        // The bars before the base's last one are the head's, as the base read them.
        const std::size_t kept = b->pub.bar_count - 1;
        // The base's last bar is dropped because the tail begins with it and may have changed it.
        // A base of 100 bars and a tail of 2 give 99 + 2 = 101 candles.
        std::vector<cv2::CandleBar> candles;
        candles.reserve(kept + doc.root.ohlc.size());
        for (std::size_t i = 0; i < kept; ++i) {
            const QuorvaneChartV2HaBar& r = b->bars[i];
            // Uses the raw prices, not the ha_ fields, or the smoothing would be applied twice.
            // Time and volumes were stored from the Heikin-Ashi bars, so this relies on that
            // conversion passing them through unchanged.
            candles.push_back(
                cv2::CandleBar{r.time, r.open, r.high, r.low, r.close, r.volume, r.buy_volume, r.sell_volume});
        }
        for (const cv2::ChartJsonBar& r : doc.root.ohlc)
            candles.push_back(
                cv2::CandleBar{r.time, r.open, r.high, r.low, r.close, r.volume, r.buy_volume, r.sell_volume});
        ChartHandle* h = frame::build<ChartHandle>(frame::destroy<ChartHandle>, [&](ChartHandle& w) {
            // The tail's offset counts from the base's last bar, so the sum is a position in the
            // whole document: 5000 + 130 gives 5130. With a single bar in the tail the second part
            // is 0 and the place stays. This lets the result serve as the base of a further tail.
            w.last_bar_at = b->last_bar_at + doc.last_bar_at;
            w.symbol_before_bars = b->symbol_before_bars;
            // The entry of the base's last bar is left out because the tail's reading of that bar
            // adds its own; keeping both would give the bar two levels.
            for (const auto& entry : b->heaviest)
                if (entry.first < kept)
                    w.heaviest.push_back(entry);
            add_heaviest(doc.root.ohlc, kept, tick_size, w.heaviest);
            lay_out(w, candles, doc.symbol, tick_size);
        });
        return &h->pub;
    };
    return frame::workspace("chart_v2", pre, {chart_inputs::symbol_arg(symbol), {"chart_json_tail", chart_json_tail}},
                            body);
}

// Tells the caller where to cut the next document for the tail export; 0 means there is no such
// place, or no workspace, and the document has to be read whole.
extern "C" size_t quorvane_chart_v2_workspace_last_bar_at(const QuorvaneChartV2Workspace* workspace) {
    return workspace ? reinterpret_cast<const ChartHandle*>(workspace)->last_bar_at : 0;
}

extern "C" void quorvane_chart_v2_free_workspace(QuorvaneChartV2Workspace* workspace) {
    // The cast back to the handle is essential: destroying only the public record would skip the
    // destructor that releases the arrays.
    frame::destroy(reinterpret_cast<ChartHandle*>(workspace));
}
