// AlertsV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/AlertsV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

// Turns alerts JSON into an owning handle, then serves single rows from the record it holds. Row
// access checks the handle and the index before touching the array, and the fixed text fields are
// converted to QStrings on the way out.
AlertsV2Workspace AlertsV2Workspace::computeFromJson(const QByteArray& json) {
    constexpr const char* kWhere = "AlertsV2Workspace::computeFromJson";
    requireJson(kWhere, json, "alerts");
    auto* result = quorvane_alerts_v2_compute_workspace_from_json(json.constData());
    AlertsV2Workspace handle;
    handle.adopt(result, kWhere);
    return handle;
}

bool AlertsV2Workspace::isIdCut(std::size_t index) const {
    const auto* w = get();
    // Bit 0 of text_cut marks a cut id. An empty handle or an index at or past row_count gives
    // false before the row is read.
    return w && index < w->row_count && (w->rows[index].text_cut & 1u);
}

namespace {

// Stops at the first NUL or at size, so a completely filled field is read whole and not beyond.
QString awFixedText(const char* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n] != '\0')
        ++n;
    return QString::fromUtf8(field, qsizetype(n));
}

} // namespace

AlertsV2RowView AlertsV2Workspace::row(std::size_t index) const {
    AlertsV2RowView v;
    const auto* w = get();
    // Gives the default view, with empty texts and zeros, in place of an out-of-range read.
    if (!w || index >= w->row_count)
        return v;
    const QuorvaneAlertsV2Row& r = w->rows[index];
    v.id = awFixedText(r.id, sizeof r.id);
    v.symbol = awFixedText(r.symbol, sizeof r.symbol);
    v.op = r.op;
    v.state = r.state;
    v.hasConditions = r.conditional;
    v.threshold = r.threshold;
    v.currentValue = r.current_value;
    v.createdMs = r.created_ms;
    v.triggeredMs = r.triggered_ms;
    return v;
}

} // namespace quorvane
