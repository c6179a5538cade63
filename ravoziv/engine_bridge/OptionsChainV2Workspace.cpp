// OptionsChainV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/OptionsChainV2Workspace.h"

#include "engine_bridge/EngineError.h"

#include <cmath>

namespace quorvane {

// Checks the symbol and chain text, has the engine compute the table and owns the result; the row
// search and the two side tests then read its records in place without changing them.
OptionsChainV2Workspace OptionsChainV2Workspace::computeFromJson(const QString& symbol, const QByteArray& chainJson) {
    constexpr const char* kWhere = "OptionsChainV2Workspace::computeFromJson";
    const QByteArray sym = requireSymbol(kWhere, symbol);
    requireJson(kWhere, chainJson, "chain");
    auto* result = quorvane_options_chain_v2_compute_workspace_from_json(sym.constData(), chainJson.constData());
    OptionsChainV2Workspace handle;
    handle.adopt(result, kWhere);
    return handle;
}

int OptionsChainV2Workspace::atmRowIndex() const {
    const auto* w = get();
    // The negated comparison also turns away a NaN price, which would make every distance NaN.
    if (!w || w->row_count == 0 || !(w->underlying_price > 0))
        return -1;
    if (w->row_count == 1)
        return 0;
    std::size_t best = 0;
    double bestDistance = std::fabs(w->rows[0].strike - w->underlying_price);
    for (std::size_t i = 1; i < w->row_count; ++i) {
        const double d = std::fabs(w->rows[i].strike - w->underlying_price);
        // Strictly less, so a tie keeps the earlier row: strikes 95, 100 and 105 with the
        // underlying at 102.5 give distances 7.5, 2.5 and 2.5, and the result is 1.
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return int(best);
}

bool callSideEmpty(const QuorvaneOptionsChainV2Row& r) {
    // All ten fields must be exactly 0. A side without quotes but with an open interest of 12
    // still counts as listed.
    return r.call_bid == 0 && r.call_ask == 0 && r.call_last == 0 && r.call_iv == 0 && r.call_delta == 0 &&
           r.call_gamma == 0 && r.call_theta == 0 && r.call_vega == 0 && r.call_oi == 0 && r.call_volume == 0;
}

bool putSideEmpty(const QuorvaneOptionsChainV2Row& r) {
    return r.put_bid == 0 && r.put_ask == 0 && r.put_last == 0 && r.put_iv == 0 && r.put_delta == 0 &&
           r.put_gamma == 0 && r.put_theta == 0 && r.put_vega == 0 && r.put_oi == 0 && r.put_volume == 0;
}

} // namespace quorvane
