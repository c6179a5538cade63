// The stand-in's volatility index: the daily history and quote the terminal's index feed asks
// the public chart and quote hosts for, answered by the stand-in in their place while the
// terminal's service is a loopback one. The level drifts from day to day and within the day
// by fixed rules of the clock, so two answers of the same second agree.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace quorvane::standin {

// The paths the feed asks (public chart document, public quote CSV).
inline constexpr char kVixChartPath[] = "/v8/finance/chart/%5EVIX";
inline constexpr char kVixQuotePath[] = "/q/l/";

// The index level at a moment (seconds since the epoch).
double vixLevel(int64_t nowSec);
// Five daily closes up to today and today's level, in the chart document's shape.
QByteArray vixChartJson(int64_t nowSec);
// Today's row, in the quote CSV's shape (a header line, then one row).
QByteArray vixQuoteCsv(int64_t nowSec);

} // namespace quorvane::standin
