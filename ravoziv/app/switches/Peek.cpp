/*
 * Computes a study that looks ahead, redoing the whole series on each call whatever index is
 * passed.
 */
#include "app/switches/Peek.h"

#include <cstdint>

namespace quorvane {

void Peek::compute(const studies::BarSeries& series, size_t, studies::StudyOutput& out) {
    out.subgraphs.assign(1, studies::Subgraph{});
    studies::Subgraph& line = out.subgraphs.front();
    line.name = "Peek";
    line.color = static_cast<uint32_t>(-1);
    line.width = 1.0f;
    line.values.assign(series.count, studies::kNoValue);
    // Adding to i keeps the unsigned bound from wrapping on short series; the last three bars keep
    // no value.
    for (size_t i = 0; i + 3 < series.count; ++i)
        line.values[i] = series.bars[i + 3].close - series.bars[i].close;
}

} // namespace quorvane
