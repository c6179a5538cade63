// The timing box's row, on top of the frame while the performance box is switched on: it shows
// the frames' timing, which every frame changes, so its cache never holds while shown.
#pragma once

#include "chart/ChartLayer.h"

#include <functional>

namespace quorvane {

class PerfHudLayer final : public ChartLayer {
public:
    using Draw = std::function<void(SkCanvas*)>;
    explicit PerfHudLayer(Draw draw) : m_draw(std::move(draw)) {}

    ChartPass pass() const override { return ChartPass::PerfHud; }
    bool cacheValid(const ChartLayerView& view) const override { return !m_shown && ChartLayer::cacheValid(view); }
    void paint(SkCanvas* canvas, const ChartLayerView&) override {
        if (m_shown)
            m_draw(canvas);
    }

    void setShown(bool shown) { m_shown = shown; }

private:
    Draw m_draw;
    bool m_shown = false;
};

} // namespace quorvane
