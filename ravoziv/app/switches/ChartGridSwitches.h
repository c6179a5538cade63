// The chart wall's self-test switches: the chart grid picture, the chart fleet under a trade
// storm and the trade-to-paint latency of one chart.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

#include "app/switches/SelfTestSwitch.h"

namespace quorvane::switches {

// QUORVANE_CHARTGRIDSHOT: the grid (four panes, or eighteen with _TEMPLATE "6x3") saved and
// judged blank or not; 0 when saved and not blank.
int runChartGridShot(const SelfTestRun& run);
// QUORVANE_FLEETTEST: twenty live charts under a synthetic storm; the exit code is the number
// of failures (charts never ready, p95 over the machine-scaled budget, study recomputes).
int runFleetTest(const SelfTestRun& run);
// QUORVANE_TICKGLASSTEST: a trade pushed on the trade bus to the chart's next paint; 0 on PASS.
int runTickGlassTest(const SelfTestRun& run);

// 140 one-minute bars from 1700000000000 ms, seeded from the symbol, around `startPrice` on
// `tick`: the payload the grid shot and the fleet ingest.
QByteArray syntheticSymbolBars(const QString& symbol, double startPrice, double tick);

struct ColourCensus {
    double topColourFraction = 1.0;
    int distinctColours = 0;
};
// Colours masked to their top five bits per channel: the share of the commonest and how many.
ColourCensus colourCensus(const QImage& image);

} // namespace quorvane::switches
