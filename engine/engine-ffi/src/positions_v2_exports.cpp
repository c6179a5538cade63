// Positions table: the service's positions snapshot as fixed-width records with the option
// kind decoded, a multiplier safe to multiply by, and the portfolio totals.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "table_storage.h"
#include "quorvane/engine/trading_codes.h"

#include <string>
#include <vector>

// Callers read these rows by fixed offset, so a field added, resized or moved must keep 112 bytes
// with strike at byte 72, or the build stops here.
static_assert(sizeof(QuorvanePositionsV2Row) == 112 && offsetof(QuorvanePositionsV2Row, strike) == 72,
              "positions row layout");

namespace quorvane_engine_ffi::positions_v2 {

// The document's shape and its reading, this file's own.
namespace {

namespace json = quorvane_engine_core::json;

struct PositionsJsonRow {
    std::string symbol;
    // A member missing from the document keeps the value given here: a multiplier of 1, a rate of
    // 0.05 and zero for the other numbers.
    double qty = 0, avg = 0, mark = 0, pnl_u = 0, pnl_r = 0, mult = 1;
    std::string kind;
    double strike = 0, dte = 0, iv = 0, spot = 0, rate = 0.05;
};

struct PositionsJsonRoot {
    std::vector<PositionsJsonRow> positions;
};

// The pointer parameter is unnamed and only selects the overload for its row type. Table and
// descriptor are both static, so the returned reference stays valid after the call.
const json::RecordDesc& json_record(PositionsJsonRow*) {
    using R = PositionsJsonRow;
    static const json::FieldDesc f[] = {
        json::field<&R::symbol>("symbol"), json::field<&R::qty>("qty"),     json::field<&R::avg>("avg"),
        json::field<&R::mark>("mark"),     json::field<&R::pnl_u>("pnl_u"), json::field<&R::pnl_r>("pnl_r"),
        json::field<&R::mult>("mult"),     json::field<&R::kind>("kind"),   json::field<&R::strike>("strike"),
        json::field<&R::dte>("dte"),       json::field<&R::iv>("iv"),       json::field<&R::spot>("spot"),
        json::field<&R::rate>("rate"),
    };
    static const json::RecordDesc d("PositionsJsonRow", f);
    return d;
}

const json::RecordDesc& json_record(PositionsJsonRoot*) {
    static const json::FieldDesc f[] = {json::field<&PositionsJsonRoot::positions>("positions")};
    static const json::RecordDesc d("PositionsJsonRoot", f);
    return d;
}

} // namespace

} // namespace quorvane_engine_ffi::positions_v2

extern "C" QuorvanePositionsV2Workspace* quorvane_positions_v2_compute_workspace_from_json(const char* positions_json) {
    using namespace quorvane_engine_ffi;
    const auto body = [&](frame::Failure& fail, frame::Texts<1> t) -> QuorvanePositionsV2Workspace* {
        positions_v2::PositionsJsonRoot root;
        // A document that cannot be read ends the call before any workspace is built, so there is
        // nothing to free on this path.
        if (!fail.read_json(t[0], root))
            return nullptr;
        using H = QuorvanePositionsV2Workspace;
        return frame::build<H>(table_storage::free_rows_and_header<H>, [&](H& w) {
            H* h = &w;
            auto* rows = table_storage::attach_rows(*h, h->rows, root.positions.size());
            h->row_count = root.positions.size();
            for (std::size_t i = 0; i < root.positions.size(); ++i) {
                const auto& in = root.positions[i];
                QuorvanePositionsV2Row& r = rows[i];
                table_storage::copy_marked(r.symbol, sizeof r.symbol, in.symbol, r.text_cut, 1);
                r.qty = in.qty;
                r.avg = in.avg;
                r.mark = in.mark;
                r.pnl_u = in.pnl_u;
                r.pnl_r = in.pnl_r;
                // Zero, negative and NaN all fail the comparison and become 1, so such a row still
                // counts at its plain quantity times mark.
                r.mult = in.mult > 0 ? in.mult : 1.0;
                r.kind = quorvane_engine_core::trading_codes::option_kind(in.kind);
                r.strike = in.strike;
                r.dte = in.dte;
                r.iv = in.iv;
                r.spot = in.spot;
                r.rate = in.rate;
                // Uses the corrected multiplier, not the one read: qty 2, mark 3.5 and mult 100
                // add 700, and the same row with mult 0 adds 7. A negative qty lowers the total.
                h->net_liq += r.mult * (r.qty * r.mark);
                // The profit figures are summed as the service sent them; no multiplier is applied
                // here.
                h->pnl_u_total += r.pnl_u;
                h->pnl_r_total += r.pnl_r;
            }
        });
    };
    return frame::workspace("positions_v2", {{"positions_json", positions_json}}, body);
}

extern "C" void quorvane_positions_v2_free_workspace(QuorvanePositionsV2Workspace* w) {
    // Releases rows and header together, with the same function the compute call hands to the
    // builder.
    quorvane_engine_ffi::table_storage::free_rows_and_header(w);
}
