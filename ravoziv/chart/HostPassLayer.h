// A pass the chart paints from its own state (the drawings, the chrome, the live readouts, the
// timing box) as a row of its layer list: it paints at its pass's place among the other layers,
// and its cache holds while the key the chart computes for it stays the same.
#pragma once

#include "chart/ChartLayer.h"

#include <functional>

namespace quorvane {

class HostPassLayer final : public ChartLayer {
public:
    using Paint = std::function<void(SkCanvas*)>;
    // What the pass draws from, as the chart keys it; 0 while the pass follows the pointer.
    using Key = std::function<uint64_t()>;

    HostPassLayer(ChartPass pass, Paint paint, Key key)
        : m_pass(pass), m_paint(std::move(paint)), m_key(std::move(key)) {}

    ChartPass pass() const override { return m_pass; }
    bool cacheValid(const ChartLayerView& view) const override {
        const uint64_t key = m_key();
        return key != 0 && key == m_paintedKey && ChartLayer::cacheValid(view);
    }
    void paint(SkCanvas* canvas, const ChartLayerView&) override {
        m_paintedKey = m_key();
        m_paint(canvas);
    }

private:
    ChartPass m_pass;
    Paint m_paint;
    Key m_key;
    uint64_t m_paintedKey = 0;
};

} // namespace quorvane
