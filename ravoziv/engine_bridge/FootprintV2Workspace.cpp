// FootprintV2Workspace: input checks and one engine call; the base owns the result.
#include "engine_bridge/FootprintV2Workspace.h"

#include "engine_bridge/EngineError.h"

#include <cmath>

namespace quorvane {

namespace {

constexpr const char* kWhere = "FootprintV2Workspace::computeFromJson";

template <class T>
std::span<const T> rowsOf(const T* p, std::size_t n) {
    return p && n ? std::span<const T>(p, n) : std::span<const T>();
}

} // namespace

FootprintV2Workspace FootprintV2Workspace::computeFromJson(const QString& symbol, const QByteArray& chartJson,
                                                           double tickSize) {
    // NaN or infinite tick sizes would give NaN prices on every row; refuse them like zero.
    if (!(tickSize > 0))
        throw engineInputError(kWhere, QStringLiteral("tickSize must be > 0"));
    if (!std::isfinite(tickSize))
        throw engineInputError(kWhere, QStringLiteral("tickSize must be finite"));
    const QByteArray sym = symbol.toUtf8();
    if (sym.isEmpty())
        throw engineInputError(kWhere, QStringLiteral("empty symbol"));
    if (chartJson.isEmpty())
        throw engineInputError(kWhere, QStringLiteral("empty chart JSON"));
    FootprintV2Workspace w;
    w.adopt(quorvane_footprint_v2_compute_workspace_from_json(sym.constData(), chartJson.constData(), tickSize),
            kWhere);
    return w;
}

QString FootprintV2Workspace::symbol() const { return record() ? QString::fromUtf8(record()->symbol) : QString(); }

std::span<const QuorvaneFootprintV2Bar> FootprintV2Workspace::bars() const noexcept {
    return record() ? rowsOf(record()->bars, record()->bar_count) : std::span<const QuorvaneFootprintV2Bar>();
}

std::span<const QuorvaneFootprintV2VapRow> FootprintV2Workspace::rows(const QuorvaneFootprintV2Bar& bar) noexcept {
    return rowsOf(bar.rows, bar.row_count);
}

} // namespace quorvane
