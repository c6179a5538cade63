// Result of an order replace: owns the engine's result record from call() until release() or the end of its
// scope. The owner reads status() first; only status 0 carries a message for the FIX session.
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace quorvane {

class ModifyOrderResult : public EngineResult<QuorvaneModifyOrderResult, quorvane_free_modify_order_result> {
public:
    ModifyOrderResult() = default;

    // Throws EngineError (code 100) on an empty order id or symbol, or when the engine refuses the arguments
    // outright; a refusal by status comes back as a handle. The replace keeps the order's own time in
    // force: the snapshot's row must say it unless the caller passes it (the submit's codes).
    static ModifyOrderResult call(const QByteArray& orderId, const QByteArray& symbol, unsigned char side,
                                  double quantity, double price, double stopPx, unsigned char ordType,
                                  std::uint64_t msgSeqNum, const QByteArray& senderCompId,
                                  const QByteArray& targetCompId, const QByteArray& sendingTime,
                                  const QByteArray& transactTime, const QByteArray& currentOrdersJson,
                                  std::optional<unsigned char> timeInForce = std::nullopt);

    const QuorvaneModifyOrderResult* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }
    // The record's status; 0 for an empty handle is not a success, so check the handle first.
    std::uint8_t status() const noexcept { return record() ? record()->status : 0; }
    QByteArray fixMessage() const;
};

} // namespace quorvane
