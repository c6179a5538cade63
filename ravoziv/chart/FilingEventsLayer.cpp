// The filing events' stems, triangles and spans.
#include "chart/FilingEventsLayer.h"

#include "chart/ChartTheme.h"
#include "chart/ChartTimeAxis.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"

#include <algorithm>

namespace quorvane {

// Holds filing marks per source and draws them near the top of the price pane. setSource and clear
// both rebuild or empty the flat list that paint reads, then raise the generation, which is the
// whole content key, and then announce the change. A new mutator has to do all three, or the
// cached picture stays stale.
bool FilingEventsLayer::setSource(const QString& key, const QList<ChartFilingEvent>& marks) {
    if (marks.isEmpty()) {
        // remove returns how many entries went, so 0 means the source was not held and nothing
        // needs redrawing.
        if (!m_bySource.remove(key))
            return false;
    } else {
        m_bySource.insert(key, marks);
    }
    m_flat.clear();
    for (auto it = m_bySource.cbegin(); it != m_bySource.cend(); ++it)
        m_flat.append(it.value());
    ++m_generation;
    changed(ChartLayerChange::Marks);
    return true;
}

bool FilingEventsLayer::clear() {
    if (m_bySource.isEmpty())
        return false;
    m_bySource.clear();
    m_flat.clear();
    ++m_generation;
    changed(ChartLayerChange::Marks);
    return true;
}

void FilingEventsLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    if (m_flat.isEmpty() || view.visibleCount == 0 || !(view.plotHeight > 0) || !(view.plotWidth > 1) ||
        view.rowCount == 0 || !view.theme || !view.times)
        return;
    const ChartTheme& theme = *view.theme;
    const ChartTimeAxis& times = *view.times;
    const int64_t firstVisible = int64_t(view.visibleFirst);
    // Inclusive and capped at the newest row: with visibleFirst 90, visibleCount 20 and 100 rows,
    // it is min(100, 110) - 1 = 99.
    const int64_t lastVisible = int64_t(std::min<uint64_t>(view.rowCount, view.visibleFirst + view.visibleCount)) - 1;
    const float body = times.bodyWidth();
    const float s = view.plotTop + 24;
    SkPaint fill;
    SkPaint tick;
    tick.setStyle(SkPaint::kStroke_Style);
    tick.setStrokeWidth(1.2f);
    tick.setAntiAlias(true);
    SkPaint tri;
    tri.setAntiAlias(true);
    for (const ChartFilingEvent& e : m_flat) {
        const uint32_t rgb = (e.kind == 1 || e.kind == 4) ? theme.down : theme.up;
        // An event whose end is equal to or before its start is drawn as an instant at startMs.
        if (e.startMs < e.endMs) {
            const int64_t endBar = times.barAt(e.endMs);
            if (endBar < 0 || endBar < firstVisible)
                continue;
            const int64_t startBarRaw = times.barAt(e.startMs);
            // The clamped value serves the range test; the raw one is kept so that a negative bar
            // still starts the span at the left edge.
            const int64_t startBar = std::max<int64_t>(startBarRaw, 0);
            if (startBar > lastVisible)
                continue;
            // A bar in view places the time inside its body; one beyond the view ends the span
            // at the view's edge.
            const float left = startBarRaw < 0 || startBar < firstVisible
                                   ? times.barCentreX(firstVisible) - body / 2
                                   : times.xInBar(e.startMs);
            const float right = endBar > lastVisible ? times.barCentreX(lastVisible) + body / 2 : times.xInBar(e.endMs);
            float x0 = std::min(left, right), x1 = std::max(left, right);
            // Keeps a very short span visible: 100 to 100.5 becomes 100 to 102.
            if (x1 - x0 < 2)
                x1 = x0 + 2;
            // Kind 2 runs 6 px above the other spans, so the two 4 px bars do not overlap.
            const float cy = e.kind == 2 ? s + 9 : s + 15;
            fill.setColor(SkColorSetA(rgb, 0x40));
            c->drawRect(SkRect::MakeLTRB(x0, cy - 2, x1, cy + 2), fill);
            tick.setColor(SkColorSetA(rgb, 0x99));
            c->drawLine(x0, cy - 3.5f, x0, cy + 3.5f, tick);
            c->drawLine(x1, cy - 3.5f, x1, cy + 3.5f, tick);
            continue;
        }
        const int64_t bar = times.barAt(e.startMs);
        if (bar < firstVisible || bar > lastVisible)
            continue;
        const float x = times.xInBar(e.startMs);
        tick.setColor(SkColorSetA(rgb, 0x55));
        c->drawLine(x, s - 6, x, s + 3, tick);
        const bool down = e.kind == 1 || e.kind == 4;
        SkPath p;
        // y grows downward. With plotTop 0, s is 24: the base lies at 23 and the tip at 29 for
        // down or 17 for up.
        p.moveTo(x - 3.2f, s - 1).lineTo(x + 3.2f, s - 1).lineTo(x, down ? s + 5 : s - 7).close();
        tri.setColor(SkColorSetA(rgb, 0xcc));
        c->drawPath(p, tri);
    }
}

} // namespace quorvane
