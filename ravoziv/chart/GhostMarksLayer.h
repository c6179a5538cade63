// The fills and logged actions of a replayed session up to the replay clock ("ghosts") as two
// layers of the chart: the fills' triangles and the actions' dots along the top of the price
// pane, each at its own pass. Both hold their marks and the clock the film room moves.
#pragma once

#include "chart/ChartLayer.h"
#include "chart/ChartMarks.h"

#include <QList>

#include <cstdint>

namespace quorvane {

class GhostFillsLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::GhostFills; }
    uint64_t contentKey(const ChartLayerView&) const override { return m_generation; }
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

    void setFills(const QList<ChartGhostFill>& fills) {
        m_fills = fills;
        ++m_generation;
        changed(ChartLayerChange::Marks);
    }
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
    const QList<ChartGhostFill>& fills() const { return m_fills; }
    // Fills at or before the clock.
    int shown() const;

private:
    QList<ChartGhostFill> m_fills;
    int64_t m_clockMs = 0;
    uint64_t m_generation = 0;
};

class GhostEventsLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::GhostEvents; }
    uint64_t contentKey(const ChartLayerView&) const override { return m_generation; }
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

    void setEvents(const QList<ChartGhostEvent>& events) {
        m_events = events;
        ++m_generation;
        changed(ChartLayerChange::Marks);
    }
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
    const QList<ChartGhostEvent>& events() const { return m_events; }
    // Events at or before the clock.
    int shown() const;

private:
    QList<ChartGhostEvent> m_events;
    int64_t m_clockMs = 0;
    uint64_t m_generation = 0;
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
