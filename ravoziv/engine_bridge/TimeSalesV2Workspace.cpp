// TimeSalesV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/TimeSalesV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

TimeSalesV2Workspace TimeSalesV2Workspace::computeFromJson(const QString& symbol, const QByteArray& tapeJson) {
    constexpr const char* kWhere = "TimeSalesV2Workspace::computeFromJson";
    // The symbol is checked before the tape, so its error wins when both are bad. The bytes stay
    // in a named local because the engine call below reads them through a raw pointer.
    const QByteArray sym = requireSymbol(kWhere, symbol);
    requireJson(kWhere, tapeJson, "tape");
    auto* result = quorvane_time_sales_v2_compute_workspace_from_json(sym.constData(), tapeJson.constData());
    TimeSalesV2Workspace handle;
    handle.adopt(result, kWhere);
    return handle;
}

QString TimeSalesV2Workspace::symbol() const {
    const auto* w = get();
    // Null is checked at both levels: an empty handle and a record without symbol text each give
    // an empty string.
    return w && w->symbol ? QString::fromUtf8(w->symbol) : QString();
}

} // namespace quorvane
