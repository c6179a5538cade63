// Orders table of the orders panel: owns one engine result from computeFromJson until release() or the end of
// its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <cstddef>

namespace quorvane {

class OrdersV2Workspace : public EngineResult<QuorvaneOrdersV2Workspace, quorvane_orders_v2_free_workspace> {
public:
    OrdersV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static OrdersV2Workspace computeFromJson(const QByteArray& json);

    const QuorvaneOrdersV2Workspace* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    // Whether a row's id or symbol did not fit its field and was cut.
    bool isIdCut(std::size_t index) const;
    bool isSymbolCut(std::size_t index) const;
    // Index of the row whose id is `id` byte for byte, or -1. A row whose id was cut never
    // matches, so an order is never taken for another that shares the first 23 bytes.
    int indexOfId(const QByteArray& id) const;
};

} // namespace quorvane
