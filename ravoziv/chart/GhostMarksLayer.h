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
    }
    void setClock(int64_t ms) {
        m_generation += ms != m_clockMs;
        m_clockMs = ms;
    }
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
    }
    void setClock(int64_t ms) {
        m_generation += ms != m_clockMs;
        m_clockMs = ms;
    }
    const QList<ChartGhostEvent>& events() const { return m_events; }
    // Events at or before the clock.
    int shown() const;

private:
    QList<ChartGhostEvent> m_events;
    int64_t m_clockMs = 0;
    uint64_t m_generation = 0;
};

} // namespace quorvane
