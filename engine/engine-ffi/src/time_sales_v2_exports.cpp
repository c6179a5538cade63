// Time-and-sales table: one symbol's recorded tape as fixed-width prints with the aggressor
// side decoded, plus the tape's price range, net signed volume and total volume. The same
// free function releases the options-chain result, whose bookkeeping sits in the same places.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "table_storage.h"
#include "quorvane/engine/trading_codes.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

static_assert(sizeof(QuorvaneTimeSalesV2Print) == 24, "print record layout");
static_assert(offsetof(QuorvaneTimeSalesV2Workspace, rows_capacity_) ==
                      offsetof(QuorvaneOptionsChainV2Workspace, rows_capacity_) &&
                  offsetof(QuorvaneTimeSalesV2Workspace, symbol_length_) ==
                      offsetof(QuorvaneOptionsChainV2Workspace, symbol_length_),
              "tape and chain results keep their storage in the same places");

namespace quorvane_engine_ffi::time_sales_v2 {

namespace json = quorvane_engine_core::json;

struct TapeJsonPrint {
    std::int64_t ts = 0;
    double p = 0;
    std::uint32_t s = 0;
    std::string side;
};

struct TapeJsonRoot {
    std::optional<std::string> symbol;
    table_storage::RowStream<TapeJsonPrint> prints;
};

const json::RecordDesc& json_record(TapeJsonPrint*) {
    static const json::FieldDesc f[] = {
        json::field<&TapeJsonPrint::ts>("ts"),
        json::field<&TapeJsonPrint::p>("p"),
        json::field<&TapeJsonPrint::s>("s"),
        json::field<&TapeJsonPrint::side>("side"),
    };
    static const json::RecordDesc d("TapeJsonPrint", f);
    return d;
}

const json::RecordDesc& json_record(TapeJsonRoot*) {
    static const json::FieldDesc f[] = {
        json::field<&TapeJsonRoot::symbol>("symbol"),
        table_storage::streamed_rows<TapeJsonRoot, TapeJsonPrint, &TapeJsonRoot::prints>("prints"),
    };
    static const json::RecordDesc d("TapeJsonRoot", f);
    return d;
}

} // namespace quorvane_engine_ffi::time_sales_v2

extern "C" QuorvaneTimeSalesV2Workspace* quorvane_time_sales_v2_compute_workspace_from_json(const char* symbol,
                                                                                            const char* tape_json) {
    using namespace quorvane_engine_ffi;
    namespace codes = quorvane_engine_core::trading_codes;
    return frame::workspace("time_sales_v2", {{"symbol", symbol}, {"tape_json", tape_json}},
                            [&](frame::Failure& fail, frame::Texts<2> t) -> QuorvaneTimeSalesV2Workspace* {
                                const std::string sym_copy(t[0]);
                                const std::string tape(t[1]);
                                struct Gather {
                                    table_storage::Records<QuorvaneTimeSalesV2Print> rows;
                                    double lo = std::numeric_limits<double>::infinity();
                                    double hi = -std::numeric_limits<double>::infinity();
                                    double net = 0, total = 0;
                                } g;
                                time_sales_v2::TapeJsonRoot root;
                                root.prints.context = &g;
                                root.prints.take = [](void* ctx, const time_sales_v2::TapeJsonPrint& in) {
                                    auto& g = *static_cast<Gather*>(ctx);
                                    QuorvaneTimeSalesV2Print r{};
                                    r.side = codes::print_side(in.side);
                                    if (in.p > 0) {
                                        g.lo = in.p < g.lo ? in.p : g.lo;
                                        g.hi = in.p > g.hi ? in.p : g.hi;
                                    }
                                    if (r.side == 0)
                                        g.net += in.s;
                                    else if (r.side == 1)
                                        g.net -= in.s;
                                    g.total += in.s;
                                    r.ts = in.ts;
                                    r.price = in.p;
                                    r.size = in.s;
                                    g.rows.push_back(r);
                                };
                                if (!fail.read_json(tape, root))
                                    return nullptr;
                                if (g.rows.empty())
                                    return fail("tape has zero prints");
                                const std::string& sym = root.symbol ? *root.symbol : sym_copy;
                                if (sym.find('\0') != std::string::npos)
                                    return fail("symbol contains an interior NUL byte");

                                auto* h = frame::build<QuorvaneTimeSalesV2Workspace>(
                                    quorvane_time_sales_v2_free_workspace, [&](auto& w) {
                                        table_storage::attach_records(w, w.prints, g.rows);
                                        table_storage::attach_symbol(w, sym);
                                    });
                                h->print_count = g.rows.size();
                                h->min_price = std::isfinite(g.lo) ? g.lo : 0.0;
                                h->max_price = std::isfinite(g.hi) ? g.hi : 0.0;
                                h->net_delta = g.net;
                                h->total_volume = g.total;
                                return h;
                            });
}

extern "C" void quorvane_time_sales_v2_free_workspace(QuorvaneTimeSalesV2Workspace* w) {
    if (!w)
        return;
    quorvane_engine_ffi::frame::free_array(w->rows_buffer_);
    quorvane_engine_ffi::frame::free_array(w->symbol_buffer_);
    quorvane_engine_ffi::frame::destroy(w);
}

// One function under two names: the chain's header keeps its storage where the tape's does.
extern "C" void quorvane_options_chain_v2_free_workspace(QuorvaneOptionsChainV2Workspace* w) {
    quorvane_time_sales_v2_free_workspace(reinterpret_cast<QuorvaneTimeSalesV2Workspace*>(w));
}
