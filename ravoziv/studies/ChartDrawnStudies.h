// The values the chart's painters take from the studies it draws itself (volatility cones,
// option structures, the risk-reward planner). Each is clamped once here, so the legend
// and the picture always describe the same thing.
#pragma once

namespace quorvane::studies {

class Study;

// The option structure to draw, 1 (long call) to 7 (iron condor), from the stored choice
// clamped to the seven structures.
int chartStructureKind(const Study& study);
// The forecast model: 1 EWMA, 0 GARCH(1,1) (every stored value other than 1).
int chartForecastModel(const Study& study);
// The structure's name as the legend shows it, for a kind of 1 to 7.
const char* chartStructureName(int kind);

} // namespace quorvane::studies
