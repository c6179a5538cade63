// What a layer of the chart is: one pass of the frame (or a new one beside it) as an object
// with its own cache, drawing from a view the host hands it for the frame. A layer never reads
// the chart's members, so a new overlay is a new class and one row of the layer list.
#pragma once

#include "chart/ChartBarsView.h"
#include "chart/ChartPass.h"
#include "chart/StudyPane.h"
#include "chart/Viewport.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class SkCanvas;

namespace quorvane {

class ChartTimeAxis;
struct ChartTheme;

namespace studies {
class StudyManager;
}

// The frame as the host sees it at paint time, in logical pixels: what every layer reads (the
// bars, the view of them, the price and time mappings, the theme, the instrument), so a layer
// drawn from the bars needs nothing else from the chart.
struct ChartLayerView {
    int width = 0, height = 0; // the widget
    float deviceScale = 1;     // device pixels per logical pixel of the canvas painted on
    float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    // The bars: every loaded one, those in view, which prices the candles show and their
    // generation. `rowCount`, `visibleFirst` and `visibleCount` repeat its count, first and
    // visible for the layers that read only those.
    ChartBarsView bars;
    uint64_t rowCount = 0;     // bars, the forming one included
    uint64_t visibleFirst = 0; // the bar in the leftmost slot
    uint64_t visibleCount = 0;
    double firstPos = 0;   // the scroll position in bars
    float slotWidth = 0;   // the bar slot width in use
    int scrollShiftPx = 0; // the sub-bar shift the plot's contents are drawn with
    // The price mapper over the shown range (price to y, bar to x) and the time mapper (bar to x
    // along the axis, the body width at the slot in use).
    const CoordinateMapper* mapper = nullptr;
    ChartTimeMapper timeMapper;
    double shownLo = 0, shownHi = 0; // the prices at the plot's bottom and top
    const ChartTheme* theme = nullptr;
    uint64_t themeSignature = 0;
    // The instrument: its symbol as shown, the price step and the decimals a price is written with.
    QString symbol;
    double tickSize = 0;
    int decimals = 2;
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
    // The plates of the gamma markers stacked at the plot's top as this frame painted them, which
    // the price pane's legend rows stop short of.
    std::vector<QRectF> topMarkers;
    // The session stats box as the last frame placed it (empty when not drawn): on a narrow chart
    // it stands in the plot's top-left corner, where the price pane's legend rows start.
    QRectF sessionStatsBox;
    int hiddenStudyPanes = 0;
    bool studyPaneOverflow = false;
};

// Where the chart's menu shows an entry: at the top for the layers under the pointer, or at the
// place the menu keeps for what a pass of the chart draws (wherever the pointer is).
enum class ChartMenuPlace : uint8_t {
    UnderPointer, // only from a layer that holds the point
    Compare,      // after the link group
    Drawings,     // after the compare symbol
    Display,      // the display switches, before the price scale
    GammaAlerts,  // after the alert at the pointer's price
};

struct ChartLayerMenuEntry {
    QString text; // shown through tr_ by the layer
    std::function<void()> action;
    ChartMenuPlace place = ChartMenuPlace::UnderPointer;
    QString submenu; // the submenu it goes in, made where its first entry goes; empty: the menu
    bool separatorBefore = false;
    bool checkable = false, checked = false;
    bool enabled = true;
    bool bold = false;
};

// What a change of a layer's data asks of the chart that shows it: a new frame; a new frame
// whose keys see that pushed marks changed; or the chart layer recorded anew, as what changed is
// drawn inside its recording.
enum class ChartLayerChange : uint8_t { Frame, Marks, Recording };
using ChartLayerChanged = std::function<void(ChartLayerChange)>;

// A key of what a layer draws with from the view alone: the geometry, the bars in view and their
// generation, the price range and the theme (not the pointer, which few layers follow).
uint64_t chartLayerViewKey(const ChartLayerView& view);

class ChartLayer {
public:
    virtual ~ChartLayer() = default;
    virtual ChartPass pass() const = 0;
    // Whether painting this view would only show what the cache already holds. By default: the
    // layer was painted with this view's key and the same `contentKey`, and no gesture moves it.
    virtual bool cacheValid(const ChartLayerView& view) const;
    virtual void paint(SkCanvas* canvas, const ChartLayerView& view) = 0;
    // What the layer's picture depends on besides the view (its inputs and data); the default
    // `cacheValid` compares it with the one of the last paint.
    virtual uint64_t contentKey(const ChartLayerView& view) const;
    // The list calls it after each paint with whether the cache held just before it, so the
    // default `cacheValid` knows what was painted and the frame's timing what was drawn anew.
    void notePainted(const ChartLayerView& view, bool held) {
        m_paintedKey = paintKey(view);
        m_heldAtLastPaint = held;
    }
    bool heldAtLastPaint() const { return m_heldAtLastPaint; }
    // Called, in list order, before the frame's base is kept for the tail frames that follow:
    // a layer that changes little draws itself there and, over that base, paints only what
    // changed since. The default draws nothing there.
    virtual void paintUnderTail(SkCanvas* canvas, const ChartLayerView& view);
    // Over a frame kept from the one before, what this layer drew is left in place while this key
    // holds: a key of everything its pixels follow. 0 (the default): drawn afresh every frame.
    virtual uint64_t keptKey(const ChartLayerView&) const { return 0; }
    // Where such a layer draws, in logical pixels, as known before it draws (asked after
    // `keptKey`): a box holding every pixel it paints. Empty (the default): it may draw anywhere,
    // and a frame that draws it afresh brings back every tile the kept layers around it share.
    virtual QRectF keptReach(const ChartLayerView&) const { return {}; }
    // Forget what is cached: the next paint draws afresh.
    virtual void dropCache() {}
    // Whether the point (logical pixels) lies on something this layer drew in the last paint.
    virtual bool hitTest(const ChartLayerView& view, float x, float y) const;
    // The context-menu entries for a right click at the point: those placed under the pointer are
    // shown only while the layer holds the point, the others wherever the click is.
    virtual std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const;
    // Who hears of a change of the layer's data (the list it joins sets it): its owner pushes to
    // the layer, and the chart repaints without a call of its own.
    void setOnChanged(ChartLayerChanged onChanged) { m_onChanged = std::move(onChanged); }

protected:
    uint64_t paintKey(const ChartLayerView& view) const;
    // The layer's data changed in a way that shows.
    void changed(ChartLayerChange what = ChartLayerChange::Frame) const {
        if (m_onChanged)
            m_onChanged(what);
    }

private:
    ChartLayerChanged m_onChanged;
    uint64_t m_paintedKey = 0; // 0: never painted
    bool m_heldAtLastPaint = false;
};

} // namespace quorvane
