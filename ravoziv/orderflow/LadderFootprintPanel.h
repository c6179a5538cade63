// The footprint panel left of the ladder core: the last six footprint bars (or Renko bricks)
// as cells of delta and volume at the ladder's rows, regrouped when a bar's tick is finer than
// a row, with the bubbles of the clusters where size cleared.
#pragma once

#include <deque>
#include <vector>

#include "orderflow/DomLadderTypes.h"

class SkCanvas;

namespace quorvane {

class LadderFootprintBars;
class LadderRenkoFeed;
struct LadderFrameView;

class LadderFootprintPanel : private DomLadderTypes {
public:
    LadderFootprintPanel();
    ~LadderFootprintPanel();

    // `bars` oldest first (null: no tape yet, the panel says it waits); `width` the panel's
    // from the scene's left edge + 6.
    void paint(SkCanvas* canvas, const LadderFrameView& view, const std::deque<FpCandle>* bars, float width,
               bool bubbles);
    // The bars of the chosen kind: the Renko bricks, the candles merged to the chosen
    // timeframe, or the one-minute candles; it waits until the tape brought any.
    void paintChosen(SkCanvas* canvas, const LadderFrameView& view, const LadderFootprintBars& candles,
                     const LadderRenkoFeed& renko, float width);

    // Shown at all, and with the bubbles of the clusters.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool bubbles() const { return m_bubbles; }
    void setBubbles(bool on) { m_bubbles = on; }
    // The chosen bars: one-minute candles merged to `minutes` (1, 3 or 5) or, with a brick of
    // 1, 2 or 4 points (0 none), Renko bricks.
    int minutes() const { return m_minutes; }
    void setMinutes(int minutes) { m_minutes = minutes; }
    double brick() const { return m_brick; }
    void setBrick(double brick) { m_brick = brick; }

private:
    struct DrawnBar;
    void paintBubbles(SkCanvas* canvas, const LadderFrameView& view, float w, float h, double step) const;

    std::vector<DrawnBar> m_drawn; // the bars of the frame, kept for their capacity
    bool m_enabled = true;
    bool m_bubbles = false;
    int m_minutes = 1;
    double m_brick = 0.0;
};

} // namespace quorvane
