// The price chart: one symbol at one timeframe. It asks for history by signal, builds the
// engine workspace off the GUI thread, folds live prints into the forming bar, and paints
// through the canvas layer on a CPU raster (or an OpenGL child) from cached layers so that
// a steady chart costs a blit and a moving crosshair costs the scene tail.
#pragma once

#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chart/ChartMarks.h"
#include "chart/ChartShapedText.h"
#include "chart/StudyPane.h"
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "data/TradeTick.h"
#include "market/ChartEventRecords.h"
#include "market/GexRecords.h"
#include "market/LevelObject.h"
#include "market/PaperTypes.h"
#include "render/canvas/SkRect.h"
#include "render/gpu/SkiaGlCanvasOwner.h"
#include "studies/StudyTypes.h"

class QTimer;
class QJsonArray;
class QJsonObject;
class QKeyEvent;
class QMouseEvent;
class SkCanvas;
class SkFont;
class SkImage;
class SkPicture;
class SkSurface;
class SkTextBlob;

namespace quorvane {

class ChartLayerList;
class ChartTimeAxis;
class EconFlagsLayer;
class FilingEventsLayer;
class GhostEventsLayer;
class GhostFillsLayer;
class PriceLimitsLayer;
class SessionStatsLayer;
class TapeAheadLayer;
class TradeMarkLayer;
class StudyLegendLayer;
class StudyPaneLayer;
struct ChartLayerMenuEntry;
struct ChartLayerView;
enum class ChartPass : uint8_t;
struct DepthBook;
class EngineHandle;

namespace studies {
struct InputRow;
struct StudyBench;
} // namespace studies

// The options chain and the painters of the chart-drawn studies (their sections of the chart below).
class ChartOptionsChain;
class OptionOverlaysPainter;
class VolConesPainter;
struct StudyOverlayFrame;

// The painters of the price and the crosshair, and the paper book's layer (their sections of
// the chart below).
class ChartCrosshair;
struct ChartCandleInputs;
class PaperTradingLayer;

// The layers of the heat, profile and gamma passes (their section of the chart below).
class DepthHeatLayer;
class VolumeProfileLayer;
class ClusterBubblesLayer;
class ChartGexData;
class GammaLadderLayer;
class GexLevelsLayer;
struct ChartEdgeLanes;

class ChartCanvasV3 : public QWidget, public SkiaGlCanvasOwner {
    Q_OBJECT
public:
    enum CandleStyle : int32_t { HeikinAshi = 0, Candles = 1, CandlesHaColor = 2, ClimaxBodies = 3 };
    enum class ChartType : int32_t { Candles = 0, Line = 1, Area = 2, Baseline = 3 };
    enum class PriceScaleMode : int32_t { Linear = 0, Logarithmic = 1, Percent = 2, Indexed = 3 };
    enum class DrawTool : int32_t {
        Select = 0,
        Horizontal,
        Zone,
        Trendline,
        Fib,
        Rect,
        Avwap,
        Measure,
        None,
        RiskReward,
        VolumeProfile,
        GannFan,
        Channel,
        Pitchfork,
        Text,
        Vertical,
        Arrow,
        PriceLabel
    };


    // The least room between two time labels on the axis, in logical pixels.
    static constexpr float kTimeLabelGap = 8.0f;

    ChartCanvasV3(EngineHandle* engine, QWidget* parent = nullptr);
    ~ChartCanvasV3() override;

    // --- the series (ChartCanvasV3Series.h): the workspace of the bars and its build jobs,
    // their generations, the market rules of the symbol, the live bar, the tape and the poll,
    // and the paging of older history
    class Series;
    Series& series() const { return *m_series; }

    // --- identity (read-only views for owners, the menus, the readouts and tests)
    // Asks for a frame at the next tick.
    void markDirty();
    // Whether an outside receiver takes the signal (the menus offer such entries only then).
    bool hasReceiver(const QMetaMethod& signal) const { return isSignalConnected(signal); }
    QString symbol() const { return m_symbol; }
    QString timeframe() const { return m_timeframe; }
    const ChartTheme& chartTheme() const { return m_theme; }
    uint64_t themeSignature() const { return m_themeSignature; }
    bool isActive() const { return m_active; }

    // --- depth heat behind the bars (DepthHeatLayer, fed by ChartCanvasV3_Heat.cpp): the table
    // the books build, its bands and its picture
    DepthHeatLayer& heatLayer() const { return *m_heatLayer; }
    // --- volume profiles (VolumeProfileLayer, fed by ChartCanvasV3_Profiles.cpp): the passes, their
    // switches and what they found, handed the frame as it stands
    VolumeProfileLayer& profileLayer() const;

    // --- dealer gamma (ChartCanvasV3_Gamma.cpp): what the owner pushed (ChartGexData), the ladder
    // with its marks (GammaLadderLayer) and the key levels (GexLevelsLayer), each handed the frame
    // as it stands; and the right-edge lanes (ChartEdgeLanes) every right-edge pass keeps to
    const ChartGexData& gexData() const { return *m_gex; }
    GammaLadderLayer& gammaLadder() const;
    GexLevelsLayer& gexLevelsLayer() const;
    ChartEdgeLanes edgeLanes() const;
    // The cluster bubbles (ClusterBubblesLayer) and their switch, handed the clusters and the view
    // as they stand.
    ClusterBubblesLayer& bubblesLayer() const;
    // The session statistics box of the last frame (SessionStatsLayer): left, top, right, bottom
    // (all 0 when none).
    const float* sessionStatsBox() const;
    // The price-limit notice's versions as last made (PriceLimitsLayer).
    const QList<QByteArray>& priceLimitMemo() const;

    // --- marks pushed at times and the paper book (ChartCanvasV3Marks.h, fed by
    // ChartCanvasV3_Layers.cpp; drawn by TradeMarkLayer, GhostFillsLayer, GhostEventsLayer,
    // FilingEventsLayer and PaperTradingLayer)
    using TradeMarkFill = ChartTradeMarkFill;
    using TradeMark = ChartTradeMark;
    using GhostFillMark = ChartGhostFill;
    using GhostEventMark = ChartGhostEvent;
    using FilingEventMark = ChartFilingEvent;
    class Marks;
    Marks& marks() { return *m_marks; }
    const Marks& marks() const { return *m_marks; }
    // The x of a wall-clock time inside its bar; NaN when it lies before the bars or off screen.
    float tradeTimeToX(int64_t timeMs) const;

    // --- compare series, overlay and spread pane (CompareLayer, CompareSpreadPaneLayer): the
    // layer holds the symbol, its closes, the build job and the pane's place
    const class CompareLayer& compareLayer() const;

    QString themeOverrideName() const { return m_themeOverrideName; }
    void setThemeOverrideName(const QString& name) { m_themeOverrideName = name; }

    // --- operations: theme (the scale and the view's reset are the view's)
    void setChartTheme(const ChartTheme& theme);
    void setActive(bool on);
    void invalidateLayer();

    // --- the view (ChartCanvasV3View.h): the bars in view, the price scale, the plot rectangle,
    // the geometry pass and the mapping every pass draws with, linked crosshairs and the pointer
    class View;
    View& view() const { return *m_view; }

    // --- the frame: its scene (ChartCanvasV3Scene.h: preparing it, the keys of its caches, the
    // passes in their order, the hit areas the last frame laid out), drawn by renderScene
    class Scene;
    Scene& scene() const { return *m_scene; }
    void renderScene(SkCanvas* canvas) override;
    void onGpuUnavailable() override;
    // The layer caches of the frame (ChartCanvasV3FrameCaches.h): the chart layer and its
    // rasters, the base the tail is drawn over, the moving view's picture, the chrome and texts.
    class FrameCaches;
    FrameCaches& frameCaches() const { return *m_frameCaches; }
    // The frame tick, the GPU switch and the frame timing with the performance box
    // (ChartCanvasV3FramePacing.h).
    class FramePacing;
    FramePacing& framePacing() const { return *m_framePacing; }
    // The chart's private state as its tests set it where a frame or gesture would; only the
    // tests define it (tests/ChartCanvasV3TestAccess.h).
    struct TestAccess;

    // --- navigation: the drags of the chart and its axes, the fling, the wheel's zoom and jumping
    // to a date (ChartCanvasV3Navigation.h); the host's handlers hand it their events
    class Navigation;
    Navigation& navigation() const { return *m_navigation; }

    // --- pushed overlay data: period levels, economic events, compare
    const QList<ChartPeriodLevel>& periodLevels() const { return m_periodLevels; }
    uint64_t periodLevelsGeneration() const { return m_periodLevelsGeneration; }
    // The economic events the flags layer holds (EconFlagsLayer).
    const QList<ChartEconEvent>& econEvents() const;
    uint64_t econGeneration() const;
    uint64_t sceneObjectsGeneration() const { return m_sceneObjectsGeneration; }

    // --- studies: the chart's study list, its computation, its sub-panes and their dividers, the
    // folding boxes and the saved forms (ChartCanvasV3Studies.h)
    class Studies;
    Studies& studies() const { return *m_studies; }

    // --- the options chain the option studies draw from (ChartOptionsChain)
    ChartOptionsChain& optionsChain() const { return *m_optionsChain; }

    // --- option, volatility, structure and session overlays (OptionOverlaysPainter,
    // VolConesPainter, StructureOverlays, dispatched from _Structure.cpp), sub-panes and legends
    // (_StudyPanes.cpp)
    OptionOverlaysPainter& optionOverlays() const { return *m_optionOverlays; }
    // What the chart-drawn studies are handed for the frame as it stands.
    StudyOverlayFrame overlayFrame() const;
    // The rows of the static overlay: every visible chart-drawn study's pass, in list order.
    void drawStudyOverlays(SkCanvas* canvas);
    void renderOverlayStudies(SkCanvas* canvas) const;
    void renderSubpaneStudies(SkCanvas* canvas);
    void renderStudyLegends(SkCanvas* canvas);
    // With overPlotOnly, only the studies the chrome draws over the whole plot (not the Trend
    // Architect table, which keeps to its corner).
    bool hasViewportAnchoredChromeStudy(bool overPlotOnly = false) const;
    bool hasExpensiveFills() const;
    // Cache hits and misses of the sub-pane and legend images, for tests and benchmarks.
    uint64_t subpaneCacheMisses() const;
    uint64_t legendCacheMisses() const;
    const QImage& subpaneRasterForTest() const;
    bool hasSubpaneImage() const;
    // The frame's layers in pass order; a layer added here paints at its pass from the next frame.
    ChartLayerList& layers() { return *m_layers; }
    // Where times land on the bars, as the layers are handed it.
    const ChartTimeAxis* timeAxis() const;
    // The menu entries of the layers under a point of the last frame, the topmost layer's first.
    std::vector<ChartLayerMenuEntry> layerMenuEntries(const QPoint& at);
    // The frame as the layers see it, on a canvas at the given device scale.
    ChartLayerView layerView(float deviceScale);
    void paintLayers(ChartPass pass, SkCanvas* canvas);
    // Stands in for a surface that cannot be made (tests of the picture fallback).
    static void setFailSurfacesForTest(bool fail);

    // --- drawings: what the owner pushes, the selection and hover, the tools and placement, the
    // drags and editors (ChartCanvasV3_Drawing.cpp), the toolbar strip (_Toolbar.cpp) and the
    // drawn-level pass with its pictures (_Levels.cpp), all in ChartCanvasV3Drawings.h
    class Drawings;
    Drawings& drawings() { return *m_drawings; }
    const Drawings& drawings() const { return *m_drawings; }
    // The decimals a price of the tick is written with: the fewest (0..8) that show the tick
    // exactly, at least 2 for ticks from 0.01 below 1, 2 when none fits.
    static int decimalsForTick(double tick);
    void setCompareSymbol(const QString& symbol);
    QString compareSymbol() const;
    void setCompareSpreadEnabled(bool on);
    bool isCompareSpreadEnabled() const;
    uint64_t compareGeneration() const;
    // The film room's label in place of the symbol in the header; `setSymbol` clears it.
    void setDisplaySymbol(const QString& label);
    QString displaySymbol() const { return m_displaySymbol; }
    void setChromeLocked(bool on);
    bool isChromeLocked() const { return m_chromeLocked; }
    // A chart that must not tell the day (a blind drill): the time axis and the crosshair show
    // the time of day only.
    void setDatesHidden(bool on);
    bool datesHidden() const { return m_datesHidden; }
    void setAreaFillEnabled(bool on);
    bool isAreaFillEnabled() const { return m_areaFillEnabled; }

    // --- performance scenarios and screenshot hooks, invoked by name (FramePacing)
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

    // --- the right-click menus (ChartCanvasV3_ContextMenu.cpp, menus/), the bar and price
    // readouts (readouts/) and the picture of the chart (ChartCanvasV3_Snapshot.cpp)
    void openSymbolPicker();
    void showLevelContextMenu(const LevelObject& obj, const QPoint& globalPos);
    void showCandleAutopsy(unsigned long index);
    void showPriceDossier(double price);
    // FNV-1a (the chart's own offset) over symbol, timeframe, the stored bar time and `parts`.
    quint64 barFingerprint(unsigned long index, const QList<QString>& parts) const;
    void copySnapshotToClipboard();

public slots:
    void setSymbol(const QString& symbol);
    void setTimeframe(const QString& timeframe);
    void setLastTrade(const QString& symbol, double price, double size, bool isBuy);
    void setLastTrades(const quorvane::TradeTickList& batch);
    // The newest depth book of the chart's symbol; the depth heat history is built from it.
    void ingestDepthBook(const QString& symbol, std::shared_ptr<const quorvane::DepthBook> book);
    void ingestDepthSnapshot(const QString& symbol, const QJsonObject& snapshot);
    void seedHeatHistory(const QJsonArray& episodes);
    // A linked window's crosshair time (the view's; asked for by name where the chart's type is
    // not known).
    void setExternalCrosshairTime(qint64 ms);
    void setSessionStatsEnabled(bool on);
    bool isSessionStatsEnabled() const { return m_sessionStatsEnabled; }
    void setPriceLimitsEnabled(bool on);
    bool isPriceLimitsEnabled() const { return m_priceLimitsEnabled; }
    void setHeatmapEnabled(bool on);
    bool isHeatmapEnabled() const;
    void setVolumeProfileEnabled(bool on);
    bool isVolumeProfileEnabled() const;
    void setGexLevels(const QList<quorvane::RavozivGexLevel>& g);
    void setGexEnabled(bool on);
    bool isGexEnabled() const;
    void setPeriodLevels(const QList<quorvane::ChartPeriodLevel>& levels);
    void setEconEvents(const QList<quorvane::ChartEconEvent>& events);
    void setGexStatus(const QString& s);
    void setGexStrikes(const QList<quorvane::GexStrike>& strikes);
    void setGexPriors(const QList<quorvane::GexPriorWindow>& priors);
    void setGexTopStrikes(const QList<QPointF>& tops);
    void setGexSummary(const quorvane::GexSummary& s);
    void setGammaLadderEnabled(bool on);
    void setGammaLadderPos(int pos);
    void onDisplayClockChanged();
    void refreshFrameTickInterval();

signals:
    void activated();
    void symbolChanged(const QString& symbol);
    void timeframeChanged(const QString& tf);
    void crosshairFractionChanged(double frac);
    void crosshairTimeChanged(qint64 ms);
    void historyRequested(const QString& symbol, const QString& timeframe);
    void olderHistoryRequested(const QString& symbol, const QString& timeframe, qint64 beforeSec);
    void jumpToDateFailed(const QString& reason);
    void alertAtPriceRequested(const QString& symbol, double price, bool above);
    void alertMoveRequested(const QString& alertId, double price);
    void alertDisarmRequested(const QString& alertId);
    void snapshotCopied(const QString& symbol);
    void cancelOrderRequested(quint64 orderId);
    void modifyOrderRequested(quint64 orderId, double newPrice);
    void chartOrderRequested(const QString& symbol, bool buy, double price, bool stop);
    void studiesMenuRequested(const QPoint& globalPos);
    void studyConfigRequested(quint64 id, const QPoint& globalPos);
    void studyRemoved(const QString& typeId);
    void themeOverrideSelected(const QString& presetId);
    void themeCustomizeRequested();
    void filmRoomRequested(const QString& symbol, qint64 fromMs, qint64 toMs, const QString& contextLine);
    void patternMemoryRequested(const QString& symbol, qint64 lastMinuteStartMs, const QString& contextLine);
    void levelCreateRequested(const quorvane::LevelObject& obj);
    void levelEditRequested(const quorvane::LevelObject& obj);
    void levelDeleteRequested(qint64 id);
    void levelDeleteBatchRequested(const QList<qint64>& ids);
    void levelEditBatchRequested(const QList<quorvane::LevelObject>& before, const QList<quorvane::LevelObject>& after);
    void levelMuteToggleRequested(qint64 id, bool muted);
    void drawToolChanged(quorvane::ChartCanvasV3::DrawTool tool);
    void undoRequested();
    void redoRequested();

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
    int decimals() const;

    // 1. Data source and identity
    EngineHandle* m_engine = nullptr;
    QString m_symbol = QStringLiteral("ES");
    QString m_timeframe = QStringLiteral("VOL");
    QString m_displaySymbol;
    bool m_active = false;

    // 2. The series: the bars, their generations, the live state and the history paging
    std::unique_ptr<Series> m_series;

    // The painters of the price, the header readout and the crosshair, and their shaped text.
    ChartCandleInputs candleInputs() const;
    std::unique_ptr<ChartCrosshair> m_crosshair;
    ChartShapedText m_text;

    // Display switches and generations of overlays that later passes draw.
    QList<ChartPeriodLevel> m_periodLevels;
    CompareLayer* m_compareLayer = nullptr; // owned by m_layers, as is the spread pane's layer
    void feedCompare();
    void layoutComparePane();
    std::shared_ptr<const DepthBook> m_depthBook;
    DepthHeatLayer* m_heatLayer = nullptr; // owned by m_layers
    // Hands the heat layer the frame: the bars, the chart layer's view and, while composing, the
    // layer's vertical transform.
    void feedHeatLayer(bool gpu = false, float shiftY = 0, float scaleY = 1);
    std::unique_ptr<VolumeProfileLayer> m_profileLayer;
    std::unique_ptr<ClusterBubblesLayer> m_bubblesLayer;
    std::unique_ptr<ChartGexData> m_gex;
    std::unique_ptr<GammaLadderLayer> m_gammaLadder;
    std::unique_ptr<GexLevelsLayer> m_gexLevels;
    uint64_t m_periodLevelsGeneration = 0;
    uint64_t m_sceneObjectsGeneration = 0;
    bool m_sessionStatsEnabled = true;
    bool m_priceLimitsEnabled = false;
    bool m_areaFillEnabled = false;
    bool m_chromeLocked = false;
    bool m_datesHidden = false;
    std::unique_ptr<Drawings> m_drawings;

    // 10. Theme: every pass paints in it and every cache keys on its signature
    ChartTheme m_theme;
    uint64_t m_themeSignature = 0;
    QString m_themeOverrideName;

    // 11. View
    std::unique_ptr<View> m_view;
    // The raster surface every CPU frame is composed into, and its resizing
    // (ChartCanvasV3Surface.h).
    class Surface;
    std::unique_ptr<Surface> m_surface;

    // Pointer navigation
    std::unique_ptr<Navigation> m_navigation;

    // 12. The scene and the layer caches
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<FrameCaches> m_frameCaches;
    PaperTradingLayer* m_paperTradingLayer = nullptr; // owned by m_layers
    std::unique_ptr<Marks> m_marks;
    void feedPaperTrading();

    // 15. Studies
    std::unique_ptr<Studies> m_studies;
    // The layer list and the chart's own layers in it (ChartCanvasV3_Layers.cpp).
    class CanvasTimeAxis;
    std::unique_ptr<ChartTimeAxis> m_timeAxis;
    std::unique_ptr<ChartLayerList> m_layers;
    StudyPaneLayer* m_studyPaneLayer = nullptr;     // owned by m_layers
    StudyLegendLayer* m_studyLegendLayer = nullptr; // owned by m_layers
    EconFlagsLayer* m_econFlagsLayer = nullptr;     // owned by m_layers
    TradeMarkLayer* m_tradeMarkLayer = nullptr;
    GhostFillsLayer* m_ghostFillsLayer = nullptr;
    GhostEventsLayer* m_ghostEventsLayer = nullptr;
    FilingEventsLayer* m_filingEventsLayer = nullptr;
    SessionStatsLayer* m_sessionStatsLayer = nullptr;
    PriceLimitsLayer* m_priceLimitsLayer = nullptr;
    // What the tail's corner boxes are handed for the frame about to be painted.
    void feedCornerNotices();
    TapeAheadLayer* m_tapeAheadLayer = nullptr;
    void feedTapeAhead();
    void buildLayers();
    void placeEconCountdown();

    // 16. Options chain and the painters of the chart-drawn studies
    ChartOptionsChain* m_optionsChain = nullptr; // a child of the chart
    std::unique_ptr<OptionOverlaysPainter> m_optionOverlays;
    std::unique_ptr<VolConesPainter> m_volCones;

    // 13, 14. GPU and frame pacing
    std::unique_ptr<FramePacing> m_framePacing;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::ChartCanvasV3::DrawTool)
