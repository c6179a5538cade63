// The bars of a chart answer ({"ohlc":[{"time", "open", "high", "low", "close", "volume"}, …]})
// as the engine takes them.
#pragma once

#include "quorvane_engine.h"

#include <QByteArray>

#include <vector>

namespace quorvane {

// A bar needs its time and its four prices as numbers: one the service sent as null, as a text
// or left out is no price of 0 (a low of 0 reads as every level below the market broken, and
// fires a rule below it), and a time that does not fit the bar's integer is no bar time. A bar
// without its volume stays, with none. An answer that is no object gives no bars.
std::vector<QuorvaneBar> chartReplyBars(const QByteArray& body);

} // namespace quorvane
