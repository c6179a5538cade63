// The stand-in's volatility index: the daily history and quote the terminal's index feed asks
// the public chart and quote hosts for, answered by the stand-in in their place while the
// terminal's service is a loopback one, and the index's bars and quote on the stand-in's own
// service. The level drifts from day to day and within the day by fixed rules of the clock, so
// two answers of the same second agree, and every answer is of that one level: the service's
// bars of the index are not a market of their own at some other price.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "StandinMarket.h"

namespace quorvane::standin {

// The paths the feed asks (public chart document, public quote CSV).
inline constexpr char kVixChartPath[] = "/v8/finance/chart/%5EVIX";
inline constexpr char kVixQuotePath[] = "/q/l/";

// The symbol the service's chart and quote answers take the index's level for.
bool isVolatilityIndex(const QString& symbol);

// The index level at a moment (seconds since the epoch). It moves by the minute: from the day
// before's close at a day's first minute to the day's close at its last, with a wobble that
// fades to nothing at both ends, so a day's last minute is its close.
double vixLevel(int64_t nowSec);
// The close of a whole day (UTC day number): the level of its last minute.
double vixDailyClose(int64_t day);
// Bars of `bucketSec` seconds (60 and up) from the bucket holding fromSec to the one holding
// nowSec, each the open, high, low and close of the level over its minutes up to nowSec; the
// index has no volume. The last bar closes at vixLevel(nowSec).
std::vector<Bar> vixBars(int64_t bucketSec, int64_t fromSec, int64_t nowSec);
// Five daily closes up to today and today's level, in the chart document's shape.
QByteArray vixChartJson(int64_t nowSec);
// Today's row, in the quote CSV's shape (a header line, then one row).
QByteArray vixQuoteCsv(int64_t nowSec);

} // namespace quorvane::standin
