// The value-area panel beside the footprint panel: the volume at each visible row over four
// rolling windows (2, 5, 15 and 30 minutes), each window's busiest row marked, and their
// composite with its point of control. The windows are built again at most every 300 ms.
#pragma once

#include <QHash>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "orderflow/DomLadderTypes.h"

class SkCanvas;

namespace quorvane {

struct LadderFrameView;

class LadderValueAreaPanel {
public:
    void paint(SkCanvas* canvas, const LadderFrameView& view, const std::deque<DomLadderTypes::MtfTrade>& trades,
               float x, float width);
    // A new session: the windows are built again at the next paint.
    void reset() {
        m_windowVolume = {};
        m_builtMs = 0;
    }

private:
    std::array<QHash<qint64, double>, 4> m_windowVolume; // by row key
    int64_t m_builtMs = 0;
    double m_builtStep = 0.0;
    std::vector<double> m_composite;
};

} // namespace quorvane
