// Exported footprint workspace: per bar the levels merged on the tick grid, its point of
// control and volumes, laid out as C records with one row block for all bars.
#include "chart_inputs.h"
#include "ffi_frame.h"
#include "quorvane/engine/footprint_workspace.h"
#include "quorvane_engine.h"

#include <limits>

namespace {

namespace cv2 = quorvane_engine_core::chart_v2;
namespace fv2 = quorvane_engine_core::footprint_v2;
namespace frame = quorvane_engine_ffi::frame;
namespace chart_inputs = quorvane_engine_ffi::chart_inputs;

// Turns chart JSON into a footprint workspace that the caller holds as a pointer to pub and later
// hands to the free function. The compute call checks the parsed document, merges the levels of
// all bars into one vector, then copies the rows and bar values into C arrays owned by this
// handle. A bar does not own its rows but points into the shared block, so its rows live exactly
// as long as the handle. The destructor releases the symbol, the bar array and the row block.
struct FootprintHandle {
    QuorvaneFootprintV2Workspace pub{};
    char* symbol = nullptr;
    QuorvaneFootprintV2Bar* bars = nullptr;
    QuorvaneFootprintV2VapRow* rows = nullptr; // every bar's rows, back to back
    ~FootprintHandle() {
        frame::free_array(symbol);
        frame::free_array(bars);
        frame::free_array(rows);
    }
};
// Callers receive the address of pub, and the free function casts it straight back to the handle,
// which works only while pub sits at offset zero.
static_assert(offsetof(FootprintHandle, pub) == 0);

} // namespace

extern "C" QuorvaneFootprintV2Workspace*
quorvane_footprint_v2_compute_workspace_from_json(const char* symbol, const char* chart_json, double tick_size) {
    const auto tick_ok = [&](const frame::Failure& fail) { return chart_inputs::check_tick_size(fail, tick_size); };
    const auto body = [&](frame::Failure& fail, frame::Texts<2> t) -> QuorvaneFootprintV2Workspace* {
        chart_inputs::ChartDocument doc;
        if (!chart_inputs::read_chart_document(fail, t[0], t[1], doc) || !chart_inputs::check_bar_times(fail, doc))
            return nullptr;
        const cv2::ChartJsonRoot& root = doc.root;

        const std::size_t n = root.ohlc.size();
        // Merge every bar first so that the row block is allocated once at its final size.
        std::vector<fv2::FootprintRow> all_rows;
        // One entry more than there are bars: bar i owns the rows from first_row[i] up to, but not
        // including, first_row[i + 1]. Merged counts of 3, 0 and 2 give 0, 3, 3, 5, so the middle
        // bar has none.
        std::vector<std::size_t> first_row(n + 1);
        {
            std::vector<fv2::FootprintRow> bar_rows;
            std::vector<std::pair<std::int64_t, std::uint32_t>> scratch;
            std::size_t levels = 0;
            for (const auto& b : root.ohlc)
                levels += b.levels.size();
            all_rows.reserve(levels);
            for (std::size_t i = 0; i < n; ++i) {
                first_row[i] = all_rows.size();
                const auto& lv = root.ohlc[i].levels;
                // bar_rows is reused from bar to bar, so this relies on merge_levels replacing its
                // contents; rows left over from the previous bar would be appended a second time
                // below.
                fv2::merge_levels(lv.data(), lv.size(), tick_size, bar_rows, scratch);
                all_rows.insert(all_rows.end(), bar_rows.begin(), bar_rows.end());
            }
            first_row[n] = all_rows.size();
        }
        // Also taken when the chart has no bars at all. If just some bars lack levels the call
        // goes on, and those bars get a null row pointer.
        if (all_rows.empty())
            return fail("no bar had any per-level VAP rows \xE2\x80\x94 feed lacks footprint data");

        FootprintHandle* h = frame::build<FootprintHandle>(frame::destroy<FootprintHandle>, [&](FootprintHandle& w) {
            FootprintHandle* h = &w;
            h->bars = frame::alloc_array<QuorvaneFootprintV2Bar>(n);
            h->rows = frame::alloc_array<QuorvaneFootprintV2VapRow>(all_rows.size());
            for (std::size_t r = 0; r < all_rows.size(); ++r) {
                QuorvaneFootprintV2VapRow& row = h->rows[r];
                // Computed from the integer tick and not by adding up steps, so no rounding error
                // builds up from row to row: tick 18001 at a tick_size of 0.25 gives 4500.25.
                row.price = tick_size * static_cast<double>(all_rows[r].tick);
                row.buy_volume = all_rows[r].buy_volume;
                row.sell_volume = all_rows[r].sell_volume;
                row.trade_count = all_rows[r].trade_count;
            }
            // lo starts at plus infinity and hi at minus infinity, so the first real price
            // replaces both. At least one bar is visited, because all_rows is not empty here.
            double lo = std::numeric_limits<double>::infinity(), hi = -lo, total_delta = 0, total_volume = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const cv2::ChartJsonBar& jb = root.ohlc[i];
                if (jb.low < lo)
                    lo = jb.low;
                if (jb.high > hi)
                    hi = jb.high;
                total_volume += jb.volume;
                const std::size_t r0 = first_row[i], count = first_row[i + 1] - r0;
                double buy = 0, sell = 0;
                for (std::size_t r = r0; r < r0 + count; ++r) {
                    buy += all_rows[r].buy_volume;
                    sell += all_rows[r].sell_volume;
                }
                QuorvaneFootprintV2Bar& b = h->bars[i];
                b.time = jb.time;
                b.open = jb.open;
                b.high = jb.high;
                b.low = jb.low;
                b.close = jb.close;
                b.volume = jb.volume;
                // A positive volume from the chart wins over the sum of the bar's rows, and the
                // two sides are chosen separately. With chart volumes of 0 bought and 40 sold, and
                // rows adding up to 55 and 38, the bar gets 55 and 40 and a delta of 15.
                b.buy_volume = jb.buy_volume > 0 ? jb.buy_volume : buy;
                b.sell_volume = jb.sell_volume > 0 ? jb.sell_volume : sell;
                b.delta = b.buy_volume - b.sell_volume;
                // Gets the bar's own slice, so the index counts from r0 and belongs with b.rows,
                // not with the shared block.
                b.poc_index = fv2::point_of_control(all_rows.data() + r0, count);
                // Without this test, a bar with no rows would point at the next bar's first row or
                // at the end of the block.
                b.rows = count ? h->rows + r0 : nullptr;
                b.row_count = count;
                total_delta += b.delta;
            }
            h->symbol = chart_inputs::copy_symbol(doc.symbol);
            // pub repeats the pointers for the caller; the destructor frees through the handle's
            // own members, so both must name the same memory.
            h->pub.symbol = h->symbol;
            h->pub.tick_size = tick_size;
            h->pub.price_min = lo;
            h->pub.price_max = hi;
            h->pub.total_delta = total_delta;
            h->pub.total_volume = total_volume;
            h->pub.bars = h->bars;
            h->pub.bar_count = n;
        });
        return &h->pub;
    };
    return frame::workspace("footprint_v2", tick_ok,
                            {chart_inputs::symbol_arg(symbol), chart_inputs::chart_json_arg(chart_json)}, body);
}

extern "C" void quorvane_footprint_v2_free_workspace(QuorvaneFootprintV2Workspace* workspace) {
    // The pointer must come from the compute function above. Bar, row and symbol pointers read
    // from the workspace end with it.
    frame::destroy(reinterpret_cast<FootprintHandle*>(workspace));
}
