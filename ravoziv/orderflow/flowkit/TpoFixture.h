// Deterministic order-flow histories in the service's volume-bar form for the screenshot
// switches, the benchmarks and the tests of the TPO and footprint windows.
#pragma once

#include <QByteArray>

#include <vector>

namespace quorvane {

// The fixed fixture of the render switches: thirteen half-hour ES bars of 2026-01-14 with a
// balanced shelf and a sell-heavy zone in the first bar. Compact UTF-8 JSON.
QByteArray buildTpoFixtureJson();

// A seeded history of regular US sessions of five-minute bars: `sessions` trading days ending on 2026-01-14 (UTC), `barsPerSession` bars from 14:30 UTC,
// prices around `basePrice` on a grid of `tick`.
QByteArray buildOrderflowHistoryJson(int sessions = 5, int barsPerSession = 78, double basePrice = 5000.0,
                                     double tick = 0.25);

// One five-minute bar at 14:30 UTC on 2026-01-14 that traded 12 bought and 7 sold at each of
// `prices` (ascending), as a quiet open or a thin symbol brings it.
QByteArray buildOneBarHistoryJson(const std::vector<double>& prices);

} // namespace quorvane
