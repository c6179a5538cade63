// ModifyOrderResult: argument checks, the engine call and its failure as EngineError.
#include "engine_bridge/ModifyOrderResult.h"

#include "engine_bridge/EngineError.h"
#include "engine_bridge/OrderPriceRule.h"

namespace quorvane {

// Sends an order replace to the engine and keeps the record it returns. Arguments are checked
// first, so a refused one never reaches the engine. A null result throws, while a record with a
// refusing status comes back as a normal handle, whose status the caller must read before using
// the message.
ModifyOrderResult ModifyOrderResult::call(const QByteArray& orderId, const QByteArray& symbol, unsigned char side,
                                          double quantity, double price, double stopPx, unsigned char ordType,
                                          std::uint64_t msgSeqNum, const QByteArray& senderCompId,
                                          const QByteArray& targetCompId, const QByteArray& sendingTime,
                                          const QByteArray& transactTime, const QByteArray& currentOrdersJson,
                                          std::optional<unsigned char> timeInForce) {
    if (orderId.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("ModifyOrderResult::call: empty order id"));
    if (symbol.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("ModifyOrderResult::call: empty symbol"));
    refuseOrderPriceBelowZero("ModifyOrderResult::call", symbol, fixOrdTypeOf(ordType), price, stopPx);
    // An empty snapshot goes as null, unlike the other texts, which engineText sends as "" when
    // null.
    const char* orders = currentOrdersJson.isEmpty() ? nullptr : currentOrdersJson.constData();
    // The test is whether a value was passed, not what it is: a code of 0 still takes the first
    // call. Without one, the engine must find the time in force in the snapshot.
    auto* result = timeInForce
                       ? quorvane_modify_order_keeping_tif(engineText(orderId), engineText(symbol), side, quantity,
                                                           price, stopPx, ordType, *timeInForce, msgSeqNum,
                                                           engineText(senderCompId), engineText(targetCompId),
                                                           engineText(sendingTime), engineText(transactTime), orders)
                       : quorvane_modify_order(engineText(orderId), engineText(symbol), side, quantity, price, stopPx,
                                               ordType, msgSeqNum, engineText(senderCompId), engineText(targetCompId),
                                               engineText(sendingTime), engineText(transactTime), orders);
    ModifyOrderResult handle;
    handle.adopt(result, "ModifyOrderResult::call");
    return handle;
}

QByteArray ModifyOrderResult::fixMessage() const {
    const auto* r = record();
    // The copy goes by the stored length, not up to a NUL, and stays valid after the record is
    // freed. An empty handle gives an empty array.
    return r ? engineBytes(r->fix_message, r->fix_message_len) : QByteArray();
}

} // namespace quorvane
