// The price chart: one symbol at one timeframe. It asks for history by signal, builds the
// engine workspace off the GUI thread, folds live prints into the forming bar, and paints
// through the canvas layer on a CPU raster (or an OpenGL child) from cached layers so that
// a steady chart costs a blit and a moving crosshair costs the scene tail.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "chart/Chart.h"
#include "chart/ChartParts.h"
#include "chart/ChartBarsView.h"
#include "chart/ChartModes.h"
#include "chart/ChartEvents.h"
#include "chart/ChartShapedText.h"
#include "chart/ChartTheme.h"
#include "market/LevelObject.h"
#include "render/gpu/SkiaGlCanvasOwner.h"

class QKeyEvent;
class QMouseEvent;
class SkCanvas;

namespace quorvane {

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
class ChartLayerList;
class EngineHandle;

// The painter of the price (its section of the chart below).
struct ChartCandleInputs;

class ChartCanvasV3 : public QWidget, public SkiaGlCanvasOwner, public ChartParts {
    Q_OBJECT
    // Read by name where the chart's own type is not known (the workspace saving an extra chart).
    Q_PROPERTY(QString timeframe READ timeframe)
public:
    // The shared values (ChartModes.h) under the names the chart's own code reads.
    using CandleStyle = ChartCandleStyle;
    using enum ChartCandleStyle;
    using ChartType = quorvane::ChartType;
    using PriceScaleMode = quorvane::PriceScaleMode;
    using DrawTool = ChartDrawTool;

    ChartCanvasV3(EngineHandle* engine, QWidget* parent = nullptr);
    ~ChartCanvasV3() override;

    // --- the series (ChartSeries.h): the workspace of the bars and its build jobs,
    // their generations, the market rules of the symbol, the live bar, the tape and the poll,
    // and the paging of older history
    using Series = ChartSeries;
    Series& series() const final { return *m_series; }

    // --- identity (read-only views for owners, the menus, the readouts and tests)
    // Asks for a frame at the next tick.
    void markDirty() final;
    QWidget* widget() final { return this; }
    const QString& symbol() const final { return m_symbol; }
    const QString& timeframe() const final { return m_timeframe; }
    const ChartTheme& chartTheme() const final { return m_theme; }
    uint64_t themeSignature() const final { return m_themeSignature; }
    EngineHandle* engine() const { return m_engine; }
    // The shaped text the passes share.
    ChartShapedText& shapedText() { return m_text; }
    bool isActive() const final { return m_active; }
    // What the trader sees: the bars in view (as of the last laid-out frame) and the price range
    // the plot shows.
    ChartBarsView barsInView() const final;
    using PriceRange = ChartPriceRange;
    PriceRange visiblePriceRange() const;

    // --- the chart's own rows of the layer list, fed for each frame (ChartOverlays.h)
    using Overlays = ChartOverlays;
    Overlays& overlays() const final { return *m_overlays; }
    // The frame's layers in pass order (ChartLayerList.h): an owner adds its overlay here, or
    // finds one of the chart's own by its type (`layers().get<DepthHeatLayer>()`), and talks to
    // it; the chart hands each the view of each frame and a right click's hit, and repaints when
    // a layer says what it shows changed.
    ChartLayerList& layers() const final;

    // --- display switches the chart's own passes read
    // The film room's label in place of the symbol in the header; the chart prices, rounds and
    // sessions as the market it names. `setSymbol` clears it.
    void setDisplaySymbol(const QString& label) final;
    const QString& displaySymbol() const final { return m_displaySymbol; }
    // The chart of a film or drill: no edits, orders or history paging from its chrome.
    void setChromeLocked(bool on) final;
    bool isChromeLocked() const final { return m_chromeLocked; }
    // A chart that must not tell the day (a blind drill): the time axis and the crosshair show
    // the time of day only.
    void setDatesHidden(bool on) final;
    bool datesHidden() const final { return m_datesHidden; }
    // The translucent fill under the closes (ChartAreaFill), recorded with the chart layer.
    void setAreaFillEnabled(bool on);
    bool isAreaFillEnabled() const { return m_areaFillEnabled; }
    // Period levels the structure studies draw: recomputed by their owner on every bar; an equal
    // list still counts, and the owner expects the change on screen at once.
    void setPeriodLevels(const QList<ChartPeriodLevel>& levels) final;
    const QList<ChartPeriodLevel>& periodLevels() const final { return m_periodLevels; }
    uint64_t periodLevelsGeneration() const { return m_periodLevelsGeneration; }

    QString themeOverrideName() const final { return m_themeOverrideName; }
    void setThemeOverrideName(const QString& name) final { m_themeOverrideName = name; }

    // --- operations: theme (the scale and the view's reset are the view's)
    void setChartTheme(const ChartTheme& theme) final;
    void setActive(bool on) final;
    void invalidateLayer() final;

    // --- the view (ChartView.h): the bars in view, the price scale, the plot rectangle,
    // the geometry pass and the mapping every pass draws with, linked crosshairs and the pointer
    using View = ChartView;
    View& view() const final { return *m_view; }

    // --- the frame: its scene (ChartScene.h: preparing it, the keys of its caches, the
    // passes in their order, the hit areas the last frame laid out), drawn by renderScene
    using Scene = ChartScene;
    Scene& scene() const final { return *m_scene; }
    void renderScene(SkCanvas* canvas) override;
    void onGpuUnavailable() override;
    // The layer caches of the frame (ChartFrameCaches.h): the chart layer and its
    // rasters, the base the tail is drawn over, the moving view's picture, the chrome and texts.
    ChartFrameCaches& frameCaches() const final { return *m_frameCaches; }
    // The frame tick, the GPU switch and the frame timing with the performance box
    // (ChartFramePacing.h).
    ChartFramePacing& framePacing() const final { return *m_framePacing; }
    // Whether the frame is composed at the widget's size: false while a resize that came close
    // on another is held back and the last frame is shown stretched over the widget meanwhile.
    bool resizeSettled() const final;
    // The raster surface every CPU frame is composed into, and its resizing
    // (ChartSurface.h).
    using Surface = ChartSurface;
    Surface& surface() const final { return *m_surface; }

    // --- navigation: the drags of the chart and its axes, the fling, the wheel's zoom and jumping
    // to a date (ChartNavigation.h); the host's handlers hand it their events
    using Navigation = ChartNavigation;
    Navigation& navigation() const final { return *m_navigation; }

    // --- studies: the chart's study list, its computation, its sub-panes and their dividers, the
    // folding boxes, the chart-drawn studies with the options chain they read, and the saved
    // forms (ChartStudies.h)
    using Studies = ChartStudies;
    Studies& studies() const final { return *m_studies; }

    // --- drawings: what the owner pushes, the selection and hover, the tools and placement, the
    // drags and editors (ChartCanvasV3_Drawing.cpp), the toolbar strip (_Toolbar.cpp) and the
    // drawn-level pass with its pictures (_Levels.cpp), all in ChartDrawingTools.h
    using Drawings = ChartDrawingTools;
    Drawings& drawings() final { return *m_drawings; }
    const Drawings& drawings() const final { return *m_drawings; }
    // The decimals of the symbol's tick, and the inputs of the price's painter.
    int decimals() const;
    ChartCandleInputs candleInputs() const;

    // --- performance scenarios and screenshot hooks, invoked by name (ChartFramePacing)
    Q_INVOKABLE void runPerfScenarios();
    Q_INVOKABLE void setShotVisibleBars(int n);
    Q_INVOKABLE void setShotFrameWindow(const QString& fromTo);
    Q_INVOKABLE void setShotJumpToDate(const QString& iso);
    Q_INVOKABLE void setShotAlertLines(const QString& lines);
    Q_INVOKABLE void setShotCrosshairTime(qint64 ms);

    // Owner flags (the primary chart's dock turns them on).
    bool chartTradingEnabled = false;
    bool levelsEnabled = false;
    int linkGroup = 0; // 0 none, 1..5
    bool tradesFromChart() const final { return chartTradingEnabled; }
    void setTradesFromChart(bool on) final { chartTradingEnabled = on; }
    bool editsLevels() const final { return levelsEnabled; }
    void setEditsLevels(bool on) final { levelsEnabled = on; }
    int chartLinkGroup() const final { return linkGroup; }
    void setChartLinkGroup(int group) final { linkGroup = group; }

    // --- the right-click menus (ChartCanvasV3_ContextMenu.cpp, menus/), the bar and price
    // readouts (readouts/) and the picture of the chart (ChartCanvasV3_Snapshot.cpp)
    void openSymbolPicker() final;
    void showLevelContextMenu(const LevelObject& obj, const QPoint& globalPos);
    void showCandleAutopsy(unsigned long index) final;
    void showPriceDossier(double price) final;
    // FNV-1a (the chart's own offset) over symbol, timeframe, the stored bar time and `parts`.
    quint64 barFingerprint(unsigned long index, const QList<QString>& parts) const final;
    void copySnapshotToClipboard() final;

public slots:
    void setSymbol(const QString& symbol) final;
    void setTimeframe(const QString& timeframe) final;
    void setLastTrade(const QString& symbol, double price, double size, bool isBuy) final;
    void setLastTrades(const quorvane::TradeTickList& batch) final;
    // A linked window's crosshair time (the view's; asked for by name where the chart's type is
    // not known).
    void setExternalCrosshairTime(qint64 ms);
    // The overlay switches the workspace presets reach by name (they live on the layers).
    void setHeatmapEnabled(bool on);
    void setVolumeProfileEnabled(bool on);
    void setGexEnabled(bool on);
    void onDisplayClockChanged() final;
    void refreshFrameTickInterval();

public:
    // What the chart tells its owners (ChartEvents.h); a child of the chart.
    ChartEvents& events() const final { return *m_events; }

private:
    ChartEvents* const m_events;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void onFrameTick();

private:
    void cancelInteractions();

    // 1. Data source and identity
    EngineHandle* m_engine = nullptr;
    QString m_symbol = QStringLiteral("ES");
    QString m_timeframe = QStringLiteral("VOL");
    bool m_active = false;

    // 2. The series: the bars, their generations, the live state and the history paging
    std::unique_ptr<Series> m_series;

    // The shaped text the passes share.
    ChartShapedText m_text;

    // The drawings.
    std::unique_ptr<Drawings> m_drawings;

    // 10. Theme: every pass paints in it and every cache keys on its signature
    ChartTheme m_theme;
    uint64_t m_themeSignature = 0;
    QString m_themeOverrideName;

    // The display switches and the period levels.
    QString m_displaySymbol;
    bool m_chromeLocked = false;
    bool m_datesHidden = false;
    bool m_areaFillEnabled = false;
    QList<ChartPeriodLevel> m_periodLevels;
    uint64_t m_periodLevelsGeneration = 0;

    // 11. View
    std::unique_ptr<View> m_view;
    std::unique_ptr<Surface> m_surface;

    // Pointer navigation
    std::unique_ptr<Navigation> m_navigation;

    // 12. The scene and the layer caches
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<ChartFrameCaches> m_frameCaches;

    // 15. Studies
    std::unique_ptr<Studies> m_studies;
    // The layer list and the chart's own layers in it, with what the owners push onto them.
    std::unique_ptr<Overlays> m_overlays;

    // 13, 14. GPU and frame pacing
    std::unique_ptr<ChartFramePacing> m_framePacing;
};

} // namespace quorvane
