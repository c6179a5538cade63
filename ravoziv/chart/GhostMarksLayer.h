// The fills and logged actions of a replayed session up to the replay clock ("ghosts") as two
// layers of the chart: the fills' triangles and the actions' dots along the top of the price
// pane, each at its own pass. Both hold their marks and the clock the film room moves.
#pragma once

#include "chart/ChartLayer.h"
#include "chart/ChartMarks.h"

#include <QList>

#include <cstdint>

namespace quorvane {

// What both ghost layers are: a list of marks, each at its time, shown up to the replay clock at
// the layer's own pass.
template <typename Mark, ChartPass Pass>
class GhostMarksUpToClock : public ChartLayer {
public:
    ChartPass pass() const override { return Pass; }
    uint64_t contentKey(const ChartLayerView&) const override { return m_generation; }

    // Moves the replay clock; the chart repaints only when a mark appears or disappears, so a
    // clock that moves on every print costs one count.
    void setClock(int64_t ms) {
        if (ms == m_clockMs)
            return;
        const int before = shown();
        ++m_generation;
        m_clockMs = ms;
        if (shown() != before)
            changed(ChartLayerChange::Marks);
    }
    int64_t clock() const { return m_clockMs; }
    // Marks at or before the clock; the lists are short and need not be sorted.
    int shown() const {
        int n = 0;
        for (const Mark& m : m_marks)
            n += m.timeMs <= m_clockMs ? 1 : 0;
        return n;
    }

protected:
    void setMarks(const QList<Mark>& marks) {
        m_marks = marks;
        ++m_generation;
        changed(ChartLayerChange::Marks);
    }

    QList<Mark> m_marks;
    int64_t m_clockMs = 0;

private:
    uint64_t m_generation = 0;
};

class GhostFillsLayer final : public GhostMarksUpToClock<ChartGhostFill, ChartPass::GhostFills> {
public:
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    void setFills(const QList<ChartGhostFill>& fills) { setMarks(fills); }
    const QList<ChartGhostFill>& fills() const { return m_marks; }
};

class GhostEventsLayer final : public GhostMarksUpToClock<ChartGhostEvent, ChartPass::GhostEvents> {
public:
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    void setEvents(const QList<ChartGhostEvent>& events) { setMarks(events); }
    const QList<ChartGhostEvent>& events() const { return m_marks; }
};

// What the film room pushes to both ghost layers at once, kept on the chart's list beside them.
class GhostMarks {
public:
    GhostMarks(GhostFillsLayer& fills, GhostEventsLayer& events) : m_fills(fills), m_events(events) {}
    void setMarks(const QList<ChartGhostFill>& fills, const QList<ChartGhostEvent>& events) {
        m_fills.setFills(fills);
        m_events.setEvents(events);
    }
    void setClock(int64_t ms) {
        m_fills.setClock(ms);
        m_events.setClock(ms);
    }
    int64_t clock() const { return m_fills.clock(); }
    int fillCount() const { return int(m_fills.fills().size()); }
    int eventCount() const { return int(m_events.events().size()); }
    // Marks of both lists at or before the replay clock.
    int shown() const { return m_fills.shown() + m_events.shown(); }

private:
    GhostFillsLayer& m_fills;
    GhostEventsLayer& m_events;
};

} // namespace quorvane
