// Time-and-sales table: one symbol's recorded tape as fixed-width prints with the aggressor
// side decoded, plus the tape's price range, net signed volume and total volume. Sizes may be
// fractional (crypto tapes): the record keeps its whole-count field, flagged when inexact, and
// the exact sizes follow the records in the same storage, so the free function, which also
// releases the options-chain result (its bookkeeping sits in the same places), frees them too.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "table_storage.h"
#include "quorvane/engine/trading_codes.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

static_assert(sizeof(QuorvaneTimeSalesV2Print) == 24, "print record layout");
static_assert(offsetof(QuorvaneTimeSalesV2Workspace, rows_capacity_) ==
                      offsetof(QuorvaneOptionsChainV2Workspace, rows_capacity_) &&
                  offsetof(QuorvaneTimeSalesV2Workspace, symbol_length_) ==
                      offsetof(QuorvaneOptionsChainV2Workspace, symbol_length_),
              "tape and chain results keep their storage in the same places");

namespace quorvane_engine_ffi::time_sales_v2 {

// The document's shape and its reading, this file's own.
namespace {

namespace json = quorvane_engine_core::json;

// The side is looked up as it is read, so no print text is copied into a string of its own;
// an absent side reads as the empty one would.
struct TapeJsonPrint {
    std::int64_t ts = 0;
    double p = 0;
    double s = 0;
    std::uint8_t side = quorvane_engine_core::trading_codes::print_side({});
};

struct TapeJsonRoot {
    std::optional<std::string> symbol;
    table_storage::RowStream<TapeJsonPrint> prints;
};

const json::RecordDesc& json_record(TapeJsonPrint*) {
    static const json::FieldDesc f[] = {
        json::field<&TapeJsonPrint::ts>("ts"),
        json::field<&TapeJsonPrint::p>("p"),
        // Any number of zero or more: a fractional size is a real print, a negative one is not.
        json::FieldDesc{"s", false,
                        [](json::Reader& r, void* obj) {
                            double& s = static_cast<TapeJsonPrint*>(obj)->s;
                            if (!r.read_double(s, "a size"))
                                return false;
                            if (!(s >= 0) || !std::isfinite(s))
                                return r.fail("invalid value: a negative or non-finite size, expected a size of "
                                              "zero or more");
                            return true;
                        }},
        json::FieldDesc{"side", false,
                        [](json::Reader& r, void* obj) {
                            std::string_view v;
                            if (!r.read_string_view(v))
                                return false;
                            static_cast<TapeJsonPrint*>(obj)->side = quorvane_engine_core::trading_codes::print_side(v);
                            return true;
                        }},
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

// The whole count the record carries: nearest whole, halves away from zero, at most the
// field's largest value. `s` is a checked size (finite, zero or more); below the cap its
// fraction is exact, so the rounding is a compare rather than a call into the maths library.
std::uint32_t whole_size(double s) {
    if (s >= 4294967295.0)
        return 4294967295u;
    const auto whole = static_cast<std::uint32_t>(s);
    return whole + (s - static_cast<double>(whole) >= 0.5 ? 1u : 0u);
}

// The print records followed by the exact sizes, in one allocation described by the header's
// row bookkeeping.
void attach_prints(QuorvaneTimeSalesV2Workspace& h, const table_storage::Records<QuorvaneTimeSalesV2Print>& rows,
                   const table_storage::Records<double>& sizes) {
    static_assert(sizeof(QuorvaneTimeSalesV2Print) % alignof(double) == 0, "sizes follow the records aligned");
    const std::size_t n = rows.size();
    auto* block = table_storage::alloc_to_fill<unsigned char>(n * (sizeof(QuorvaneTimeSalesV2Print) + sizeof(double)));
    auto* prints = reinterpret_cast<QuorvaneTimeSalesV2Print*>(block);
    auto* exact = reinterpret_cast<double*>(block + n * sizeof(QuorvaneTimeSalesV2Print));
    rows.copy_to(prints);
    sizes.copy_to(exact);
    h.prints = prints;
    h.exact_sizes = exact;
    h.rows_capacity_ = n;
    h.rows_buffer_ = block;
    h.rows_length_ = n;
}

} // namespace

} // namespace quorvane_engine_ffi::time_sales_v2

extern "C" QuorvaneTimeSalesV2Workspace* quorvane_time_sales_v2_compute_workspace_from_json(const char* symbol,
                                                                                            const char* tape_json) {
    using namespace quorvane_engine_ffi;
    const auto body = [&](frame::Failure& fail, frame::Texts<2> t) -> QuorvaneTimeSalesV2Workspace* {
        const std::string sym_copy(t[0]);
        struct Gather {
            table_storage::Records<QuorvaneTimeSalesV2Print> rows;
            table_storage::Records<double> sizes;
            double lo = std::numeric_limits<double>::infinity();
            double hi = -std::numeric_limits<double>::infinity();
            double net = 0, total = 0;
        } g;
        time_sales_v2::TapeJsonRoot root;
        root.prints.context = &g;
        root.prints.take = [](void* ctx, const time_sales_v2::TapeJsonPrint& in) {
            auto& g = *static_cast<Gather*>(ctx);
            QuorvaneTimeSalesV2Print r{};
            r.side = in.side;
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
            r.size = time_sales_v2::whole_size(in.s);
            r.size_inexact = static_cast<double>(r.size) != in.s ? 1 : 0;
            g.rows.push_back(r);
            g.sizes.push_back(in.s);
        };
        if (!fail.read_json(t[1], root))
            return nullptr;
        if (g.rows.empty())
            return fail("tape has zero prints");
        const std::string& sym = root.symbol ? *root.symbol : sym_copy;
        if (sym.find('\0') != std::string::npos)
            return fail("symbol contains an interior NUL byte");

        auto* h = frame::build<QuorvaneTimeSalesV2Workspace>(quorvane_time_sales_v2_free_workspace, [&](auto& w) {
            time_sales_v2::attach_prints(w, g.rows, g.sizes);
            table_storage::attach_symbol(w, sym);
        });
        h->print_count = g.rows.size();
        h->min_price = std::isfinite(g.lo) ? g.lo : 0.0;
        h->max_price = std::isfinite(g.hi) ? g.hi : 0.0;
        h->net_delta = g.net;
        h->total_volume = g.total;
        return h;
    };
    return frame::workspace("time_sales_v2", {{"symbol", symbol}, {"tape_json", tape_json, true}}, body);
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
