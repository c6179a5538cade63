// The ladder's columns in the order they stand from left to right across the core. The host
// lays them out, hands each the frame's view and asks them for their cells; a column added
// to the list takes its place without the host knowing its kind.
#pragma once

#include <QPointF>
#include <QRectF>

#include <memory>
#include <vector>

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderColumnList {
public:
    // The ladder's own columns in their standing order.
    static LadderColumnList standard();
    // The columns right of the core that take what it leaves (the side column).
    static LadderColumnList sideColumns();
    // The strips right of the side column, in their painting order.
    static LadderColumnList gutterStrips();

    void append(std::unique_ptr<LadderColumn> column);
    // Before the column with `id`, or at the end when there is none.
    void insertBefore(const char* id, std::unique_ptr<LadderColumn> column);
    LadderColumn* find(const char* id) const;
    std::vector<const char*> ids() const;
    const std::vector<std::unique_ptr<LadderColumn>>& columns() const { return m_columns; }

    // Places the columns from `x0` without gaps; returns the right edge of the last one. With a
    // `room` (> 0) narrower than the widths the columns ask for, the columns that give way step
    // aside (width 0), the highest rank first, until the rest fit; what still lacks room is
    // shared, every shown column narrowed in the same proportion so that the last one ends within
    // it. Price, bid and ask never step aside.
    float layout(const LadderFrameView& view, float x0, float room = 0);
    // The width the columns ask for, side by side, before any narrowing.
    float wantedWidth(const LadderFrameView& view) const;
    // The shown column whose band holds `pos`, or null.
    LadderColumn* columnAt(const QPointF& pos, const LadderFrameView& view) const;
    // The union of the bands of the shown columns of `area` across the rows (empty: none shown),
    // the area under `pos`, and the area's first shown column from the left.
    QRectF areaRect(LadderClickArea area, const LadderFrameView& view) const;
    LadderClickArea areaAt(const QPointF& pos, const LadderFrameView& view) const;
    LadderColumn* firstOfArea(LadderClickArea area) const;
    // The widest run of adjacent shown columns that take no clicks, as laid out last: where
    // labels may cover cells. Sets x1 <= x0 when there is none.
    void labelLane(float& x0, float& x1) const;

private:
    std::vector<std::unique_ptr<LadderColumn>> m_columns;
};

} // namespace quorvane
