// The ladder's pointer state: row drag, wheel and hover.
#include "orderflow/LadderPointer.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr double kDragSlopPx = 4.0;
constexpr double kScrollLimitRows = 500.0;
constexpr double kWheelPerRow = 40.0;
constexpr double kWheelAccumCap = 240.0;
constexpr int64_t kWheelPauseMs = 120;
constexpr int64_t kWheelScrollingMs = 259;

} // namespace

void LadderPointer::pressRows(float y, int scrollTicks, double scrollFrac, bool fromPriceColumn) {
    m_dragging = true;
    m_moved = false;
    m_fromPriceColumn = fromPriceColumn;
    m_pressY = y;
    m_pressScroll = scrollTicks;
    m_pressFrac = scrollFrac;
}

bool LadderPointer::dragTo(float y, float rowHeight, double& position) {
    const double dy = y - m_pressY;
    // Once past the slop the press stays a drag, even if the pointer comes back within 4 pixels.
    if (!m_moved && std::fabs(dy) < kDragSlopPx)
        return false;
    m_moved = true;
    // Measured from the press rather than the last move, so repeated calls add no drift: scroll 3
    // + 0.5 with dy 30 over 20-pixel rows gives 5.0. rowHeight must not be zero.
    position = std::clamp(m_pressFrac + m_pressScroll + dy / rowHeight, -kScrollLimitRows, kScrollLimitRows);
    return true;
}

LadderPointer::Release LadderPointer::release() {
    Release out;
    out.wasDrag = m_dragging;
    // Read before the flags are cleared below.
    out.stillPriceClick = m_dragging && !m_moved && m_fromPriceColumn;
    m_dragging = false;
    m_moved = false;
    m_fromPriceColumn = false;
    return out;
}

int LadderPointer::wheel(int dy, int64_t nowMs) {
    // A last time of 0 means no turn has come yet.
    if (m_lastWheelMs >= 1 && nowMs - m_lastWheelMs > kWheelPauseMs)
        m_wheelAccum = 0.0;
    m_lastWheelMs = nowMs;
    const double a = std::clamp(m_wheelAccum + dy, -kWheelAccumCap, kWheelAccumCap);
    // The cast cuts toward zero, so -50 gives -1 row and keeps -10 for the next turn; the cap
    // limits one call to 6 rows.
    const int rows = int(a / kWheelPerRow);
    m_wheelAccum = a - kWheelPerRow * rows;
    return rows;
}

bool LadderPointer::scrolling(int64_t nowMs) const {
    // A moved drag counts until release(), even while the pointer rests.
    return m_moved || (m_lastWheelMs >= 1 && nowMs - m_lastWheelMs <= kWheelScrollingMs);
}

bool LadderPointer::hover(int row, bool bid) {
    const bool changed = row != m_hoverRow || bid != m_hoverBid;
    m_hoverRow = row;
    m_hoverBid = bid;
    return changed;
}

} // namespace quorvane
