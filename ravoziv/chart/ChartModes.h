// How a chart draws its series and scales its prices (and, from ChartDrawTool.h, which drawing
// tool the pointer holds): the values the chart's parts, its menus, its dock and the saved
// settings share, without the chart itself. The numbers are stored in settings and workspaces,
// so they never move.
#pragma once

#include "chart/ChartDrawTool.h"

#include <cstdint>

namespace quorvane {

enum class ChartCandleStyle : int32_t { HeikinAshi = 0, Candles = 1, CandlesHaColor = 2, ClimaxBodies = 3 };
enum class ChartType : int32_t { Candles = 0, Line = 1, Area = 2, Baseline = 3 };
enum class PriceScaleMode : int32_t { Linear = 0, Logarithmic = 1, Percent = 2, Indexed = 3 };

} // namespace quorvane
