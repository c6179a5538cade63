// Small marks along the price pane that other windows hand the chart: the fills and logged
// actions of a replayed session up to the replay clock ("ghosts"), and company-filing events as
// instants on a stem or spans with end ticks.
#include "chart/ChartCanvasV3.h"

#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/skia_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvane {

// Binary search for the last bar whose time is at or before timeMs; it relies on the rows being in
// ascending time order. With bars at 100, 200 and 300, a time of 250 ends with lo = 2 and returns
// 1. A time before the first bar, or an empty chart, gives -1, while a time past the end gives the
// last bar however late it is, so callers must handle both ends.
int64_t ChartCanvasV3::barIndexAt(int64_t timeMs) const {
    const auto* r = rows();
    const uint64_t n = rowCount();
    if (!r || n == 0)
        return -1;
    // Row times may be in seconds or milliseconds: 1700000000 is scaled to 1700000000000, which
    // itself passes unchanged. drawFilingEvents has the same conversion and the two must agree.
    const auto ms = [&](uint64_t i) { return r[i].time < 1000000000001LL ? r[i].time * 1000 : r[i].time; };
    uint64_t lo = 0, hi = n;
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (ms(mid) > timeMs)
            hi = mid;
        else
            lo = mid + 1;
    }
    return int64_t(lo) - 1;
}

namespace {

// Marks at or before the clock, in one pass over both lists (they are short and need not be
// sorted).
template <typename Fills, typename Events>
int ghostMarksAtOrBefore(const Fills& fills, const Events& events, int64_t clockMs) {
    int n = 0;
    for (const auto& f : fills)
        n += f.timeMs <= clockMs ? 1 : 0;
    for (const auto& e : events)
        n += e.timeMs <= clockMs ? 1 : 0;
    return n;
}

} // namespace

// Recounts against the current clock so the next clock step compares with the new lists. The
// generation is bumped even when the count is equal, since the marks themselves may differ.
void ChartCanvasV3::setGhostMarks(const QList<GhostFillMark>& fills, const QList<GhostEventMark>& events) {
    m_ghostFills = fills;
    m_ghostEvents = events;
    m_ghostMarksShown = ghostMarksAtOrBefore(m_ghostFills, m_ghostEvents, m_ghostClockMs);
    ++m_sceneObjectsGeneration;
    markDirty();
}

// Repaints only when a mark appears or disappears. For fixed lists an equal count means the same
// set of marks: with fills at 1000 and 5000, moving from 2000 to 4000 keeps the count at 1. This
// holds for a clock moving backwards too.
void ChartCanvasV3::setGhostReplayClock(int64_t ms) {
    if (ms == m_ghostClockMs)
        return;
    // Stored before the count check, because setGhostMarks and both ghost draws read it even when
    // this step needs no repaint.
    m_ghostClockMs = ms;
    const int shown = ghostMarksAtOrBefore(m_ghostFills, m_ghostEvents, ms);
    if (shown == m_ghostMarksShown)
        return;
    m_ghostMarksShown = shown;
    ++m_sceneObjectsGeneration;
    markDirty();
}

void ChartCanvasV3::drawGhostFills(SkCanvas* c) const {
    // Written as !(x > 0) so that a NaN plot size is rejected as well.
    if (m_ghostFills.isEmpty() || m_visibleCount == 0 || !(m_plotHeight > 0) || !(m_plotWidth > 1) || rowCount() == 0)
        return;
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    SkPaint stroke;
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1.2f);
    stroke.setAntiAlias(true);
    SkPaint ink;
    ink.setAntiAlias(true);
    const SkFont font(monoTypeface(), 8.5f);
    for (const GhostFillMark& f : m_ghostFills) {
        if (f.timeMs > m_ghostClockMs)
            continue;
        const float x = tradeTimeToX(f.timeMs);
        if (std::isnan(x))
            continue;
        // A fill priced outside the shown range is pinned near the pane edge instead of being
        // dropped.
        const float y = std::clamp(m.priceToY(f.price), m_plotTop + 4, m_plotTop + m_plotHeight - 4);
        const SkColor color = SkColorSetA(f.buy ? m_theme.up : m_theme.down, 0x66);
        stroke.setColor(color);
        SkPath tri;
        // Screen y grows downwards, so a buy hangs below its price pointing up and a sell sits
        // above pointing down. At y = 100 the buy tip is at 103 and its base at 110.2; the sell
        // has 97 and 89.8.
        const float d = f.buy ? 1.0f : -1.0f;
        tri.moveTo(x, y + 3 * d).lineTo(x - 4.5f, y + 10.2f * d).lineTo(x + 4.5f, y + 10.2f * d).close();
        c->drawPath(tri, stroke);
        if (f.quantity > 1) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", f.quantity);
            ink.setColor(color);
            const float w = measureAscii(font, text, std::strlen(text));
            // Text rises from its baseline, so the offset below a buy is larger than the one above
            // a sell.
            drawCachedText(c, text, x - w / 2, f.buy ? y + 19.2f : y - 13.2f, font, ink);
        }
    }
}

// These marks carry no price here, so they sit at a fixed height under the top of the pane, a dot
// with a short stem below it.
void ChartCanvasV3::drawGhostEvents(SkCanvas* c) const {
    if (m_ghostEvents.isEmpty() || m_visibleCount == 0 || !(m_plotHeight > 0) || !(m_plotWidth > 1) || rowCount() == 0)
        return;
    SkPaint line;
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1.2f);
    line.setAntiAlias(true);
    SkPaint dot;
    dot.setAntiAlias(true);
    for (const GhostEventMark& e : m_ghostEvents) {
        if (e.timeMs > m_ghostClockMs)
            continue;
        const float x = tradeTimeToX(e.timeMs);
        if (std::isnan(x))
            continue;
        const uint32_t color = e.kind == 1   ? m_theme.up
                               : e.kind == 2 ? m_theme.down
                               : e.kind == 3 ? m_theme.fgMuted
                                             : m_theme.accent;
        line.setColor(SkColorSetA(color, 0x55));
        c->drawLine(x, m_plotTop + 12, x, m_plotTop + 21, line);
        dot.setColor(SkColorSetA(color, 0xcc));
        c->drawCircle(x, m_plotTop + 9, 2.6f, dot);
    }
}

// ---------------------------------------------------------------- filing events

void ChartCanvasV3::setFilingEvents(const QString& key, const QList<FilingEventMark>& marks) {
    if (marks.isEmpty()) {
        if (!m_filingBySource.remove(key))
            return;
    } else {
        m_filingBySource.insert(key, marks);
    }
    // Rebuilt whole on every change so drawing walks one flat list; it must never be edited apart
    // from m_filingBySource.
    m_filingFlat.clear();
    for (auto it = m_filingBySource.cbegin(); it != m_filingBySource.cend(); ++it)
        m_filingFlat.append(it.value());
    ++m_sceneObjectsGeneration;
    markDirty();
}

void ChartCanvasV3::drawFilingEvents(SkCanvas* c) const {
    if (m_filingFlat.isEmpty() || m_visibleCount == 0 || !(m_plotHeight > 0) || !(m_plotWidth > 1) || rowCount() == 0)
        return;
    const auto* r = rows();
    const uint64_t n = rowCount();
    const int64_t firstVisible = int64_t(m_visibleFirst);
    // Inclusive index, capped by the row count: first 90, count 20 and 100 rows give 99.
    const int64_t lastVisible = int64_t(std::min<uint64_t>(n, m_visibleFirst + m_visibleCount)) - 1;
    const float spacing =
        m_viewport.barWidth > 0 ? m_viewport.barWidth : m_plotWidth / float(std::max<uint64_t>(m_visibleCount, 1));
    const float w = m_effectiveBarWidth;
    // Trims the bar width to leave a gap between bodies: width 8 gives a body of 6, width 20 gives
    // 17, and the result never drops below 1.
    const int a = w < 3 ? 0 : (w <= 5 ? -1 : (w <= 11 ? -2 : -3));
    const float body = float(std::max(1, int(std::floor(w)) + a));
    const auto centre = [&](int64_t i) {
        return float(m_plotLeft + (double(i) - m_viewport.position() + 0.5) * spacing);
    };
    const auto ms = [&](int64_t i) { return r[i].time < 1000000000001LL ? r[i].time * 1000 : r[i].time; };
    // Places a time inside the bar's body by its share of the bar's duration. Four minutes into a
    // five-minute bar with body 6 gives f = 0.8, or 1.8 right of centre. The last bar has no
    // successor, so it counts as one minute, and later times stick to its right edge.
    const auto xIn = [&](int64_t bar, int64_t t) {
        const int64_t start = ms(bar);
        const int64_t duration = bar + 1 < int64_t(n) && ms(bar + 1) > start ? ms(bar + 1) - start : 60000;
        const double f = std::clamp(double(t - start) / double(duration), 0.0, 1.0);
        return centre(bar) + float(f - 0.5) * body;
    };
    const float s = m_plotTop + 24;
    SkPaint fill;
    SkPaint tick;
    tick.setStyle(SkPaint::kStroke_Style);
    tick.setStrokeWidth(1.2f);
    tick.setAntiAlias(true);
    SkPaint tri;
    tri.setAntiAlias(true);
    for (const FilingEventMark& e : m_filingFlat) {
        const uint32_t rgb = (e.kind == 1 || e.kind == 4) ? m_theme.down : m_theme.up;
        // Only an end after the start makes a span; anything else is drawn as an instant at
        // startMs.
        if (e.startMs < e.endMs) {
            const int64_t endBar = barIndexAt(e.endMs);
            if (endBar < 0 || endBar < firstVisible)
                continue;
            const int64_t startBarRaw = barIndexAt(e.startMs);
            // The raw index is kept because -1 means the span began before the first bar, which
            // the left edge below must know.
            const int64_t startBar = std::max<int64_t>(startBarRaw, 0);
            if (startBar > lastVisible)
                continue;
            // An end outside the view is cut at the outer edge of the first or last visible bar.
            const float left =
                startBarRaw < 0 || startBar < firstVisible ? centre(firstVisible) - body / 2 : xIn(startBar, e.startMs);
            const float right = endBar > lastVisible ? centre(lastVisible) + body / 2 : xIn(endBar, e.endMs);
            float x0 = std::min(left, right), x1 = std::max(left, right);
            // Keeps a very short span visible.
            if (x1 - x0 < 2)
                x1 = x0 + 2;
            // Kind 2 gets its own lane, 6 above the other spans, so the two can overlap in time.
            const float cy = e.kind == 2 ? s + 9 : s + 15;
            fill.setColor(SkColorSetA(rgb, 0x40));
            c->drawRect(SkRect::MakeLTRB(x0, cy - 2, x1, cy + 2), fill);
            tick.setColor(SkColorSetA(rgb, 0x99));
            c->drawLine(x0, cy - 3.5f, x0, cy + 3.5f, tick);
            c->drawLine(x1, cy - 3.5f, x1, cy + 3.5f, tick);
            continue;
        }
        const int64_t bar = barIndexAt(e.startMs);
        // Also drops the -1 of an event before the first bar.
        if (bar < firstVisible || bar > lastVisible)
            continue;
        const float x = xIn(bar, e.startMs);
        tick.setColor(SkColorSetA(rgb, 0x55));
        c->drawLine(x, s - 6, x, s + 3, tick);
        const bool down = e.kind == 1 || e.kind == 4;
        SkPath p;
        // Both directions share the base at s - 1; only the tip moves, to s + 5 or s - 7.
        p.moveTo(x - 3.2f, s - 1).lineTo(x + 3.2f, s - 1).lineTo(x, down ? s + 5 : s - 7).close();
        tri.setColor(SkColorSetA(rgb, 0xcc));
        c->drawPath(p, tri);
    }
}

} // namespace quorvane
