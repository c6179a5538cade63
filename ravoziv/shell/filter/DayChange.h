// A symbol's change since the previous day's close, read from the engine's recent bars: the
// reference is the last close of an earlier trading day of that symbol (a future's trade day from
// the 18:00 New York reopen, a coin's UTC day, any other symbol's New York date), or the oldest
// bar's close when all the bars are from one day.
#pragma once

#include <QString>

#include <vector>

struct QuorvaneBar;

namespace quorvane {

class EngineHandle;

namespace filter {

// Bars oldest first, as the engine returns them. False without bars or with a reference
// close that is not above zero.
bool dayChangeFromBars(const QString& symbol, const std::vector<QuorvaneBar>& bars, double* pctOut);

// The five most recent bars of the symbol's series (keyed by the FNV-1a hash of its UTF-8
// bytes, unchanged); an engine failure reads as false.
bool dayChangePct(EngineHandle* engine, const QString& symbol, double* pctOut);

} // namespace filter
} // namespace quorvane
