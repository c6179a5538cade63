// FootprintV2Workspace: input checks and one engine call; the base owns the result.
#include "engine_bridge/FootprintV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {

// Turns a symbol, a chart document and a tick size into an owned engine result, then hands out its
// fields as views into engine memory, which stay valid only until the handle is released or
// destroyed.
constexpr const char* kFootprintWhere = "FootprintV2Workspace::computeFromJson";

} // namespace

FootprintV2Workspace FootprintV2Workspace::computeFromJson(const QString& symbol, const QByteArray& chartJson,
                                                           double tickSize) {
    requireTickSize(kFootprintWhere, tickSize);
    // Kept in a named local because the engine call receives a bare pointer into these bytes.
    const QByteArray sym = requireSymbol(kFootprintWhere, symbol);
    requireJson(kFootprintWhere, chartJson, "chart");
    FootprintV2Workspace w;
    // A null result throws here, so a returned handle holds a record until it is released or moved
    // from.
    w.adopt(quorvane_footprint_v2_compute_workspace_from_json(sym.constData(), chartJson.constData(), tickSize),
            kFootprintWhere);
    return w;
}

QString FootprintV2Workspace::symbol() const { return record() ? QString::fromUtf8(record()->symbol) : QString(); }

std::span<const QuorvaneFootprintV2Bar> FootprintV2Workspace::bars() const noexcept {
    return record() ? engineRows(record()->bars, record()->bar_count) : std::span<const QuorvaneFootprintV2Bar>();
}

std::span<const QuorvaneFootprintV2VapRow> FootprintV2Workspace::rows(const QuorvaneFootprintV2Bar& bar) noexcept {
    return engineRows(bar.rows, bar.row_count);
}

} // namespace quorvane
