// A chart as the code that works on its parts reaches it: its components (the series, the view,
// the scene, the navigation, the studies, the drawings, its own rows of the layer list, the frame's
// caches and pacing), its
// theme, and the readouts its menus open. The chart implements it; a menu, dialog or readout
// includes this header and the headers of the components it uses, not the chart's.
#pragma once

#include "chart/Chart.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

class ChartCanvasV3;
class ChartDrawingTools;
class ChartFrameCaches;
class ChartFramePacing;
class ChartNavigation;
class ChartOverlays;
class ChartScene;
class ChartSeries;
class ChartStudies;
class ChartSurface;
class ChartView;
struct ChartBarsView;
struct ChartTheme;

class ChartParts : public Chart {
public:
    virtual ChartSeries& series() const = 0;
    virtual ChartView& view() const = 0;
    virtual ChartScene& scene() const = 0;
    virtual ChartSurface& surface() const = 0;
    virtual ChartNavigation& navigation() const = 0;
    virtual ChartStudies& studies() const = 0;
    virtual ChartDrawingTools& drawings() = 0;
    virtual const ChartDrawingTools& drawings() const = 0;
    virtual ChartOverlays& overlays() const = 0;
    // The frame's caches (ChartFrameCaches.h) and its pacing (ChartFramePacing.h: the tick, the
    // GPU switch, the frame timing).
    virtual ChartFrameCaches& frameCaches() const = 0;
    virtual ChartFramePacing& framePacing() const = 0;
    // Whether the frame is composed at the widget's size: false while a resize that came close
    // on another is held back and the last frame is shown stretched over the widget meanwhile.
    virtual bool resizeSettled() const = 0;
    // The bars in view as of the last laid-out frame.
    virtual ChartBarsView barsInView() const = 0;
    // Asks for a frame at the next tick.
    virtual void markDirty() = 0;
    // Drops the chart layer: the next frame records it anew.
    virtual void invalidateLayer() = 0;
    // The owner's switches the menus read: orders from the chart's chrome and the editing of
    // price levels (the primary chart's dock turns both on), and the link group (0 none, 1..5).
    virtual bool tradesFromChart() const = 0;
    virtual void setTradesFromChart(bool on) = 0;
    virtual bool editsLevels() const = 0;
    virtual void setEditsLevels(bool on) = 0;
    virtual int chartLinkGroup() const = 0;
    virtual void setChartLinkGroup(int group) = 0;
    // The pane a grid has in front (its border drawn so).
    virtual bool isActive() const = 0;
    virtual void setActive(bool on) = 0;
    // The display clock or its time zone changed: the time axis and the readouts draw again.
    virtual void onDisplayClockChanged() = 0;

    // --- the theme every pass paints in, and the preset the trader chose for this chart
    virtual const ChartTheme& chartTheme() const = 0;
    virtual void setChartTheme(const ChartTheme& theme) = 0;
    // The theme's signature, which every cache keys on.
    virtual uint64_t themeSignature() const = 0;
    virtual QString themeOverrideName() const = 0;
    virtual void setThemeOverrideName(const QString& name) = 0;

    // --- what the right-click menus open: the symbol picker, a bar's and a price's readouts,
    // the picture of the chart on the clipboard
    virtual void openSymbolPicker() = 0;
    virtual void showCandleAutopsy(unsigned long index) = 0;
    virtual void showPriceDossier(double price) = 0;
    // FNV-1a (the chart's own offset) over symbol, timeframe, the stored bar time and `parts`.
    virtual quint64 barFingerprint(unsigned long index, const QList<QString>& parts) const = 0;
    virtual void copySnapshotToClipboard() = 0;
    // The decimals a price of the tick is written with, the rule the ladder and the panels share
    // (market/PriceText.h).
    static int decimalsForTick(double tick);

protected:
    ~ChartParts() = default;
};

// The parts of a chart held by its plain interface (null for null, or for a chart without them),
// or by the canvas's name (a window's member, a registry's pointer).
inline ChartParts* partsOf(Chart* chart) { return dynamic_cast<ChartParts*>(chart); }
ChartParts* partsOf(ChartCanvasV3* canvas);
// The chart a widget is (a dock's widget, a record of the window's panels), null for any other.
ChartParts* chartPartsIn(QWidget* widget);

// A new chart drawing from the engine (null: none), a child of `parent`, held by its parts (the
// docks and the grid that own one); without a parent the caller owns its widget().
ChartParts* makeChartParts(EngineHandle* engine, QWidget* parent = nullptr);

} // namespace quorvane
