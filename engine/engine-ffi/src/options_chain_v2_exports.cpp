// Options-chain table: one expiry's strikes sorted by strike, quotes and greeks taken as the
// document gives them, plus the at-the-money volatility and the selected expiry as a time.
#include "quorvane_engine.h"

#include "quorvane/engine/civil_date.h"
#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "table_storage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

// Callers read the rows straight from memory, so a moved or resized member has to stop the build
// here. The numbers fit seventeen 8-byte doubles and four 4-byte counts, 136 + 16 = 152; ahead of
// put_bid come strike, eight call doubles and two call counts, 72 + 8 = 80.
static_assert(sizeof(QuorvaneOptionsChainV2Row) == 152 && offsetof(QuorvaneOptionsChainV2Row, put_bid) == 80,
              "chain row layout");

namespace quorvane_engine_ffi::options_chain_v2 {

// The document's shape and its reading, this file's own.
namespace {

namespace json = quorvane_engine_core::json;

struct ChainJsonEntry {
    double strike = 0, call_bid = 0, call_ask = 0, call_last = 0;
    std::uint32_t call_volume = 0, call_oi = 0;
    double call_iv = 0, call_delta = 0, call_gamma = 0, call_theta = 0, call_vega = 0;
    double put_bid = 0, put_ask = 0, put_last = 0;
    std::uint32_t put_volume = 0, put_oi = 0;
    double put_iv = 0, put_delta = 0, put_gamma = 0, put_theta = 0, put_vega = 0;
};

// `underlying` is optional so that a document without one can be told from one that names an empty
// string. `selected_expiry` is an index into `expiries`, not a date, and is held as read: its
// range is checked where it is used.
struct ChainJsonRoot {
    std::optional<std::string> underlying;
    double underlying_price = 0;
    std::vector<ChainJsonEntry> entries;
    std::vector<std::string> expiries;
    std::int64_t selected_expiry = 0;
    std::int64_t last_updated_ms = 0;
};

// The pointer parameter is unnamed and never read; its type alone picks this overload over the one
// for the root.
const json::RecordDesc& json_record(ChainJsonEntry*) {
    using E = ChainJsonEntry;
    // Each line ties a document key to a member. Most members share the type double, so a key
    // paired with the wrong member would still compile and quietly fill the wrong column.
    static const json::FieldDesc f[] = {
        json::field<&E::strike>("strike"),           json::field<&E::call_bid>("call_bid"),
        json::field<&E::call_ask>("call_ask"),       json::field<&E::call_last>("call_last"),
        json::field<&E::call_volume>("call_volume"), json::field<&E::call_oi>("call_oi"),
        json::field<&E::call_iv>("call_iv"),         json::field<&E::call_delta>("call_delta"),
        json::field<&E::call_gamma>("call_gamma"),   json::field<&E::call_theta>("call_theta"),
        json::field<&E::call_vega>("call_vega"),     json::field<&E::put_bid>("put_bid"),
        json::field<&E::put_ask>("put_ask"),         json::field<&E::put_last>("put_last"),
        json::field<&E::put_volume>("put_volume"),   json::field<&E::put_oi>("put_oi"),
        json::field<&E::put_iv>("put_iv"),           json::field<&E::put_delta>("put_delta"),
        json::field<&E::put_gamma>("put_gamma"),     json::field<&E::put_theta>("put_theta"),
        json::field<&E::put_vega>("put_vega"),
    };
    // Built from `f`, so it must come after it; both are static because the caller is handed a
    // reference that outlives the call.
    static const json::RecordDesc d("ChainJsonEntry", f);
    return d;
}

const json::RecordDesc& json_record(ChainJsonRoot*) {
    using R = ChainJsonRoot;
    static const json::FieldDesc f[] = {
        json::field<&R::underlying>("underlying"),
        json::field<&R::underlying_price>("underlying_price"),
        json::field<&R::entries>("entries"),
        json::field<&R::expiries>("expiries"),
        json::field<&R::selected_expiry>("selected_expiry"),
        json::field<&R::last_updated_ms>("last_updated_ms"),
    };
    static const json::RecordDesc d("ChainJsonRoot", f);
    return d;
}

// Ascending strike; a strike that is not a number goes after every number, so the order
// stays a strict weak ordering and equal strikes keep their document order.
bool strike_before(const ChainJsonEntry& a, const ChainJsonEntry& b) {
    // With a plain `<`, NaN would count as equal to both 95 and 105 although those two differ,
    // which breaks the ordering std::stable_sort requires. Here 105, NaN, 95 sorts to 95, 105,
    // NaN, and two NaN strikes compare as equal.
    const bool an = std::isnan(a.strike), bn = std::isnan(b.strike);
    if (an || bn)
        return !an && bn;
    return a.strike < b.strike;
}

} // namespace

} // namespace quorvane_engine_ffi::options_chain_v2

extern "C" QuorvaneOptionsChainV2Workspace*
quorvane_options_chain_v2_compute_workspace_from_json(const char* symbol, const char* chain_json) {
    using namespace quorvane_engine_ffi;
    using options_chain_v2::ChainJsonEntry;
    // The texts arrive in the order of the list passed to frame::workspace at the end: t[0] is the
    // symbol, t[1] the chain document. Each refusal returns null before any workspace is built.
    const auto body = [&](frame::Failure& fail, frame::Texts<2> t) -> QuorvaneOptionsChainV2Workspace* {
        const std::string sym_copy(t[0]);
        const std::string chain(t[1]);
        options_chain_v2::ChainJsonRoot root;
        if (!fail.read_json(chain, root))
            return nullptr;
        // The at-the-money scan reads entries[0] without a check of its own, so an empty chain has
        // to stop here.
        if (root.entries.empty())
            return fail("chain has zero strike entries");
        // Sorted before the scan below, which relies on it to settle ties towards the lower
        // strike.
        if (root.entries.size() > 1)
            std::stable_sort(root.entries.begin(), root.entries.end(), options_chain_v2::strike_before);

        // Stays 0 when the underlying price is zero, negative or NaN, or when the nearest strike
        // has no volatility on either side; a neighbouring strike is not tried instead.
        double atm_iv = 0;
        const double under = root.underlying_price;
        if (under > 0) {
            std::size_t best = 0;
            double best_d = std::fabs(root.entries[0].strike - under);
            for (std::size_t i = 1; i < root.entries.size(); ++i) {
                const double d = std::fabs(root.entries[i].strike - under);
                // Strict `<` keeps the earlier row on a tie: with the underlying at 102.5, strikes
                // 100 and 105 are both 2.5 away and 100 stays. The second test lets a real
                // distance replace a NaN one, which `<` alone never would.
                if (d < best_d || (std::isnan(best_d) && !std::isnan(d)))
                    best = i, best_d = d;
            }
            const ChainJsonEntry& e = root.entries[best];
            // A side counts only when above 0, so a missing one does not halve the result: 24 and
            // 26 give 25, but 24 and 0 give 24, not 12. NaN fails the test as well.
            if (e.call_iv > 0 && e.put_iv > 0)
                atm_iv = (e.call_iv + e.put_iv) / 2;
            else if (e.call_iv > 0)
                atm_iv = e.call_iv;
            else if (e.put_iv > 0)
                atm_iv = e.put_iv;
        }

        // 0 also stands for no usable expiry: an index outside the list or a date that does not
        // parse. With two expiries, index 1 picks the second, while 2 or -1 leaves 0 and the chain
        // is still returned.
        std::int64_t expiry = 0;
        if (root.selected_expiry >= 0 && static_cast<std::uint64_t>(root.selected_expiry) < root.expiries.size()) {
            if (auto s = quorvane_engine_core::civil_date::parse_iso_date_seconds(
                    root.expiries[static_cast<std::size_t>(root.selected_expiry)]))
                expiry = *s;
        }

        // The document's own name wins over the caller's symbol whenever it is present, even if it
        // is empty. This is a reference, so `root` and `sym_copy` must outlive its last use in the
        // builder below.
        const std::string& sym = root.underlying ? *root.underlying : sym_copy;
        // A JSON string can hold an escaped NUL, at which a reader of a C string would stop early.
        if (sym.find('\0') != std::string::npos)
            return fail("symbol contains an interior NUL byte");

        using H = QuorvaneOptionsChainV2Workspace;
        return frame::build<H>(quorvane_options_chain_v2_free_workspace, [&](H& w) {
            H* h = &w;
            // At least one row is certain here, and rows take the sorted order, not the
            // document's.
            auto* rows = table_storage::attach_rows(*h, h->rows, root.entries.size());
            h->row_count = root.entries.size();
            for (std::size_t i = 0; i < root.entries.size(); ++i) {
                const ChainJsonEntry& e = root.entries[i];
                QuorvaneOptionsChainV2Row& r = rows[i];
                // Copied member by member, so the row may order its members differently from the
                // parsed entry.
                r.strike = e.strike;
                r.call_bid = e.call_bid, r.call_ask = e.call_ask, r.call_last = e.call_last;
                r.call_iv = e.call_iv, r.call_delta = e.call_delta, r.call_gamma = e.call_gamma;
                r.call_theta = e.call_theta, r.call_vega = e.call_vega;
                r.call_oi = e.call_oi, r.call_volume = e.call_volume;
                r.put_bid = e.put_bid, r.put_ask = e.put_ask, r.put_last = e.put_last;
                r.put_iv = e.put_iv, r.put_delta = e.put_delta, r.put_gamma = e.put_gamma;
                r.put_theta = e.put_theta, r.put_vega = e.put_vega;
                r.put_oi = e.put_oi, r.put_volume = e.put_volume;
            }
            h->expiry = expiry;
            h->underlying_price = under;
            h->atm_iv = atm_iv;
            h->last_updated_ms = root.last_updated_ms;
            table_storage::attach_symbol(*h, sym);
        });
    };
    return frame::workspace("options_chain_v2", {{"symbol", symbol}, {"chain_json", chain_json}}, body);
}
