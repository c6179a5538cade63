// Puts the backtest window and the backtest results view into the window's "backtest" and
// "backtestResults" docks, from this folder: the window keeps the docks' names and places.
#pragma once

namespace quorvane {

class AppCore;

void registerBacktests(AppCore& core);

} // namespace quorvane
