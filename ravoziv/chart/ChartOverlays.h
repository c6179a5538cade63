// The chart's own rows of its layer list: the component that builds the list in pass order, keeps
// the parts the rows draw from (the gamma data, the passes recorded inside the chart layer) and
// hands each row its inputs for the frame about to be painted. Owners find a layer on
// `chart.layers()` and talk to it; only the chart's own sources include this.
#pragma once


#include <QPoint>

#include <cstdint>
#include <memory>
#include <vector>

class SkCanvas;

namespace quorvane {

class ChartCanvasV3;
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
class GammaLadderLayer;
class GexLevelsLayer;
class PaperTradingLayer;
class PriceLimitsLayer;
class SessionStatsLayer;
class StudyLegendLayer;
class StudyPaneLayer;
class TapeAheadLayer;
class VolumeProfileLayer;
struct ChartEdgeLanes;
struct CoordinateMapper;
struct ChartLayerMenuEntry;
struct ChartLayerView;
enum class ChartPass : uint8_t;
enum class ChartLayerChange : uint8_t;

class ChartOverlays {
public:
    // Builds the layer list with the chart's own rows in pass order.
    explicit ChartOverlays(ChartCanvasV3& chart);
    ~ChartOverlays();
    ChartOverlays(const ChartOverlays&) = delete;
    ChartOverlays& operator=(const ChartOverlays&) = delete;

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
    // its picture
    DepthHeatLayer& heatLayer() const { return *m_heatLayer; }
    // The symbol changed: what was the old one's goes (its heat and book, the journal trip shown
    // over its bars, whose fills would stand pinned to the new chart's edges, and the company's
    // filings, which would mark the new one's bars with another company's insider sales).
    void leaveSymbol();

    // --- volume profiles (VolumeProfileLayer): the passes, their switches and what they found,
    // handed the frame as it stands; `profileSwitches` is the layer as it is, unfed
    VolumeProfileLayer& profileLayer() const;
    const VolumeProfileLayer& profileSwitches() const { return *m_profileLayer; }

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
    // The levels as their last paint left them (their plates), without handing them the frame.
    const GexLevelsLayer& gexLevelsAsPainted() const { return *m_gexLevels; }
    ChartEdgeLanes edgeLanes() const;

    // --- economic events (EconFlagsLayer), the compare symbol (CompareLayer) and the corner
    // notices (SessionStatsLayer, PriceLimitsLayer) as the frame keys read them
    uint64_t econGeneration() const;
    uint64_t compareGeneration() const;
    // What the compare layer's controls do (CompareLayer::compareWith, showSpread).
    void setCompareSymbol(const QString& symbol);
    void setCompareSpreadEnabled(bool on);
    const CompareLayer& compareLayer() const { return *m_compareLayer; }
    CompareLayer& compareLayer() { return *m_compareLayer; }
    // The session statistics box of the last frame: left, top, right, bottom (all 0 when none).
    const float* sessionStatsBox() const;
    SessionStatsLayer& sessionStatsLayer() const { return *m_sessionStatsLayer; }
    bool isPriceLimitsEnabled() const;

    // --- the study panes and legends as layers (StudyPaneLayer, StudyLegendLayer)
    StudyPaneLayer& studyPaneLayer() const { return *m_studyPaneLayer; }
    StudyLegendLayer& studyLegendLayer() const { return *m_studyLegendLayer; }

    // --- the marks pushed at times and the paper book (TradeMarkLayer, GhostFillsLayer,
    // GhostEventsLayer, FilingEventsLayer, PaperTradingLayer) and the drawings: changes whenever
    // a pushed mark, a paper row or a drawing that is shown changed
    PaperTradingLayer& paperTradingLayer() const { return *m_paperTradingLayer; }
    uint64_t sceneObjectsGeneration() const { return m_sceneObjectsGeneration; }
    void noteSceneObjectsChanged() { ++m_sceneObjectsGeneration; }

private:
    // The plot and price frame both gamma layers are handed (their Inputs share these fields).
    template <typename Inputs>
    void fillPlotFrame(Inputs& in) const;
    // What a change a layer reports asks of the chart.
    void layerChanged(ChartLayerChange what);
    class CanvasTimeAxis;
    class PictureSource;
    class LevelsSource;
    class ChromeSource;
    class TrendTableSource;

    ChartCanvasV3& m_chart;
    std::unique_ptr<ChartTimeAxis> m_timeAxis;
    std::unique_ptr<ChartLayerList> m_layers;
    std::unique_ptr<CoordinateMapper> m_viewMapper; // the mapper of the last layerView
    // Parts the list keeps: drawn inside the chart layer's own recording, between its bands and
    // the bars, and the gamma data with the ladder its marks read.
    VolumeProfileLayer* m_profileLayer = nullptr;
    ClusterBubblesLayer* m_bubblesLayer = nullptr;
    ChartGexData* m_gex = nullptr;
    GammaLadderLayer* m_gammaLadder = nullptr;
    GexLevelsLayer* m_gexLevels = nullptr; // a row of m_layers
    // The rows of the list, owned by m_layers (as are the rows only the list talks to).
    ChartGridLayer* m_gridLayer = nullptr;
    std::unique_ptr<PictureSource> m_pictureSource;
    std::unique_ptr<LevelsSource> m_levelsSource;
    std::unique_ptr<ChromeSource> m_chromeSource;
    std::unique_ptr<TrendTableSource> m_trendTableSource;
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
    SessionStatsLayer* m_sessionStatsLayer = nullptr;
    PriceLimitsLayer* m_priceLimitsLayer = nullptr;
    TapeAheadLayer* m_tapeAheadLayer = nullptr;
    PaperTradingLayer* m_paperTradingLayer = nullptr;
    CompareLayer* m_compareLayer = nullptr;
    uint64_t m_sceneObjectsGeneration = 0;
};

} // namespace quorvane
