// The stand-in's breadth screens: "/api/stocks/screener" (its equities with their 52-week highs
// and lows from their own year of history, sectors spelt as the screener spells them) and
// "/api/panels/macro-indices" (the headline indices, each the scaled price of the fund or future
// that tracks it, with its change against the previous close).
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

#include "StandinMovers.h"

namespace quorvane::standin {

class Market;

// Funds ("Index") are not stocks and stay out of the screener; the rest of a large-cap universe
// follows the market, so breadth has a sample of its size. The session state and quote time are
// those of the instant.
QByteArray stockScreenerJson(const QList<EquitySnapshot>& equities, int64_t nowMs);
QByteArray macroIndicesJson(const QList<EquitySnapshot>& equities, Market& market, int64_t nowMs);

} // namespace quorvane::standin
