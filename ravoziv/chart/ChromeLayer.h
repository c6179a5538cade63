// The chrome's row: the header line, the toolbar strip, the view hint, the price-axis labels and
// the study overlays that ride with them, painted by the scene from the image it keeps of them;
// its menu holds the switch of the Trend Architect's panel, which the chrome draws.
#pragma once

#include "chart/KeyedChartLayer.h"

namespace quorvane {

class ChromeLayer final : public KeyedChartLayer {
public:
    class Source {
    public:
        virtual ~Source() = default;
        virtual void paintChrome(SkCanvas* canvas) = 0;
        // Whether a Trend Architect study is on the chart, and its panel hidden.
        virtual bool hasTrendPanel() const = 0;
        virtual bool trendPanelHidden() const = 0;
        virtual void setTrendPanelHidden(bool hidden) = 0;
    };
    // Keyed by what the chrome is drawn from.
    explicit ChromeLayer(Source& source) : m_source(source) {}

    ChartPass pass() const override { return ChartPass::Chrome; }
    void paint(SkCanvas* canvas, const ChartLayerView&) override { m_source.paintChrome(canvas); }
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const override;

private:
    Source& m_source;
};

} // namespace quorvane
