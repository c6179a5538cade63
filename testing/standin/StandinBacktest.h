// The stand-in's "/api/backtest/run": the request's reading and the bars it runs over. The run
// itself is the pure runner of BacktestRunner.h.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

#include "BacktestRunner.h"

namespace quorvane::standin {

class SymbolMarket;

// A request body larger than this is refused (413).
inline constexpr qsizetype kMaxBacktestBodyBytes = 1024 * 1024;
// A window longer than this many days is refused: the stand-in would walk years of minutes.
inline constexpr int kMaxBacktestRangeDays = 3660;

// Reads a request body into the runner's request and the window's two days. False with a whole
// sentence for the reply's "error" when a member is missing or of the wrong kind.
bool readBacktestRequest(const QByteArray& body, backtest::RunRequest* out, QDate* start, QDate* end, QString* error);

// The closed bars of the window: buckets of the timeframe that start on or after the start day
// (00:00 UTC) and end by the end day's 00:00 UTC and by `nowSec`, oldest first, at most the
// runner's cap (the newest kept). So neighbouring windows that share a boundary day never share
// a bar.
std::vector<backtest::RunBar> backtestBars(const SymbolMarket& market, int64_t bucketSec, const QDate& start,
                                           const QDate& end, int64_t nowSec);

} // namespace quorvane::standin
