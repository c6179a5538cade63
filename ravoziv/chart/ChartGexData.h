// The dealer gamma an owner pushes to a chart: the key levels (or the status line that stands in
// for them), the per-strike ladder, its earlier windows, the top strikes and the summary, with
// the switches of the levels and of the ladder. The gamma layers read it; the generations tell
// the frame what changed: `generation` what the scene tail draws, `layerGeneration` what the
// chart layer records.
#pragma once

#include "chart/ChartLayer.h"
#include "market/GexRecords.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>

namespace quorvane {

class ChartGexData {
public:
    // Each false, and nothing bumped, when the value is the one held: the feeds push the same
    // lists again and again.
    bool setLevels(const QList<RavozivGexLevel>& levels);
    bool setStatus(const QString& status);
    bool setStrikes(const QList<GexStrike>& strikes);
    bool setPriors(const QList<GexPriorWindow>& priors);
    bool setTopStrikes(const QList<QPointF>& tops);
    bool setSummary(const GexSummary& summary);
    bool setLevelsEnabled(bool on);
    bool setLadderEnabled(bool on);
    // 0 right, 1 centre, 2 left; other values are clamped.
    bool setLadderPos(int pos);
    // Hears each change: what the chart layer records asks for a new recording.
    void setOnChanged(ChartLayerChanged onChanged) { m_onChanged = std::move(onChanged); }

    const QList<RavozivGexLevel>& levels() const { return m_levels; }
    const QString& status() const { return m_status; }
    const QList<GexStrike>& strikes() const { return m_strikes; }
    const QList<GexPriorWindow>& priors() const { return m_priors; }
    const QList<QPointF>& topStrikes() const { return m_topStrikes; }
    const GexSummary& summary() const { return m_summary; }
    bool levelsEnabled() const { return m_levelsEnabled; }
    bool ladderEnabled() const { return m_ladderEnabled; }
    int ladderPos() const { return m_ladderPos; }
    uint64_t generation() const { return m_generation; }
    uint64_t layerGeneration() const { return m_layerGeneration; }

private:
    bool changed(ChartLayerChange what) const;

    ChartLayerChanged m_onChanged;
    QList<RavozivGexLevel> m_levels;
    QString m_status;
    QList<GexStrike> m_strikes;
    QList<GexPriorWindow> m_priors;
    QList<QPointF> m_topStrikes;
    GexSummary m_summary;
    bool m_levelsEnabled = true;
    bool m_ladderEnabled = true;
    int m_ladderPos = 2;
    uint64_t m_generation = 0;
    uint64_t m_layerGeneration = 0;
};

} // namespace quorvane
