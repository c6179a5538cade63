// CancelOrderResult: argument checks, the engine call and its failure as EngineError.
#include "engine_bridge/CancelOrderResult.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {
// An empty array goes as the empty text.
const char* text(const QByteArray& b) {
    return b.isNull() ? "" : b.constData();
}
} // namespace

CancelOrderResult CancelOrderResult::call(const QByteArray& orderId, const QByteArray& symbol, unsigned char side,
                                          double quantity, std::uint64_t msgSeqNum, const QByteArray& senderCompId,
                                          const QByteArray& targetCompId, const QByteArray& sendingTime,
                                          const QByteArray& transactTime, const QByteArray& currentOrdersJson) {
    if (orderId.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("CancelOrderResult::call: empty order id"));
    if (symbol.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("CancelOrderResult::call: empty symbol"));
    auto* result = quorvane_cancel_order(text(orderId), text(symbol), side, quantity, msgSeqNum, text(senderCompId),
                                         text(targetCompId), text(sendingTime), text(transactTime),
                                         currentOrdersJson.isEmpty() ? nullptr : currentOrdersJson.constData());
    CancelOrderResult handle;
    handle.adopt(result, "CancelOrderResult::call");
    return handle;
}

QByteArray CancelOrderResult::fixMessage() const {
    const auto* r = record();
    if (!r || !r->fix_message || r->fix_message_len == 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(r->fix_message), qsizetype(r->fix_message_len));
}

} // namespace quorvane
