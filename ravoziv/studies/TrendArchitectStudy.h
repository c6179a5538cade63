// The trend architect: one pass over the whole series condensed into a panel of trend
// states, momentum and regime readings and the state of an optimiser that tunes the
// trend line's lookback from the outcome of its own flips. The chart paints the panel.
#pragma once

#include "studies/Study.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

namespace quorvane::studies {

struct TrendArchitectPanel {
    bool valid = false;
    bool bias = false;
    bool st = false;
    bool mt = false;
    bool lt = false;
    double delta = 0.0;
    double srsiK = 0.0;
    double srsiKPrev = 0.0;
    double cco = 0.0;
    double er = 0.0;
    bool supSell = false;
    bool supBuy = false;
    double hurst = 0.5;
    double kaBull = 0.0;
    double kaBear = 0.0;
    double kaThreshold = 0.72;
    double accel = 0.0;
    bool slopeUp = false;
    bool adaptive = true;
    bool ns = false;
    int32_t effLen = 0;
    int32_t base = 0;
    int32_t railA = 0;
    int32_t railS = 0;
    int32_t railBase = 0;
    bool autoOpt = true;
    bool active = false;
    std::array<int32_t, 3> lens{};
    int32_t eff = 0;
    std::array<double, 3> scores{};
    std::array<double, 3> weights{};
    std::array<int32_t, 3> samples{};
    int32_t maxSamples = 20;
};

// Least-squares quartic through `count` values paired with x = i / (count - 1) against
// values[count - 1 - i]: the last value sits at x = 0, the first at x = 1. False without
// values.
bool polyRegression(const double* values, size_t count, double coefficients[5]);
// Recency-weighted mean of graded flips, oldest first: weights (i / n)^2.
double trendFlipScore(const std::deque<int>& grades);

class TrendArchitectStudy final : public Study {
public:
    TrendArchitectStudy();
    ~TrendArchitectStudy() override;
    const char* typeId() const override { return "trendarchitect"; }
    const char* displayName() const override { return QT_TR_NOOP("Trend Architect"); }
    int defaultTarget() const override { return 0; }
    bool hasBespokeMembers() const override { return true; }
    bool bespokeMembersReady() const override { return panel.valid; }
    void clearBespokeMembers() override;
    std::vector<InputSpec> inputs() const override;
    void compute(const BarSeries& series, size_t index, StudyOutput& out) override;
    std::string label() const override { return QT_TR_NOOP("Trend Architect"); }
    // A revised forming bar runs the pass from the last closed bar on, from the state saved
    // there, while the lookbacks the bar spacing gives stay the same.
    bool resumable() const override { return true; }

    TrendArchitectPanel panel;

private:
    struct TaRun;
    std::unique_ptr<TaRun> m_run;
};

} // namespace quorvane::studies
