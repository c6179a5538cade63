// The dependency graph of one computation: who reads whom, which studies cannot be
// computed and why, the run order, and running one study with its context.
#pragma once

#include "studies/StudyManager.h"

#include <string>
#include <vector>

namespace quorvane::studies {

inline constexpr size_t kNoNode = static_cast<size_t>(-1);

struct GraphNode {
    uint64_t id = 0;
    Study* study = nullptr;
    StudyOutput* output = nullptr;
    std::string label;
    std::vector<DependencyRequest> requests;
    std::vector<size_t> upstream;
    std::string error;
    bool failed = false;
    bool ran = false;
};

// The plan of a multiple, creating its slot on first use.
HtfSlot& htfSlotFor(HtfCache& cache, int multiple, const BarSeries& series);
// Resolves requests, finds loops and impossible timeframes, propagates failures and
// returns the order in which the nodes run.
std::vector<size_t> prepareGraph(std::vector<GraphNode>& nodes, const BarSeries& series, HtfCache& cache);
// Runs one node, or gives it the "unavailable" placeholder; `index` is the first
// changed bar handed to the study.
void runNode(GraphNode& node, std::vector<GraphNode>& nodes, const BarSeries& series, HtfCache& cache, size_t index);

} // namespace quorvane::studies
