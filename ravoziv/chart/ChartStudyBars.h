// The bars a chart's studies were last computed over, and where the chart's bars now first
// differ from them: the studies then resume from that bar instead of starting over, so the
// forming bar's prints reach them as they fold in.
#pragma once

#include "studies/StudyTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

class ChartStudyBars {
public:
    static constexpr size_t kUnchanged = static_cast<size_t>(-1);

    // What the studies now hold: computed over `bars` with that closed flag. Each call moves the
    // generation, so whatever is painted from the studies' values knows they moved.
    void remember(std::vector<studies::Bar> bars, bool lastClosed);
    uint64_t generation() const { return m_generation; }
    // The key of the chart's bar inputs (workspace, candle family, closed flag, forming bar) when
    // they were last compared with the remembered bars: an unchanged key spares the comparison.
    bool sameInputs(uint64_t key) const { return key == m_inputsKey; }
    void noteInputs(uint64_t key) { m_inputsKey = key; }
    void forget();
    // The key of what the bars before the newest come from (the workspace, the candle family,
    // the closed flag, the forming bar's time); `remember` clears it, so a key is only kept for
    // bars the chart has just filled from that source.
    void rememberSource(uint64_t key) { m_sourceKey = key; }
    bool sameSource(uint64_t key, size_t count) const {
        return m_known && m_sourceKey != 0 && key == m_sourceKey && count == m_bars.size() && count > 0;
    }
    // Only the newest bar moved: it replaces the remembered one, and the generation moves.
    void rememberNewest(const studies::Bar& bar);
    bool known() const { return m_known; }
    // The first bar of `bars` that differs from the remembered ones (a bar more or fewer counts
    // from the shorter end; a changed closed flag from the last bar), or kUnchanged.
    size_t firstChange(const std::vector<studies::Bar>& bars, bool lastClosed) const;
    const std::vector<studies::Bar>& bars() const { return m_bars; }

private:
    std::vector<studies::Bar> m_bars;
    bool m_lastClosed = false;
    bool m_known = false;
    uint64_t m_generation = 0;
    uint64_t m_inputsKey = 0;
    uint64_t m_sourceKey = 0;
};

// Two bars are the same when every field holds the same bits.
bool sameStudyBar(const studies::Bar& a, const studies::Bar& b);

} // namespace quorvane
