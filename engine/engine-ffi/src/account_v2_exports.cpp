// Account summary: the service's account snapshot as one checked fixed-width record.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "table_storage.h"

#include <optional>
#include <string>
#include <vector>

// Turns one account snapshot in JSON into a single heap record of fixed size. The two json_record
// overloads tell the reader which key fills which member, the export parses into those structs,
// refuses a document without a usable account, and only then allocates and fills the record. The
// caller owns the result and gives it back through the free function below. Callers read the
// record by its layout, so the assertion stops the build if its size or the offset of its first
// amount moves.
static_assert(sizeof(QuorvaneAccountV2Workspace) == 112 && offsetof(QuorvaneAccountV2Workspace, cash_balance) == 64,
              "account record layout");

namespace quorvane_engine_ffi::account_v2 {

// The document's shape and its reading, this file's own.
namespace {

namespace json = quorvane_engine_core::json;

struct AccountJsonBody {
    std::string id, type;
    double cash_balance = 0, buying_power = 0, equity = 0, day_pnl_dollars = 0, day_pnl_pct = 0;
    std::int64_t open_positions = 0;
    std::string currency;
};

// The optional keeps a document that names no account apart from one whose account holds only
// default values; the export refuses the first.
struct AccountJsonRoot {
    std::optional<AccountJsonBody> account;
};

// The unnamed pointer parameter only selects the overload by type; its value is never used. The
// descriptor and its field table are both static, so the returned reference stays valid after the
// call.
const json::RecordDesc& json_record(AccountJsonBody*) {
    using R = AccountJsonBody;
    static const json::FieldDesc f[] = {
        json::field<&R::id>("id"),
        json::field<&R::type>("type"),
        json::field<&R::cash_balance>("cash_balance"),
        json::field<&R::buying_power>("buying_power"),
        json::field<&R::equity>("equity"),
        json::field<&R::day_pnl_dollars>("day_pnl_dollars"),
        json::field<&R::day_pnl_pct>("day_pnl_pct"),
        json::field<&R::open_positions>("open_positions"),
        json::field<&R::currency>("currency"),
    };
    static const json::RecordDesc d("AccountJsonBody", f);
    return d;
}

const json::RecordDesc& json_record(AccountJsonRoot*) {
    static const json::FieldDesc f[] = {json::field<&AccountJsonRoot::account>("account")};
    static const json::RecordDesc d("AccountJsonRoot", f);
    return d;
}

} // namespace

} // namespace quorvane_engine_ffi::account_v2

extern "C" QuorvaneAccountV2Workspace* quorvane_account_v2_compute_workspace_from_json(const char* account_json) {
    using namespace quorvane_engine_ffi;
    const auto body = [&](frame::Failure& fail, frame::Texts<1> t) -> QuorvaneAccountV2Workspace* {
        account_v2::AccountJsonRoot root;
        if (!fail.read_json(t[0], root))
            return nullptr;
        // The escapes are the UTF-8 bytes of a dash, which keeps this source plain ASCII.
        if (!root.account)
            return fail("missing `account` key \xE2\x80\x94 single-account workspace requires one record");
        const auto& in = *root.account;
        if (in.id.empty())
            return fail("empty `account.id` \xE2\x80\x94 single-account workspace requires a non-empty id");
        // Allocated only after the last refusal, so the early returns above have nothing to
        // release.
        auto* r = frame::create<QuorvaneAccountV2Workspace>();
        // Each text passes its own bit (1, 2, 4) along with the shared text_cut, so the three
        // fields stay distinguishable there; a further text field needs the next free bit.
        table_storage::copy_marked(r->id, sizeof r->id, in.id, r->text_cut, 1);
        table_storage::copy_marked(r->account_type, sizeof r->account_type, in.type, r->text_cut, 2);
        table_storage::copy_marked(r->currency, sizeof r->currency, in.currency, r->text_cut, 4);
        r->cash_balance = in.cash_balance;
        r->buying_power = in.buying_power;
        r->equity = in.equity;
        r->day_pnl_dollars = in.day_pnl_dollars;
        r->day_pnl_pct = in.day_pnl_pct;
        r->open_positions = in.open_positions;
        return r;
    };
    return frame::workspace("account_v2", {{"account_json", account_json}}, body);
}

extern "C" void quorvane_account_v2_free_workspace(QuorvaneAccountV2Workspace* w) {
    quorvane_engine_ffi::frame::destroy(w);
}
