// Choosing a symbol's session template; see SessionTemplate.h.
#include "market/SessionTemplate.h"

#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"

namespace quorvane {

const SessionTemplate* sessionTemplateForSymbol(const QString& symbol) {
    if (isCryptoSymbol(symbol))
        return &kCrypto;
    const QString s = symbol.trimmed().toUpper();
    // Every Eurex root has four letters; a dated Eurex contract (FDAXZ5) trades Eurex hours too.
    if (isEurexSymbol(s) || (isEurexSymbol(s.left(4)) && isFuturesContractSymbol(s)))
        return &kEurex;
    if (isFuturesContractSymbol(symbol))
        return &kUsFutures;
    return &kUsEquity;
}

} // namespace quorvane
