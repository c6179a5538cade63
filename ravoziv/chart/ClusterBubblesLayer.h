// The order-flow clusters of the bars as glowing discs at their slot and price, sized by volume
// against the other clusters in view: a pass of the chart layer's recording. It owns its switch;
// the chart hands it the clusters and the view before each paint.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

class SkCanvas;
struct QuorvaneChartV2Cluster;

namespace quorvane {

struct ChartTheme;
struct CoordinateMapper;

class ClusterBubblesLayer {
public:
    struct Inputs {
        std::span<const QuorvaneChartV2Cluster> clusters;
        uint64_t rowCount = 0;
        uint64_t visibleFirst = 0, visibleCount = 0;
        float plotTop = 0, plotHeight = 0;
        const ChartTheme* theme = nullptr;
    };

    void setInputs(const Inputs& inputs) { m_in = inputs; }
    bool enabled() const { return m_enabled; }
    // False when the switch already stood so. A switch that moved tells the chart (setOnSwitch),
    // whose recorded layer the pass is part of.
    bool setEnabled(bool on);
    void setOnSwitch(std::function<void()> switched) { m_onSwitch = std::move(switched); }

    // The disc's text: the thousands test reads the rounded volume, the text the unrounded one
    // (999.6 reads "1.0k").
    static QByteArray label(double volume);
    void draw(SkCanvas* canvas, const CoordinateMapper& mapper) const;

private:
    Inputs m_in;
    bool m_enabled = true;
    std::function<void()> m_onSwitch;
};

} // namespace quorvane
