// CancelOrderResult: argument checks, the engine call and its failure as EngineError.
#include "engine_bridge/CancelOrderResult.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

// Asks the engine to cancel an order and keeps the outcome in an owning handle, from which the FIX
// message can be read. Order id and symbol are checked before the engine is called, so a refusal
// leaves no result to release. The other arguments go on without a check here.
CancelOrderResult CancelOrderResult::call(const QByteArray& orderId, const QByteArray& symbol, unsigned char side,
                                          double quantity, std::uint64_t msgSeqNum, const QByteArray& senderCompId,
                                          const QByteArray& targetCompId, const QByteArray& sendingTime,
                                          const QByteArray& transactTime, const QByteArray& currentOrdersJson) {
    if (orderId.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("CancelOrderResult::call: empty order id"));
    if (symbol.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("CancelOrderResult::call: empty symbol"));
    // The pointers refer to the caller's byte arrays, which outlive this call. An empty orders
    // document goes as null, not as an empty string.
    auto* result = quorvane_cancel_order(engineText(orderId), engineText(symbol), side, quantity, msgSeqNum,
                                         engineText(senderCompId), engineText(targetCompId), engineText(sendingTime),
                                         engineText(transactTime),
                                         currentOrdersJson.isEmpty() ? nullptr : currentOrdersJson.constData());
    CancelOrderResult handle;
    handle.adopt(result, "CancelOrderResult::call");
    return handle;
}

QByteArray CancelOrderResult::fixMessage() const {
    const auto* r = record();
    // The stored length goes along with the pointer, so the message's end does not depend on a
    // NUL. An empty handle gives an empty array.
    return r ? engineBytes(r->fix_message, r->fix_message_len) : QByteArray();
}

} // namespace quorvane
