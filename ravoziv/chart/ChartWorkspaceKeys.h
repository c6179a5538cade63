// The primary chart's part of the saved desk: its candle style, price scale and compare
// settings, written with the rest of the workspace and read back by the chart dock's builder.
#pragma once

namespace quorvane {

class AppCore;

void registerChartWorkspaceKeys(AppCore& core);

} // namespace quorvane
