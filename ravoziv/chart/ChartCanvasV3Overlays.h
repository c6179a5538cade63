// The chart's own layers and the overlay data its owners push: the ordered layer list with the
// chart's rows in it and the time axis they are handed, what each layer is fed for the frame
// about to be painted, the depth heat, volume profiles, cluster bubbles and dealer gamma with
// their pushes and switches, period levels and economic events, the compare symbol, the marks
// pushed at times, and the switches of the session box and the price-limit notice. The chart
// holds one and hands its owners this object.
#pragma once

#include "chart/ChartCanvasV3.h"
#include "chart/ChartMarks.h"
#include "market/ChartEventRecords.h"
#include "market/GexRecords.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QJsonArray;
class QJsonObject;
class SkCanvas;

namespace quorvane {

class ChartGexData;
class ChartGridLayer;
class ChartPictureLayer;
class ChromeLayer;
class DrawnLevelsLayer;
class PerfHudLayer;
class FormingCandleLayer;
class LiveReadoutLayer;
class ChartLayerList;
class ChartTimeAxis;
class ClusterBubblesLayer;
class CompareLayer;
class DepthHeatLayer;
class EconFlagsLayer;
class FilingEventsLayer;
class GammaLadderLayer;
class GexLevelsLayer;
class GhostEventsLayer;
class GhostFillsLayer;
class PaperTradingLayer;
class PriceLimitsLayer;
class SessionStatsLayer;
class StudyLegendLayer;
class StudyPaneLayer;
class TapeAheadLayer;
class TradeMarkLayer;
class VolumeProfileLayer;
struct ChartEdgeLanes;
struct CoordinateMapper;
struct ChartLayerMenuEntry;
struct ChartLayerView;
struct DepthBook;
enum class ChartPass : uint8_t;

class ChartCanvasV3::Overlays {
public:
    // Builds the layer list with the chart's own rows in pass order.
    explicit Overlays(ChartCanvasV3& chart);
    ~Overlays();
    Overlays(const Overlays&) = delete;
    Overlays& operator=(const Overlays&) = delete;

    // --- the layer list
    // The frame's layers in pass order; a layer added here paints at its pass from the next frame.
    ChartLayerList& layers() { return *m_layers; }
    // Where times land on the bars, as the layers are handed it.
    const ChartTimeAxis* timeAxis() const;
    // The menu entries of the layers under a point of the last frame, the topmost layer's first.
    std::vector<ChartLayerMenuEntry> layerMenuEntries(const QPoint& at);
    // The entries the layers place in the chart's menu wherever the click is, in pass order.
    std::vector<ChartLayerMenuEntry> placedMenuEntries(const QPoint& at);
    // The frame as the layers see it, on a canvas at the given device scale; its mapper is the
    // shown range's, held here until the next call.
    ChartLayerView layerView(float deviceScale);
    // The layers listed for a pass, drawn where the pass is drawn, from the frame as it stands.
    void paintLayers(ChartPass pass, SkCanvas* canvas);
    // The layers of the passes from `first` to `last`, in the list's order.
    void paintLayers(ChartPass first, ChartPass last, SkCanvas* canvas);
    // The x of a wall-clock time inside its bar; NaN when it lies before the bars or off screen.
    float tradeTimeToX(int64_t timeMs) const;

    // --- what the layers are handed for the frame about to be painted: the grid's, the passes
    // of the tail up to the drawn levels, and those of the rest of the tail
    void feedGrid();
    void feedTailToLevels();
    void feedTail();
    // The readouts are handed the header's room as the chrome, painted just before, left it.
    void feedLiveReadout();
    LiveReadoutLayer& liveReadoutLayer() const { return *m_liveReadoutLayer; }
    // The chart layer's row, handed how the frame being composed draws the recording.
    ChartPictureLayer& pictureLayer() const { return *m_pictureLayer; }
    void feedCornerNotices();
    void feedTapeAhead();
    void feedCompare();
    void feedPaperTrading();
    // Hands the heat layer the frame: the bars, the chart layer's view and, while composing, the
    // layer's vertical transform.
    void feedHeatLayer(bool gpu = false, float shiftY = 0, float scaleY = 1);
    void placeEconCountdown();
    // Takes the spread pane's height off the plot.
    void layoutComparePane();

    // --- depth heat behind the bars (DepthHeatLayer): the table the books build, its bands and
    // its picture; only books of the chart's own instrument feed it
    DepthHeatLayer& heatLayer() const { return *m_heatLayer; }
    void ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book);
    void ingestDepthSnapshot(const QString& symbol, const QJsonObject& snapshot);
    void seedHeatHistory(const QJsonArray& episodes);
    void setHeatmapEnabled(bool on);
    bool isHeatmapEnabled() const;
    // The newest book taken, kept while its rows are read.
    const std::shared_ptr<const DepthBook>& latestDepthBook() const { return m_depthBook; }
    // The symbol changed: the heat and the book of the old one go.
    void clearDepth();

    // --- volume profiles (VolumeProfileLayer): the passes, their switches and what they found,
    // handed the frame as it stands; `profileSwitches` is the layer as it is, unfed
    VolumeProfileLayer& profileLayer() const;
    const VolumeProfileLayer& profileSwitches() const { return *m_profileLayer; }
    void setVolumeProfileEnabled(bool on);
    bool isVolumeProfileEnabled() const;

    // --- the cluster bubbles (ClusterBubblesLayer) and their switch, handed the clusters and the
    // view as they stand
    ClusterBubblesLayer& bubblesLayer() const;
    bool bubblesEnabled() const;

    // --- dealer gamma: what the owner pushed (ChartGexData), the ladder with its marks
    // (GammaLadderLayer) and the key levels (GexLevelsLayer), each handed the frame as it stands;
    // and the right-edge lanes (ChartEdgeLanes) every right-edge pass keeps to
    const ChartGexData& gexData() const { return *m_gex; }
    GammaLadderLayer& gammaLadder() const;
    GexLevelsLayer& gexLevelsLayer() const;
    ChartEdgeLanes edgeLanes() const;
    void setGexLevels(const QList<RavozivGexLevel>& g);
    void setGexEnabled(bool on);
    bool isGexEnabled() const;
    void setGexStatus(const QString& s);
    void setGexStrikes(const QList<GexStrike>& strikes);
    void setGexPriors(const QList<GexPriorWindow>& priors);
    void setGexTopStrikes(const QList<QPointF>& tops);
    void setGexSummary(const GexSummary& s);
    void setGammaLadderEnabled(bool on);
    void setGammaLadderPos(int pos);

    // --- period levels and economic events (EconFlagsLayer)
    // Period levels are recomputed by their owner on every bar; an equal list still counts, and
    // the owner expects the change on screen at once.
    void setPeriodLevels(const QList<ChartPeriodLevel>& levels);
    const QList<ChartPeriodLevel>& periodLevels() const { return m_periodLevels; }
    uint64_t periodLevelsGeneration() const { return m_periodLevelsGeneration; }
    void setEconEvents(const QList<ChartEconEvent>& events);
    const QList<ChartEconEvent>& econEvents() const;
    uint64_t econGeneration() const;

    // --- compare series, overlay and spread pane (CompareLayer, CompareSpreadPaneLayer): the
    // layer holds the symbol, its closes, the build job and the pane's place
    void setCompareSymbol(const QString& symbol);
    QString compareSymbol() const;
    void setCompareSpreadEnabled(bool on);
    bool isCompareSpreadEnabled() const;
    uint64_t compareGeneration() const;
    const CompareLayer& compareLayer() const { return *m_compareLayer; }
    CompareLayer& compareLayer() { return *m_compareLayer; }

    // --- the session statistics box (SessionStatsLayer) and the price-limit notice
    // (PriceLimitsLayer) in the tail's corners
    void setSessionStatsEnabled(bool on);
    bool isSessionStatsEnabled() const;
    void setPriceLimitsEnabled(bool on);
    bool isPriceLimitsEnabled() const;
    // The session statistics box of the last frame: left, top, right, bottom (all 0 when none).
    const float* sessionStatsBox() const;
    SessionStatsLayer& sessionStatsLayer() const { return *m_sessionStatsLayer; }
    // The price-limit notice's versions as last made.
    const QList<QByteArray>& priceLimitMemo() const;
    PriceLimitsLayer& priceLimitsLayer() const { return *m_priceLimitsLayer; }

    // --- display switches the chart's own passes read
    // The film room's label in place of the symbol in the header; the chart prices, rounds and
    // sessions as the market it names. `setSymbol` clears it.
    void setDisplaySymbol(const QString& label);
    const QString& displaySymbol() const { return m_displaySymbol; }
    void clearDisplaySymbol() { m_displaySymbol.clear(); }
    // The chart of a film or drill: no edits, orders or history paging from its chrome.
    void setChromeLocked(bool on);
    bool isChromeLocked() const { return m_chromeLocked; }
    // A chart that must not tell the day (a blind drill): the time axis and the crosshair show
    // the time of day only.
    void setDatesHidden(bool on);
    bool datesHidden() const { return m_datesHidden; }
    // The translucent fill under the closes (ChartAreaFill), recorded with the chart layer.
    void setAreaFillEnabled(bool on);
    bool isAreaFillEnabled() const { return m_areaFillEnabled; }

    // --- the study panes and legends as layers (StudyPaneLayer, StudyLegendLayer)
    StudyPaneLayer& studyPaneLayer() const { return *m_studyPaneLayer; }
    StudyLegendLayer& studyLegendLayer() const { return *m_studyLegendLayer; }

    // --- marks pushed at times and the paper book (ChartCanvasV3Marks.h; drawn by
    // TradeMarkLayer, GhostFillsLayer, GhostEventsLayer, FilingEventsLayer and PaperTradingLayer)
    class Marks;
    Marks& marks() { return *m_marks; }
    const Marks& marks() const { return *m_marks; }
    PaperTradingLayer& paperTradingLayer() const { return *m_paperTradingLayer; }
    // Changes whenever a pushed mark or a paper row that is shown changed.
    uint64_t sceneObjectsGeneration() const { return m_sceneObjectsGeneration; }
    void noteSceneObjectsChanged() { ++m_sceneObjectsGeneration; }

private:
    // The plot and price frame both gamma layers are handed (their Inputs share these fields).
    template <typename Inputs>
    void fillPlotFrame(Inputs& in) const;
    class CanvasTimeAxis;
    class PictureSource;
    class LevelsSource;
    class ChromeSource;

    ChartCanvasV3& m_chart;
    std::unique_ptr<ChartTimeAxis> m_timeAxis;
    std::unique_ptr<ChartLayerList> m_layers;
    std::unique_ptr<CoordinateMapper> m_viewMapper; // the mapper of the last layerView
    // Drawn inside the chart layer's own recording, between its bands and the bars.
    std::unique_ptr<VolumeProfileLayer> m_profileLayer;
    std::unique_ptr<ClusterBubblesLayer> m_bubblesLayer;
    std::unique_ptr<ChartGexData> m_gex;
    std::unique_ptr<GammaLadderLayer> m_gammaLadder;
    GexLevelsLayer* m_gexLevels = nullptr; // a row of m_layers
    // The rows of the list, owned by m_layers (as are the rows only the list talks to).
    ChartGridLayer* m_gridLayer = nullptr;
    std::unique_ptr<PictureSource> m_pictureSource;
    std::unique_ptr<LevelsSource> m_levelsSource;
    std::unique_ptr<ChromeSource> m_chromeSource;
    ChartPictureLayer* m_pictureLayer = nullptr;
    DrawnLevelsLayer* m_levelsLayer = nullptr;
    ChromeLayer* m_chromeLayer = nullptr;
    PerfHudLayer* m_perfHudLayer = nullptr;
    FormingCandleLayer* m_formingCandleLayer = nullptr;
    LiveReadoutLayer* m_liveReadoutLayer = nullptr;
    DepthHeatLayer* m_heatLayer = nullptr;
    StudyPaneLayer* m_studyPaneLayer = nullptr;
    StudyLegendLayer* m_studyLegendLayer = nullptr;
    EconFlagsLayer* m_econFlagsLayer = nullptr;
    TradeMarkLayer* m_tradeMarkLayer = nullptr;
    GhostFillsLayer* m_ghostFillsLayer = nullptr;
    GhostEventsLayer* m_ghostEventsLayer = nullptr;
    FilingEventsLayer* m_filingEventsLayer = nullptr;
    SessionStatsLayer* m_sessionStatsLayer = nullptr;
    PriceLimitsLayer* m_priceLimitsLayer = nullptr;
    TapeAheadLayer* m_tapeAheadLayer = nullptr;
    PaperTradingLayer* m_paperTradingLayer = nullptr;
    CompareLayer* m_compareLayer = nullptr;
    std::unique_ptr<Marks> m_marks;
    std::shared_ptr<const DepthBook> m_depthBook;
    QList<ChartPeriodLevel> m_periodLevels;
    uint64_t m_periodLevelsGeneration = 0;
    uint64_t m_sceneObjectsGeneration = 0;
    QString m_displaySymbol;
    bool m_chromeLocked = false;
    bool m_datesHidden = false;
    bool m_areaFillEnabled = false;
};

} // namespace quorvane
