// The chart's ordered list of layers: kept in pass order (a layer added later for an earlier
// pass still paints before the later passes), layers of one pass in the order they came.
#pragma once

#include "chart/ChartLayer.h"

#include <memory>
#include <vector>

namespace quorvane {

class ChartLayerList {
public:
    ChartLayerList();
    ~ChartLayerList();
    ChartLayerList(const ChartLayerList&) = delete;
    ChartLayerList& operator=(const ChartLayerList&) = delete;

    ChartLayer& add(std::unique_ptr<ChartLayer> layer);
    // Removes and hands back the layer; null when it is not in the list.
    std::unique_ptr<ChartLayer> take(const ChartLayer* layer);
    // The first layer of the pass, or null.
    ChartLayer* find(ChartPass pass) const;
    const std::vector<std::unique_ptr<ChartLayer>>& layers() const { return m_layers; }
    bool has(ChartPass pass) const { return find(pass) != nullptr; }

    // Paints the pass's layers, in list order.
    void paint(ChartPass pass, SkCanvas* canvas, const ChartLayerView& view) const;
    // Paints the layers of the passes from `first` to `last` (both included), in list order.
    void paintRange(ChartPass first, ChartPass last, SkCanvas* canvas, const ChartLayerView& view) const;
    // Every layer's part under the tail (ChartLayer::paintUnderTail), in list order.
    void paintUnderTail(SkCanvas* canvas, const ChartLayerView& view) const;
    void dropCaches() const;
    // The topmost layer (the last painted) that holds the point; null when none does.
    ChartLayer* hitTest(const ChartLayerView& view, float x, float y) const;
    // The entries of every layer under the point placed under the pointer, topmost layer first.
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const;
    // The entries every layer places in the chart's menu wherever the click is, in pass order.
    std::vector<ChartLayerMenuEntry> placedMenuEntries(const ChartLayerView& view, float x, float y) const;

private:
    std::vector<std::unique_ptr<ChartLayer>> m_layers;
};

} // namespace quorvane
