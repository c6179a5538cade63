// The fixtures the tape research checks share (the self-test switches and the tests): a
// projection whose first horizon holds given hedge units per point on the grid 6900, 7000,
// 7100, the pattern memory's answer of three matches with their outcomes and base rates, and the
// wind tunnel's RSI bench over a smooth wave of bars.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <vector>

#include "data/gamma/GexPayload.h"
#include "studies/StudyBench.h"
#include "studies/StudyTypes.h"

namespace quorvane::research {

// Net gamma = units per point × spot², so the hedge curve recovers the units exactly.
GexProjection hedgeFixtureProjection(const QList<double>& unitsPerPoint);
// The answer as of `asOfSec` whose matches are at t0, t0 + 6 days and t0 + 12 days.
QByteArray patternAnswerFixture(int64_t asOfSec, int64_t t0);
// RSI(14) with its 70/50/30 levels on ES-like ticks; `realBars` off reads Heikin-Ashi prices.
studies::StudyBench rsiBench(bool realBars = true);
// The bar closing at `t` on a wave of two periods with a slow drift, so RSI crosses its levels
// often and every horizon has firings.
studies::Bar waveBar(int64_t t, int64_t barSec);
std::vector<studies::Bar> waveBars(int count, int64_t barSec = 60, int64_t start = 1780000000);

} // namespace quorvane::research
