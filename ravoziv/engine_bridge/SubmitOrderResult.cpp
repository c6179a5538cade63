// SubmitOrderResult: argument checks, the engine call and its failure as EngineError.
#include "engine_bridge/SubmitOrderResult.h"

#include "engine_bridge/EngineError.h"
#include "engine_bridge/OrderPriceRule.h"

namespace quorvane {

SubmitOrderResult SubmitOrderResult::call(const QByteArray& symbol, unsigned char side, double quantity, double price,
                                          double stopPx, unsigned char ordType, unsigned char timeInForce,
                                          std::uint64_t msgSeqNum, const QByteArray& senderCompId,
                                          const QByteArray& targetCompId, const QByteArray& sendingTime,
                                          const QByteArray& transactTime) {
    // Comes first, so neither the price rule nor the engine is asked about an order without a
    // symbol.
    if (symbol.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("SubmitOrderResult::call: empty symbol"));
    // The rule wants the FIX character, so code 3 goes in as '4' with both prices checked; the
    // engine call below still takes the raw code.
    refuseOrderPriceBelowZero("SubmitOrderResult::call", symbol, fixOrdTypeOf(ordType), price, stopPx);
    auto* result = quorvane_submit_order(engineText(symbol), side, quantity, price, stopPx, ordType, timeInForce,
                                         msgSeqNum, engineText(senderCompId), engineText(targetCompId),
                                         engineText(sendingTime), engineText(transactTime));
    SubmitOrderResult handle;
    // Throws for a null result only. An order refused through its status is still a record, so the
    // owner must read status() after this returns.
    handle.adopt(result, "SubmitOrderResult::call");
    return handle;
}

QByteArray SubmitOrderResult::fixMessage() const {
    const auto* r = record();
    // The length comes from the record, not from a terminator. An empty handle and a record
    // without a message both give an empty array; get() tells them apart.
    return r ? engineBytes(r->fix_message, r->fix_message_len) : QByteArray();
}

QByteArray SubmitOrderResult::clOrdId() const {
    const auto* r = record();
    return r ? engineBytes(r->cl_ord_id, r->cl_ord_id_len) : QByteArray();
}

} // namespace quorvane
