// Alerts table: the service's alerts snapshot as fixed-width records with operator and state
// reduced to codes, the conditional flag, and the armed, triggered and disabled counts. An
// operator or state written in a form the tables do not know reads as QUORVANE_CODE_UNKNOWN;
// an absent operator reads as 0, above.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "table_storage.h"
#include "quorvane/engine/trading_codes.h"

#include <optional>
#include <string>
#include <vector>

static_assert(sizeof(QuorvaneAlertsV2Row) == 96 && offsetof(QuorvaneAlertsV2Row, threshold) == 64, "alerts row layout");

namespace quorvane_engine_ffi::alerts_v2 {

// The document's shape and its reading, this file's own.
namespace {

namespace json = quorvane_engine_core::json;

struct AlertsJsonRow {
    std::string id, symbol;
    std::optional<std::string> op;
    double threshold = 0;
    std::optional<std::string> state;
    bool armed = true, fired = false;
    std::string kind;
    std::vector<json::Ignored> conditions;
    double current_value = 0;
    std::int64_t created_ms = 0, triggered_ms = 0;
};

struct AlertsJsonRoot {
    std::vector<AlertsJsonRow> alerts;
};

const json::RecordDesc& json_record(AlertsJsonRow*) {
    using R = AlertsJsonRow;
    static const json::FieldDesc f[] = {
        json::field<&R::id>("id"),
        json::field<&R::symbol>("symbol"),
        json::field<&R::op>("op"),
        json::field<&R::threshold>("threshold"),
        json::field<&R::state>("state"),
        json::field<&R::armed>("armed"),
        json::field<&R::fired>("fired"),
        json::field<&R::kind>("kind"),
        json::field<&R::conditions>("conditions"),
        json::field<&R::current_value>("current_value"),
        json::field<&R::created_ms>("created_ms"),
        json::field<&R::triggered_ms>("triggered_ms"),
    };
    static const json::RecordDesc d("AlertsJsonRow", f);
    return d;
}

const json::RecordDesc& json_record(AlertsJsonRoot*) {
    static const json::FieldDesc f[] = {json::field<&AlertsJsonRoot::alerts>("alerts")};
    static const json::RecordDesc d("AlertsJsonRoot", f);
    return d;
}

} // namespace

} // namespace quorvane_engine_ffi::alerts_v2

extern "C" QuorvaneAlertsV2Workspace* quorvane_alerts_v2_compute_workspace_from_json(const char* alerts_json) {
    using namespace quorvane_engine_ffi;
    namespace codes = quorvane_engine_core::trading_codes;
    const auto body = [&](frame::Failure& fail, frame::Texts<1> t) -> QuorvaneAlertsV2Workspace* {
        alerts_v2::AlertsJsonRoot root;
        if (!fail.read_json(t[0], root))
            return nullptr;
        using H = QuorvaneAlertsV2Workspace;
        return frame::build<H>(table_storage::free_rows_and_header<H>, [&](H& w) {
            H* h = &w;
            auto* rows = table_storage::attach_rows(*h, h->rows, root.alerts.size());
            h->row_count = root.alerts.size();
            for (std::size_t i = 0; i < root.alerts.size(); ++i) {
                const auto& in = root.alerts[i];
                QuorvaneAlertsV2Row& r = rows[i];
                if (in.state)
                    r.state = codes::alert_state(*in.state);
                else
                    r.state = !in.armed ? 2 : (in.fired ? 1 : 0);
                if (r.state == 1 || r.state == 3 || r.state == 4)
                    ++h->triggered_count;
                else if (r.state == 2)
                    ++h->disabled_count;
                else // armed, and unknown states, which may still fire
                    ++h->armed_count;
                table_storage::copy_marked(r.id, sizeof r.id, in.id, r.text_cut, 1);
                table_storage::copy_marked(r.symbol, sizeof r.symbol, in.symbol, r.text_cut, 2);
                // An absent operator is "above", the document's default; an operator written in a
                // form the table does not list stays unknown. This is display only: unlike an
                // order's side or type, no action is taken on an alert's operator here.
                r.op = in.op ? codes::alert_op(*in.op) : 0;
                r.conditional = in.kind.empty() ? (in.conditions.empty() ? 0 : 1)
                                                : (codes::alert_kind_is_conditional(in.kind) ? 1 : 0);
                r.threshold = in.threshold;
                r.current_value = in.current_value;
                r.created_ms = in.created_ms;
                r.triggered_ms = in.triggered_ms;
            }
        });
    };
    return frame::workspace("alerts_v2", {{"alerts_json", alerts_json}}, body);
}

extern "C" void quorvane_alerts_v2_free_workspace(QuorvaneAlertsV2Workspace* w) {
    quorvane_engine_ffi::table_storage::free_rows_and_header(w);
}
