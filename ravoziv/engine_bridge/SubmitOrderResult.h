// Result of a new order: owns the engine's result record from call() until release() or the end of its
// scope. The owner reads status() first; only status 0 carries a message for the FIX session.
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <cstdint>

namespace quorvane {

class SubmitOrderResult : public EngineResult<QuorvaneSubmitOrderResult, quorvane_free_submit_order_result> {
public:
    SubmitOrderResult() = default;

    // Throws EngineError (code 100) on an empty symbol, or when the engine refuses the arguments
    // outright; a refusal by status comes back as a handle.
    static SubmitOrderResult call(const QByteArray& symbol, unsigned char side, double quantity, double price,
                                  double stopPx, unsigned char ordType, unsigned char timeInForce,
                                  std::uint64_t msgSeqNum, const QByteArray& senderCompId,
                                  const QByteArray& targetCompId, const QByteArray& sendingTime,
                                  const QByteArray& transactTime);

    const QuorvaneSubmitOrderResult* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }
    // The record's status; 0 for an empty handle is not a success, so check the handle first.
    std::uint8_t status() const noexcept { return record() ? record()->status : 0; }
    QByteArray fixMessage() const;
    // The ClOrdID the FIX session tracks the order by; empty unless status 0.
    QByteArray clOrdId() const;
};

} // namespace quorvane
