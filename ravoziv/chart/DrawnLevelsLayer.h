// The drawn-levels row: the trader's drawings, alert lines and touch statistics, painted by the
// drawings they belong to, hit where a drawing was painted, and the chart menu's Drawings entries
// (a ZigZag, the OHLC magnet, clearing them all).
#pragma once

#include "chart/KeyedChartLayer.h"

namespace quorvane {

class DrawnLevelsLayer final : public KeyedChartLayer {
public:
    // The drawings the row paints and edits.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void paintLevels(SkCanvas* canvas) = 0;
        // Whether a drawing was painted under the point in the last frame.
        virtual bool drawingAt(float x, float y) const = 0;
        // Whether the chart offers editing from its menu (drawings on, chrome not locked).
        virtual bool editable() const = 0;
        virtual int count() const = 0;
        virtual bool magnetOn() const = 0;
        virtual void addZigZag() = 0;
        virtual void setMagnetOn(bool on) = 0;
        virtual void clearAll() = 0;
    };
    // Keyed by what the pass and the tail below it depend on; 0 while the pass follows the
    // pointer (a tool's placement preview, the measuring ruler).
    explicit DrawnLevelsLayer(Source& source) : m_source(source) {}

    ChartPass pass() const override { return ChartPass::Levels; }
    void paint(SkCanvas* canvas, const ChartLayerView&) override { m_source.paintLevels(canvas); }
    bool hitTest(const ChartLayerView&, float x, float y) const override { return m_source.drawingAt(x, y); }
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const override;

private:
    Source& m_source;
};

} // namespace quorvane
