// The default click area of a ladder column: its band across the price rows.
#include "orderflow/LadderColumn.h"

namespace quorvane {

bool LadderColumn::hitTest(const QPointF& pos, const LadderFrameView& view) const {
    if (m_place.w <= 0)
        return false;
    const double top = view.rowsTop;
    const double bottom = top + double(view.rowHeight) * view.rowCount;
    return pos.x() >= m_place.x && pos.x() < m_place.right() && pos.y() >= top && pos.y() < bottom;
}

} // namespace quorvane
