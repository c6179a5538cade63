// The window's chart theme carried to the TPO and footprint windows. Their floor cannot see
// the chart's theme record, so this floor, which sees both, copies the colours over: when a
// window is built and at every interface theme switch, right after the ladder's palette.
#pragma once

#include "orderflow/flowkit/FlowTheme.h"

namespace quorvane {

class AppCore;
struct ChartTheme;

// The colours the order-flow windows paint with, and the theme's signature so an equal theme
// is skipped.
FlowTheme flowThemeOf(const ChartTheme& theme);

void registerOrderflowTheme(AppCore& core);

} // namespace quorvane
