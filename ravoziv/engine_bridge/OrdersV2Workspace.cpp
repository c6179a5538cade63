// OrdersV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/OrdersV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

OrdersV2Workspace OrdersV2Workspace::computeFromJson(const QByteArray& json) {
    constexpr const char* kWhere = "OrdersV2Workspace::computeFromJson";
    // Checked before the engine call, so an empty input throws without reaching the engine.
    requireJson(kWhere, json, "orders");
    auto* result = quorvane_orders_v2_compute_workspace_from_json(json.constData());
    OrdersV2Workspace handle;
    // A null result makes adopt throw with the engine's last error text after the kWhere prefix,
    // so a handle that is returned holds a record.
    handle.adopt(result, kWhere);
    return handle;
}

bool OrdersV2Workspace::isIdCut(std::size_t index) const {
    const auto* w = get();
    // Bit 0 of text_cut marks the id and bit 1 the symbol, so 3 means both were cut. False also
    // covers an empty handle or an index past the last row.
    return w && index < w->row_count && (w->rows[index].text_cut & 1u);
}

bool OrdersV2Workspace::isSymbolCut(std::size_t index) const {
    const auto* w = get();
    return w && index < w->row_count && (w->rows[index].text_cut & 2u);
}

int OrdersV2Workspace::indexOfId(const QByteArray& id) const {
    const auto* w = get();
    // Without the empty check, a row with a blank id field would match an empty id.
    if (!w || id.isEmpty())
        return -1;
    for (std::size_t i = 0; i < w->row_count; ++i) {
        const auto& r = w->rows[i];
        if ((r.text_cut & 1u) == 0 && QByteArray(r.id, int(qstrnlen(r.id, sizeof r.id))) == id)
            return int(i);
    }
    return -1;
}

} // namespace quorvane
