// What the pointer is doing over a ladder's rows: a drag that scrolls them (with a small slop
// before it counts as a drag), the wheel's turns gathered into whole rows, and the row an armed
// ladder shows under the pointer as the order a click would place.
#pragma once

#include <cstdint>

namespace quorvane {

class LadderPointer {
public:
    // A press on the rows at y, with the scroll position it found; from the price columns a
    // press that never moves is a click there.
    void pressRows(float y, int scrollTicks, double scrollFrac, bool fromPriceColumn);
    bool dragging() const { return m_dragging; }
    // The drag at y over rows of rowHeight: false while it is still within the slop, else the
    // scroll position (in rows, clamped to +-500) the rows follow to.
    bool dragTo(float y, float rowHeight, double& position);
    struct Release {
        bool wasDrag = false;       // a press on the rows ended
        bool stillPriceClick = false; // it never moved and began on the price columns
    };
    Release release();

    // A wheel turn of dy (eighths of a degree) at nowMs: the whole rows to scroll, 40 to a row;
    // a pause of more than 120 ms starts the count afresh.
    int wheel(int dy, int64_t nowMs);
    // The trader is moving the rows: a drag that moved, or a wheel turn in the last 260 ms.
    bool scrolling(int64_t nowMs) const;

    // The hovered row (-1 none) and side; true when it changed.
    bool hover(int row, bool bid);
    int hoverRow() const { return m_hoverRow; }
    bool hoverBid() const { return m_hoverBid; }

private:
    bool m_dragging = false;
    bool m_moved = false;
    bool m_fromPriceColumn = false;
    float m_pressY = 0.0f;
    int m_pressScroll = 0;
    double m_pressFrac = 0.0;
    int m_hoverRow = -1;
    bool m_hoverBid = false;
    double m_wheelAccum = 0.0;
    int64_t m_lastWheelMs = 0;
};

} // namespace quorvane
