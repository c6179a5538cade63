// What a layer of the chart is: one pass of the frame (or a new one beside it) as an object
// with its own cache, drawing from a view the host hands it for the frame. A layer never reads
// the chart's members, so a new overlay is a new class and one row of the layer list.
#pragma once

#include "chart/ChartPass.h"
#include "chart/StudyPane.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class SkCanvas;

namespace quorvane {

class ChartTimeAxis;
struct ChartTheme;
struct CoordinateMapper;

namespace studies {
class StudyManager;
}

// The frame as the host sees it at paint time, in logical pixels.
struct ChartLayerView {
    int width = 0, height = 0; // the widget
    float deviceScale = 1;     // device pixels per logical pixel of the canvas painted on
    float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    uint64_t rowCount = 0;     // bars, the forming one included
    uint64_t visibleFirst = 0; // the bar in the leftmost slot
    uint64_t visibleCount = 0;
    double firstPos = 0;  // the scroll position in bars
    float slotWidth = 0;  // the bar slot width in use
    const CoordinateMapper* mapper = nullptr; // the shown price range
    const ChartTheme* theme = nullptr;
    uint64_t themeSignature = 0;
    // Where times land on the bars (marks placed at an instant).
    const ChartTimeAxis* times = nullptr;
    // A drag, fling or zoom animation moves the view: every frame differs, so caches only cost.
    bool moving = false;
    // The surface under this paint holds what the layers drew under the tail for its base.
    bool overBase = false;
    // The studies, their laid-out panes and the generations that say what changed: the outputs
    // of closed bars, and the values at the forming bar.
    const studies::StudyManager* studies = nullptr;
    const std::vector<StudyPane>* studyPanes = nullptr;
    uint64_t studySetKey = 0; // the study list, its inputs and the candle family
    uint64_t studyOutputsGeneration = 0;
    uint64_t studyLiveGeneration = 0;
    // The legends: the pointer (negative when away), the trend panel's width beside them (0 when
    // not shown) and the panes that did not fit.
    int pointerX = -1, pointerY = -1;
    float trendPanelWidth = 0;
    int hiddenStudyPanes = 0;
    bool studyPaneOverflow = false;
};

struct ChartLayerMenuEntry {
    QString text; // shown through tr_ by the layer
    std::function<void()> action;
};

class ChartLayer {
public:
    virtual ~ChartLayer() = default;
    virtual ChartPass pass() const = 0;
    // Whether painting this view would only show what the cache already holds.
    virtual bool cacheValid(const ChartLayerView& view) const = 0;
    virtual void paint(SkCanvas* canvas, const ChartLayerView& view) = 0;
    // Called, in list order, before the frame's base is kept for the tail frames that follow:
    // a layer that changes little draws itself there and, over that base, paints only what
    // changed since. The default draws nothing there.
    virtual void paintUnderTail(SkCanvas* canvas, const ChartLayerView& view);
    // Forget what is cached: the next paint draws afresh.
    virtual void dropCache() {}
    // Whether the point (logical pixels) lies on something this layer drew in the last paint.
    virtual bool hitTest(const ChartLayerView& view, float x, float y) const;
    // The context-menu entries for a right click at the point.
    virtual std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const;
};

} // namespace quorvane
