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
    void paint(SkCanvas* canvas, const LadderFrameView& view, float x, float width);
    // A print arriving at nowMs; the last 30 minutes of them are kept (at most 250,000).
    void addTrade(double price, double size, int64_t atMs, int64_t nowMs);
    const std::deque<DomLadderTypes::MtfTrade>& trades() const { return m_trades; }
    // A new session: the windows are built again at the next paint.
    void reset() {
        m_windowVolume = {};
        m_builtAgeMs = 0;
        m_nextAgeOutMs = INT64_MAX;
    }
    // A new symbol: its prints start afresh.
    void clearTrades() { m_trades.clear(); }
    // Shown (and gathering prints) or not; off by default.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    // The first moment, on the frame's clock (view.now), after its last paint at which the panel
    // reads differently: a print taken in or aged out of a window (they are rebuilt at most every
    // 301 ms on the age clock); INT64_MAX when none will.
    int64_t nextChangeMs(const LadderFrameView& view) const;

private:
    bool m_enabled = false;
    std::deque<DomLadderTypes::MtfTrade> m_trades;
    std::array<QHash<qint64, double>, 4> m_windowVolume; // by row key
    // When the windows were last built, on the age clock: the rebuild's pace is a wait, which a
    // wall clock set back an hour would hold for the hour. The prints' own ages read their stamps.
    int64_t m_builtAgeMs = 0;
    int64_t m_nextAgeOutMs = INT64_MAX;
    bool m_printsSinceBuilt = false;
    double m_builtStep = 0.0;
    std::vector<double> m_composite;
};

} // namespace quorvane
