// The form of a symbol that the service's chart endpoint expects.
#pragma once

#include <QString>

namespace quorvane {

// Crypto symbols in any common notation become their root plus "-USD" (BTC-PERP and
// BTCUSDT give BTC-USD); anything else comes back exactly as given.
QString chartFetchSymbol(const QString& symbol);
// Whether the symbol names one of those coins, in any of those notations (SHIB, SHIB-USD,
// SHIBUSDT, SHIB-PERP).
bool isChartCoinSymbol(const QString& symbol);

} // namespace quorvane
