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
// Whether the price rule counts the symbol as a coin: a crypto symbol in the trader's form, or
// any notation of a chart coin (SHIBUSDT as BTC-PERP). The card, the sizer and the price text
// ask this one rule, so a coin is never carded as a share the ticket prices to eight decimals.
bool isCoinSymbol(const QString& symbol);

} // namespace quorvane
