// A study that reads the future on purpose: its value at a bar is the close three bars later
// minus the bar's own close. It exists so that a look-ahead check has a study it must catch.
#pragma once

#include "studies/Study.h"

namespace quorvane {

class Peek final : public studies::Study {
public:
    const char* typeId() const override { return "test.peek"; }
    const char* displayName() const override { return "Peek"; }
    int defaultTarget() const override { return 1; }
    std::vector<studies::InputSpec> inputs() const override { return {}; }
    void compute(const studies::BarSeries& series, size_t index, studies::StudyOutput& out) override;
};

} // namespace quorvane
