// SubmitOrderResult: argument checks, the engine call and its failure as EngineError.
#include "engine_bridge/SubmitOrderResult.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {
// An empty array goes as the empty text.
const char* text(const QByteArray& b) {
    return b.isNull() ? "" : b.constData();
}
} // namespace

SubmitOrderResult SubmitOrderResult::call(const QByteArray& symbol, unsigned char side, double quantity, double price,
                                          double stopPx, unsigned char ordType, unsigned char timeInForce,
                                          std::uint64_t msgSeqNum, const QByteArray& senderCompId,
                                          const QByteArray& targetCompId, const QByteArray& sendingTime,
                                          const QByteArray& transactTime) {
    if (symbol.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("SubmitOrderResult::call: empty symbol"));
    auto* result = quorvane_submit_order(text(symbol), side, quantity, price, stopPx, ordType, timeInForce, msgSeqNum,
                                         text(senderCompId), text(targetCompId), text(sendingTime), text(transactTime));
    SubmitOrderResult handle;
    handle.adopt(result, "SubmitOrderResult::call");
    return handle;
}

QByteArray SubmitOrderResult::fixMessage() const {
    const auto* r = record();
    if (!r || !r->fix_message || r->fix_message_len == 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(r->fix_message), qsizetype(r->fix_message_len));
}

QByteArray SubmitOrderResult::clOrdId() const {
    const auto* r = record();
    if (!r || !r->cl_ord_id || r->cl_ord_id_len == 0)
        return {};
    return QByteArray(r->cl_ord_id, qsizetype(r->cl_ord_id_len));
}

} // namespace quorvane
