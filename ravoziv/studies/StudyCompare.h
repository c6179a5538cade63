// Exact comparison of what two computations of a study produced: the drawable output and the
// members the chart paints from, value by value and bit by bit (NaN equals NaN, -0 differs
// from 0). A live pass resumed from a checkpoint must leave exactly what a full pass leaves.
#pragma once

#include "studies/StudyTypes.h"

#include <string>

namespace quorvane::studies {

class Study;

// Empty when equal; otherwise where the first difference lies, in words.
std::string outputDifference(const StudyOutput& a, const StudyOutput& b);
// The bespoke members of the swing, zone, session-level and trend-architect studies; empty for
// any other pair of the same type. Studies of different types always differ.
std::string membersDifference(const Study& a, const Study& b);

} // namespace quorvane::studies
