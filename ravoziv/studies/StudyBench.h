// A chart's study setup as the wind tunnel takes it: the configuration snapshot and, per
// study in the same order, what the tunnel needs to name and place its lines.
#pragma once

#include "studies/StudyManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::studies {

struct StudyBench {
    std::vector<StudyConfigItem> config;
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> subgraphNames;
    std::vector<std::vector<double>> levelPrices;
    std::vector<bool> priceUnits;
    double tickSize = 0.0;
    int32_t sessionHour = 0;
    bool realBars = false;
};

} // namespace quorvane::studies
