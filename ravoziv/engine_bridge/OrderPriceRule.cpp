// The instrument table's word on an order's prices below zero, asked before the engine call.
#include "engine_bridge/OrderPriceRule.h"

#include "engine_bridge/EngineError.h"
#include "market/Instruments.h"

#include <QString>

namespace quorvane {

void refuseOrderPriceBelowZero(const char* call, const QByteArray& symbol, char fixOrdType, double price,
                               double stopPx) {
    // Type '4' sets both flags, so either of its prices can bring a refusal; '1' and '\0' set
    // neither, and the symbol is then never looked up.
    const bool carriesPrice = fixOrdType == '2' || fixOrdType == '4';
    const bool carriesStop = fixOrdType == '3' || fixOrdType == '4';
    // Zero and NaN both compare false against `< 0` and go through to the engine.
    const bool below = (carriesPrice && price < 0) || (carriesStop && stopPx < 0);
    if (!below)
        return;
    const QString s = QString::fromUtf8(symbol);
    if (canTradeBelowZero(s))
        return;
    // When both prices are negative the limit price is the one named: '4' with price -1.5 and stop
    // -2 reads "the order's price is -1.5".
    throw EngineError(QUORVANE_INTERNAL_ERROR,
                      QStringLiteral("%1: %2 never trades below zero, and the order's %3 is %4")
                          .arg(QLatin1String(call), s.trimmed(),
                               carriesPrice && price < 0 ? QStringLiteral("price") : QStringLiteral("stop price"),
                               QString::number(carriesPrice && price < 0 ? price : stopPx, 'g', 15)));
}

} // namespace quorvane
