// The chart's own rows of its layer list, the time axis it hands its layers, what each row is
// fed for a frame, and what a change a layer reports asks of the chart.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartScene.h"
#include "chart/ChartStudies.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartNavigation.h"

#include "chart/AxisSpineLayer.h"
#include "chart/ChartCandlesPainter.h"
#include "chart/ChartEdgeLanes.h"
#include "chart/ChartGexData.h"
#include "chart/ChartGridLayer.h"
#include "chart/ChartLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartPictureLayer.h"
#include "chart/ChromeLayer.h"
#include "chart/DrawnLevelsLayer.h"
#include "chart/ChartTimeAxis.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/CompareLayer.h"
#include "chart/CompareSpreadPaneLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/EconFlagsLayer.h"
#include "chart/FilingEventsLayer.h"
#include "chart/FormingCandleLayer.h"
#include "chart/FormingStudyLayer.h"
#include "chart/GammaLadderLayer.h"
#include "chart/GammaMarksLayer.h"
#include "chart/GexLevelsLayer.h"
#include "chart/GhostMarksLayer.h"
#include "chart/LiveReadoutLayer.h"
#include "chart/PaperTradingLayer.h"
#include "chart/PerfHudLayer.h"
#include "chart/PriceLimitsLayer.h"
#include "chart/SessionStatsLayer.h"
#include "chart/StudyLegendLayer.h"
#include "chart/StudyPaneLayer.h"
#include "chart/TapeAheadLayer.h"
#include "chart/TradeMarkLayer.h"
#include "chart/TrendTableLayer.h"
#include "chart/FrameKey.h"
#include "core/Translation.h"
#include "chart/VolumeProfileLayer.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "engine_bridge/EngineHandle.h"
#include "market/SessionTemplate.h"
#include "shell/windows/SymbolSearchDialog.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/skia_text.h"

#include "quorvane_engine.h"

#include <QPointF>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

// Times on the chart's bars, answered from the chart's rows and view at the moment of asking.
class ChartOverlays::CanvasTimeAxis final : public ChartTimeAxis {
public:
    CanvasTimeAxis(const ChartCanvasV3& chart, const ChartOverlays& overlays) : m_chart(chart), m_overlays(overlays) {}
    float xAcrossView(int64_t timeMs, const CoordinateMapper& mapper, bool& inside) const override {
        return m_chart.drawings().levelTimeToXUnclamped(timeMs, mapper, inside);
    }
    float xInBar(int64_t timeMs) const override { return m_overlays.tradeTimeToX(timeMs); }
    int64_t barAt(int64_t timeMs) const override { return m_chart.series().barIndexAt(timeMs); }
    float barCentreX(int64_t bar) const override {
        const ChartCanvasV3& c = m_chart;
        const float spacing = c.view().layout().viewport.slotWidth(c.view().layout().plotWidth);
        return float(c.view().layout().plotLeft +
                     (double(bar) - c.view().layout().viewport.position() + 0.5) * spacing);
    }
    float bodyWidth() const override {
        const float w = m_chart.view().layout().slotWidth;
        const int a = w < 3 ? 0 : (w <= 5 ? -1 : (w <= 11 ? -2 : -3));
        return float(std::max(1, int(std::floor(w)) + a));
    }

private:
    const ChartCanvasV3& m_chart;
    const ChartOverlays& m_overlays;
};

// The chart layer's recording as the frame's caches keep it, and the fill it records.
class ChartOverlays::PictureSource final : public ChartPictureLayer::Source {
public:
    explicit PictureSource(ChartCanvasV3& chart) : m_chart(chart) {}
    void rasterize() override { m_chart.frameCaches().rasterizeChartLayer(); }
    const SkImage* image() const override { return m_chart.frameCaches().layerImage().get(); }
    void drawImageStretched(SkCanvas* canvas) override { m_chart.frameCaches().drawLayerImageStretched(canvas); }
    const SkPicture* picture() override { return m_chart.frameCaches().chartLayerPicture().get(); }
    void drawMoving(SkCanvas* canvas) override { m_chart.frameCaches().drawMotionFrameLayer(canvas); }
    bool areaFillOn() const override { return m_chart.isAreaFillEnabled(); }
    void setAreaFill(bool on) override { m_chart.setAreaFillEnabled(on); }

private:
    ChartCanvasV3& m_chart;
};

// The drawings the drawn-levels row paints, hits and edits from the chart's menu.
class ChartOverlays::LevelsSource final : public DrawnLevelsLayer::Source {
public:
    explicit LevelsSource(ChartCanvasV3& chart) : m_chart(chart) {}
    void paintLevels(SkCanvas* canvas) override { m_chart.drawings().paintPass(canvas); }
    bool drawingAt(float x, float y) const override {
        int part = 0;
        return m_chart.levelsEnabled && m_chart.drawings().levelHitTest(QPointF(x, y), part) != 0;
    }
    bool editable() const override { return m_chart.levelsEnabled && !m_chart.isChromeLocked(); }
    int count() const override { return int(m_chart.drawings().levels().size()); }
    bool magnetOn() const override { return m_chart.drawings().magnetOn(); }
    void addZigZag() override {
        LevelObject zig;
        zig.symbol = m_chart.symbol();
        zig.kind = LevelKind::ZigZag;
        zig.paramsJson = QStringLiteral("{\"reversalPct\":3.0,\"depth\":3}");
        m_chart.drawings().applyActiveDrawStyle(zig);
        emit m_chart.events().levelCreateRequested(zig);
    }
    void setMagnetOn(bool on) override {
        m_chart.drawings().setMagnetOn(on);
        m_chart.markDirty();
    }
    void clearAll() override { m_chart.drawings().clearAllDrawings(); }

private:
    ChartCanvasV3& m_chart;
};

// The chrome as the scene paints it, and the trend panel it draws.
class ChartOverlays::ChromeSource final : public ChromeLayer::Source {
public:
    explicit ChromeSource(ChartCanvasV3& chart) : m_chart(chart) {}
    void paintChrome(SkCanvas* canvas) override { m_chart.scene().drawChromeLayer(canvas); }
    bool hasTrendPanel() const override { return m_chart.studies().hasStudyType(QStringLiteral("trendarchitect")); }
    bool trendPanelHidden() const override { return m_chart.studies().isTrendPanelHidden(); }
    void setTrendPanelHidden(bool hidden) override {
        m_chart.studies().setTrendPanelHidden(hidden);
        m_chart.update();
    }

private:
    ChartCanvasV3& m_chart;
};

// The Trend Architect table the studies place and draw, on its own row while it has the plot's
// corner to itself.
class ChartOverlays::TrendTableSource final : public TrendTableLayer::Source {
public:
    explicit TrendTableSource(ChartCanvasV3& chart) : m_chart(chart) {}
    const studies::TrendArchitectPanel* panel() override {
        ChartStudies& studies = m_chart.studies();
        return studies.trendTableOwnRow() ? studies.shownTrendPanel() : nullptr;
    }
    uint64_t panelGeneration() const override {
        FrameKey key;
        key.add(m_chart.series().dataGeneration()).add(m_chart.series().studyOutputsGeneration());
        key.add(m_chart.studies().studyLiveGeneration()).add(m_chart.studies().studyConfigGeneration());
        key.addRound(m_chart.series().liveBar().lastTradePrice(), 100).add(uint64_t(qHash(currentLocale(), 0)));
        return key.h;
    }
    TrendTablePlace place(const studies::TrendArchitectPanel& panel,
                          std::vector<TrendTablePlaceStep>& path) const override {
        return m_chart.studies().placeTrendTable(panel, &path);
    }
    uint64_t placeKey() const override { return m_chart.studies().trendTablePlaceKey(); }
    uint64_t roomKey() const override { return m_chart.studies().trendTableRoomKey(); }
    bool pathHolds(const std::vector<TrendTablePlaceStep>& path) const override {
        return m_chart.studies().trendTablePathHolds(path);
    }
    void draw(SkCanvas* canvas, const studies::TrendArchitectPanel& panel, const TrendTablePlace& place) override {
        m_chart.studies().drawTrendTable(canvas, panel, place);
    }
    void placed(const SkRect& r) override {
        ChartStudies& studies = m_chart.studies();
        // Drawn by the chrome, the table's place is the chrome's to note.
        if (!studies.trendTableOwnRow())
            return;
        if (r.isEmpty()) {
            studies.setTrendPanelRect(QRectF(), QRectF());
            return;
        }
        const QRectF box(r.fLeft, r.fTop, r.width(), r.height());
        studies.setTrendPanelRect(box, QRectF(box.topLeft(), QSizeF(box.width(), std::min(r.height(), 24.0f))));
    }

private:
    ChartCanvasV3& m_chart;
};

// Every pass of the frame is a row of the list, which keeps them in pass order; a row of a later
// owner for the same pass paints after the chart's own.
ChartOverlays::ChartOverlays(ChartCanvasV3& chart) : m_chart(chart) {
    m_timeAxis = std::make_unique<CanvasTimeAxis>(chart, *this);
    m_layers = std::make_unique<ChartLayerList>();
    m_layers->setOnChanged([this](ChartLayerChange what) { layerChanged(what); });
    m_viewMapper = std::make_unique<CoordinateMapper>();
    // Drawn inside the chart layer's own recording, between its bands and the bars: their
    // switches change what the chart layer records.
    m_profileLayer = &m_layers->keep(std::make_unique<VolumeProfileLayer>());
    m_bubblesLayer = &m_layers->keep(std::make_unique<ClusterBubblesLayer>());
    const auto switched = [this] { layerChanged(ChartLayerChange::Recording); };
    m_profileLayer->setOnSwitch(switched);
    m_bubblesLayer->setOnSwitch(switched);
    m_gex = &m_layers->keep(std::make_unique<ChartGexData>());
    m_gex->setOnChanged([this](ChartLayerChange what) { layerChanged(what); });
    m_gammaLadder = &m_layers->keep(std::make_unique<GammaLadderLayer>(*m_gex));
    m_gridLayer = &m_layers->add(std::make_unique<ChartGridLayer>());
    // The chart layer: the picture the frame caches record and keep, drawn as composed.
    m_pictureSource = std::make_unique<PictureSource>(chart);
    m_pictureLayer = &m_layers->add(std::make_unique<ChartPictureLayer>(*m_pictureSource));
    m_formingCandleLayer = &m_layers->add(std::make_unique<FormingCandleLayer>());
    m_layers->add(std::make_unique<FormingStudyLayer>());
    m_levelsSource = std::make_unique<LevelsSource>(chart);
    m_levelsLayer = &m_layers->add(std::make_unique<DrawnLevelsLayer>(*m_levelsSource));
    for (const ChartPass pass :
         {ChartPass::GammaLaneCaption, ChartPass::GammaTopDiamonds, ChartPass::GammaMagnetChevrons})
        m_layers->add(std::make_unique<GammaMarksLayer>(pass, *m_gammaLadder));
    m_gexLevels = &m_layers->add(std::make_unique<GexLevelsLayer>(*m_gex));
    m_gexLevels->setOnAlert([&chart](double price) {
        emit chart.events().alertAtPriceRequested(chart.symbol(), price, chart.series().referencePrice() <= price);
    });
    m_layers->add(std::make_unique<AxisSpineLayer>());
    m_chromeSource = std::make_unique<ChromeSource>(chart);
    m_chromeLayer = &m_layers->add(std::make_unique<ChromeLayer>(*m_chromeSource));
    m_trendTableSource = std::make_unique<TrendTableSource>(chart);
    m_layers->add(std::make_unique<TrendTableLayer>(*m_trendTableSource));
    m_liveReadoutLayer = &m_layers->add(std::make_unique<LiveReadoutLayer>());
    m_perfHudLayer =
        &m_layers->add(std::make_unique<PerfHudLayer>([&chart](SkCanvas* c) { chart.framePacing().drawPerfHud(c); }));
    m_heatLayer = &m_layers->add(std::make_unique<DepthHeatLayer>());
    m_heatLayer->setRasterizer(
        [&chart](QImage& pixels, const std::function<void(SkCanvas*)>& paint, const std::function<QRect()>& content) {
            return chart.frameCaches().rasterizeLayerInto(pixels, paint, content);
        });
    m_heatLayer->setMarket({[&chart] { return chart.symbol(); }, [&chart] { return chart.series().nowMs(); },
                            [&chart] { return chart.series().takesPrice(-1); }});
    m_studyPaneLayer = &m_layers->add(std::make_unique<StudyPaneLayer>());
    m_studyLegendLayer = &m_layers->add(std::make_unique<StudyLegendLayer>());
    m_econFlagsLayer = &m_layers->add(std::make_unique<EconFlagsLayer>());
    m_layers->add(std::make_unique<TradeMarkLayer>());
    auto& ghostFills = m_layers->add(std::make_unique<GhostFillsLayer>());
    m_layers->keep(std::make_unique<GhostMarks>(ghostFills, m_layers->add(std::make_unique<GhostEventsLayer>())));
    m_layers->add(std::make_unique<FilingEventsLayer>());
    m_sessionStatsLayer = &m_layers->add(std::make_unique<SessionStatsLayer>());
    m_priceLimitsLayer = &m_layers->add(std::make_unique<PriceLimitsLayer>());
    m_tapeAheadLayer = &m_layers->add(std::make_unique<TapeAheadLayer>());
    m_paperTradingLayer = &m_layers->add(std::make_unique<PaperTradingLayer>());
    m_compareLayer = &m_layers->add(std::make_unique<CompareLayer>());
    m_layers->add(std::make_unique<CompareSpreadPaneLayer>(*m_compareLayer));
    CompareLayer::Controls compare;
    compare.pick = [&chart] {
        QPointer<ChartCanvasV3> c(&chart);
        SymbolSearchDialog dialog(nullptr, c);
        dialog.setPickOnly(true);
        if (dialog.exec() != QDialog::Accepted || !c)
            return;
        const QString picked = dialog.pickedSymbol().trimmed().toUpper();
        if (!picked.isEmpty())
            c->overlays().setCompareSymbol(picked);
    };
    compare.setSymbol = [this](const QString& symbol) { setCompareSymbol(symbol); };
    compare.setSpread = [this](bool on) { setCompareSpreadEnabled(on); };
    m_compareLayer->setControls(std::move(compare));
}

ChartOverlays::~ChartOverlays() = default;

// Every change repaints; marks pushed at times also move the key of the scene's objects, and what
// the chart layer records is recorded anew.
// The frame tick paints what a layer changed: a depth book or a gamma push comes many times a
// second, and a paint of its own for each would compose frames outside the pacing.
void ChartOverlays::layerChanged(ChartLayerChange what) {
    if (what == ChartLayerChange::Marks)
        noteSceneObjectsChanged();
    if (what == ChartLayerChange::Recording)
        m_chart.frameCaches().dropChartLayer();
    m_chart.markDirty();
}

ChartLayerList& ChartCanvasV3::layers() const { return m_overlays->layers(); }

const ChartTimeAxis* ChartOverlays::timeAxis() const { return m_timeAxis.get(); }

std::vector<ChartLayerMenuEntry> ChartOverlays::layerMenuEntries(const QPoint& at) {
    const ChartLayerView view = layerView(m_chart.surface().raster().scale);
    return m_layers->menuEntries(view, float(at.x()), float(at.y()));
}

std::vector<ChartLayerMenuEntry> ChartOverlays::placedMenuEntries(const QPoint& at) {
    // The gamma rows are written from the frame as it stands, as the plates are.
    gexLevelsLayer();
    const ChartLayerView view = layerView(m_chart.surface().raster().scale);
    return m_layers->placedMenuEntries(view, float(at.x()), float(at.y()));
}

void ChartOverlays::paintLayers(ChartPass pass, SkCanvas* canvas) {
    if (!m_layers->has(pass))
        return;
    paintLayers(pass, pass, canvas);
}

void ChartOverlays::paintLayers(ChartPass first, ChartPass last, SkCanvas* canvas) {
    const ChartCanvasV3& c = m_chart;
    ChartLayerView view = layerView(canvas->getTotalMatrix().getScaleX());
    view.overBase = c.frameCaches().tailOnRaster() || c.frameCaches().composingOnRaster();
    m_layers->paintRange(first, last, canvas, view);
}

// ---------------------------------------------------------------- the feeds of a frame

void ChartOverlays::feedGrid() {
    const ChartCanvasV3& c = m_chart;
    ChartGridLayer::Inputs in;
    in.sessions = c.series().sessionTemplate() ? c.series().sessionTemplate() : sessionTemplateForSymbol(c.symbol());
    in.percentScale = c.view().layout().priceScaleMode == PriceScaleMode::Percent;
    in.indexedScale = c.view().layout().priceScaleMode == PriceScaleMode::Indexed;
    in.percentBase = c.view().layout().percentBase;
    m_gridLayer->setInputs(in);
}

void ChartOverlays::feedTailToLevels() {
    m_formingCandleLayer->setInputs(m_chart.candleInputs());
    feedPaperTrading();
    m_levelsLayer->setInputs({m_chart.scene().computeLevelsKey()});
}

void ChartOverlays::feedLiveReadout() {
    ChartCanvasV3& c = m_chart;
    const ChartView& view = c.view();
    const ChartSeries& series = c.series();
    if (view.layout().visibleCount == 0 || !(view.layout().plotWidth > 1) || !series.rows() || series.rowCount() == 0)
        return;
    c.series().noteFirstCandlePainted();
    LiveReadoutLayer::Inputs in;
    ChartHeaderInputs& h = in.header;
    h.rows = series.rows();
    h.rowCount = series.rowCount();
    h.visibleFirst = view.layout().visibleFirst;
    h.lastTradePrice = series.liveBar().lastTradePrice();
    h.decimals = c.decimals();
    h.headerRightEdge = c.scene().headerRightEdge();
    h.hintLeftEdge = c.scene().hintLeftEdge();
    h.width = c.width();
    h.nowMs = series.nowMs();
    h.bucketCurrent = series.lastBarBucketIsCurrent();
    h.filmMode = series.isFilmMode();
    h.tfDurationMs = series.tfDurationMs();
    h.loading = series.isLoading();
    h.loadStartMs = series.loadStartMs();
    h.timeframe = c.timeframe();
    h.lastBarEndMs = series.lastBarEndMs();
    h.theme = &c.chartTheme();
    ChartCrosshairInputs& x = in.crosshair;
    if (view.pointerInPlot()) {
        x.pointerX = view.pointer().x();
        x.pointerY = view.pointer().y();
    }
    x.width = c.width();
    x.canvasWidth = c.surface().raster().width;
    x.devicePixelRatio = float(c.devicePixelRatioF());
    x.plotLeft = view.layout().plotLeft;
    x.plotTop = view.layout().plotTop;
    x.plotWidth = view.layout().plotWidth;
    x.plotHeight = view.layout().plotHeight;
    x.visibleFirst = view.layout().visibleFirst;
    x.visibleCount = view.layout().visibleCount;
    x.rows = series.rows();
    x.rowCount = series.rowCount();
    x.decimals = c.decimals();
    x.percentScale = view.layout().priceScaleMode == PriceScaleMode::Percent;
    x.indexedScale = view.layout().priceScaleMode == PriceScaleMode::Indexed;
    x.percentBase = view.layout().percentBase;
    x.tfDurationMs = series.tfDurationMs();
    x.datesHidden = c.datesHidden();
    x.realFamily = series.realFamily();
    x.forming = &series.liveBar().formingBar();
    x.theme = &c.chartTheme();
    x.themeSignature = c.themeSignature();
    in.lastTradePrice = series.liveBar().lastTradePrice();
    in.pocPrice = m_profileLayer->visiblePocPrice();
    in.tfDurationMs = series.tfDurationMs();
    in.datesHidden = c.datesHidden();
    // A linked chart's crosshair: by its fraction of the plot, or at its time while the pointer
    // is away from this chart.
    const bool externalTime = view.externalCrosshairMs() != std::numeric_limits<int64_t>::min();
    in.linkedFraction = externalTime ? -1 : view.crosshairFraction();
    if (externalTime && view.pointer().x() < 0)
        in.linkedAtTime = view.externalTimeToX(
            view.externalCrosshairMs(),
            view.mapperFor(view.layout().viewport, view.layout().shownPriceLo, view.layout().shownPriceHi), in.linkedX);
    in.text = &c.shapedText();
    m_liveReadoutLayer->setInputs(in);
}

// The gamma marks read the ladder as it is handed the frame; the levels only while shown.
void ChartOverlays::feedTail() {
    gammaLadder();
    feedCornerNotices();
    if (m_gex->levelsEnabled())
        gexLevelsLayer();
    feedCompare();
    placeEconCountdown();
    feedTapeAhead();
    m_chromeLayer->setInputs({m_chart.scene().computeChromeKey()});
    m_perfHudLayer->setShown(ChartFramePacing::perfHudEnabled());
}

// ---------------------------------------------------------------- the paper book

void ChartOverlays::feedPaperTrading() {
    const ChartCanvasV3& c = m_chart;
    PaperTradingLayer::Inputs in;
    in.shownLo = c.view().layout().shownPriceLo;
    in.shownHi = c.view().layout().shownPriceHi;
    in.decimals = ChartCanvasV3::decimalsForTick(c.series().tickSize());
    in.lastTradePrice = c.series().lastTradePrice();
    // The series holds its market's rule: asked here on every frame, the instrument table
    // would be walked for it each time.
    in.belowZero = c.series().takesPrice(-1);
    m_paperTradingLayer->setInputs(in);
}

// ---------------------------------------------------------------- the compare symbol

uint64_t ChartOverlays::compareGeneration() const { return m_compareLayer->generation(); }

// The chart's own symbol is no compare symbol; a new one is asked for and built from the store,
// which may hold its history already.
void ChartOverlays::setCompareSymbol(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    if (s == m_chart.symbol().toUpper())
        s.clear();
    if (!m_compareLayer->setSymbol(s))
        return;
    if (!s.isEmpty()) {
        emit m_chart.events().historyRequested(s, m_chart.timeframe());
        m_compareLayer->rebuild(m_chart.series().historyKey());
    }
    m_chart.invalidateLayer();
    m_chart.markDirty();
    m_chart.update();
}

void ChartOverlays::setCompareSpreadEnabled(bool on) {
    if (!m_compareLayer->setSpreadEnabled(on))
        return;
    m_chart.frameCaches().dropChartLayer();
    m_chart.markDirty();
    m_chart.update();
}

void ChartOverlays::layoutComparePane() {
    m_chart.view().shortenPlot(
        m_compareLayer->layoutSpreadPane(m_chart.view().layout().plotTop, m_chart.view().layout().plotHeight));
}

void ChartOverlays::feedCompare() {
    const ChartCanvasV3& c = m_chart;
    CompareLayer::Inputs in;
    if (!m_compareLayer->symbol().isEmpty()) {
        in.rows = c.series().rows();
        in.rowCount = c.series().rowCount();
        in.shownLo = c.view().layout().shownPriceLo;
        in.shownHi = c.view().layout().shownPriceHi;
        in.chartSymbol = c.symbol().toUpper();
        in.hasWorkspace = bool(c.series().workspace());
    }
    m_compareLayer->setInputs(in);
}

// ---------------------------------------------------------------- economic events

uint64_t ChartOverlays::econGeneration() const { return m_econFlagsLayer->generation(); }

// The countdown chip ends left of the gamma ladder's lane when the lane holds the right edge,
// and left of the gamma status line while that line stands in for the levels.
void ChartOverlays::placeEconCountdown() {
    if (m_econFlagsLayer->countdownText().isEmpty())
        return;
    const float R = m_chart.view().layout().plotLeft + m_chart.view().layout().plotWidth;
    float anchor = R - 6;
    const ChartEdgeLanes lanes = edgeLanes();
    if (lanes.mode != 0 && lanes.ladderRect[0] < lanes.ladderRect[2] && lanes.ladderRect[2] >= R - 1)
        anchor = lanes.ladderRect[0] - 6;
    if (m_gex->levelsEnabled() && m_gex->levels().isEmpty() && !m_gex->status().isEmpty()) {
        const QByteArray status = m_gex->status().toUtf8();
        anchor = std::min(
            anchor, R - 11 - measureAscii(SkFont(monoTypeface(), 9), status.constData(), size_t(status.size())) - 6);
    }
    m_econFlagsLayer->setCountdownRight(anchor);
}

// ---------------------------------------------------------------- the corner notices

namespace {

uint64_t vixKey() {
    uint64_t h = 1469598103934665603ull;
    for (const char ch : QByteArrayLiteral("VIX"))
        h = (h ^ uint8_t(ch)) * 1099511628211ull;
    return h;
}

} // namespace

// The session box keeps left of the gamma ladder's lane when the lane holds the right edge, and
// right of it when it holds the left edge and the box stands in the left corner; the
// price-limit notice keeps right of a ladder on the left and left of the right-edge labels.
void ChartOverlays::feedCornerNotices() {
    const ChartCanvasV3& c = m_chart;
    SessionStatsLayer::Inputs stats;
    stats.shown = m_sessionStatsLayer->enabled() && c.series().workspace() && c.view().layout().plotWidth > 0;
    PriceLimitsLayer::Inputs limits;
    limits.shown = m_priceLimitsLayer->enabled() && c.view().layout().plotWidth > 1 && c.view().layout().plotHeight > 0;
    ChartEdgeLanes lanes;
    if (stats.shown || limits.shown)
        lanes = edgeLanes();
    if (stats.shown) {
        stats.rows = c.series().rows();
        stats.rowCount = c.series().rowCount();
        stats.tickSize = c.series().tickSize();
        stats.dataGeneration = c.series().dataGeneration();
        stats.nowMs = c.series().nowMs();
        // An engine fault must not escape painting; the row then shows the dash.
        if (c.engine()) {
            try {
                const std::vector<QuorvaneBar> bars = c.engine()->getDecimatedBars(2, vixKey());
                if (!bars.empty() && bars.back().close > 0)
                    stats.vix = bars.back().close;
            } catch (...) {
                stats.vix = 0;
            }
        }
        stats.folded = c.studies().isBoxFolded(ChartStudies::FoldingBox::SessionStats);
        stats.right = c.view().layout().plotLeft + c.view().layout().plotWidth;
        stats.left = c.view().layout().plotLeft;
        if (lanes.mode != 0 && lanes.ladderRect[0] < lanes.ladderRect[2] && lanes.ladderRect[2] >= stats.right - 1)
            stats.right = lanes.ladderRect[0];
        else if (lanes.mode != 0 && lanes.ladderRect[0] < lanes.ladderRect[2] && lanes.ladderRect[0] <= stats.left + 1)
            stats.left = lanes.ladderRect[2];
        // Never over the newest bars: the box stands left of them, or gives way.
        stats.right = std::min(stats.right, c.view().newestBarsLeft());
    }
    m_sessionStatsLayer->setInputs(stats);
    // Placed now, so that the gamma levels' plates and markers, fed after, keep clear of the box
    // where this frame draws it (a box that changed its width with the language, or moved for
    // the newest bars, stood over them for a frame).
    const ChartView::Layout& lay = c.view().layout();
    m_sessionStatsLayer->place(lay.plotLeft, lay.plotTop, lay.plotWidth, lay.plotHeight);
    if (limits.shown) {
        limits.symbol = c.symbol();
        limits.nowMs = c.series().nowMs();
        limits.right =
            lanes.rightLimitX > 0 ? lanes.rightLimitX : c.view().layout().plotLeft + c.view().layout().plotWidth - 4;
        limits.left =
            lanes.mode != 0 && std::clamp(m_gex->ladderPos(), 0, 2) == 2 && lanes.ladderRect[0] < lanes.ladderRect[2]
                ? lanes.ladderRect[2] + 2
                : c.view().layout().plotLeft;
    }
    m_priceLimitsLayer->setInputs(limits);
}

const float* ChartOverlays::sessionStatsBox() const { return m_sessionStatsLayer->box(); }

bool ChartOverlays::isPriceLimitsEnabled() const { return m_priceLimitsLayer->enabled(); }

// Prints have moved past the last loaded bar: the notice stands at the last price while that
// price is in view, placed by the shown range as the price axis places it.
void ChartOverlays::feedTapeAhead() {
    const ChartCanvasV3& c = m_chart;
    TapeAheadLayer::Inputs in;
    const double p = c.series().lastTradePrice(), lo = c.view().layout().shownPriceLo,
                 hi = c.view().layout().shownPriceHi;
    in.shown = !c.series().liveBar().foldGate() && !c.series().isLoading() && p > 0 &&
               c.view().layout().plotHeight > 0 && hi > lo && lo < p && p < hi;
    if (in.shown) {
        float f = float((hi - p) / chartprice::span(lo, hi));
        if (c.view().layout().priceScaleMode == PriceScaleMode::Logarithmic && hi > lo && lo > 0)
            f = float((std::log(std::max(hi, 1e-12)) - std::log(std::max(p, 1e-12))) /
                      std::max(std::log(std::max(hi, 1e-12)) - std::log(std::max(lo, 1e-12)), 1e-12));
        in.y = c.view().layout().plotTop + f * c.view().layout().plotHeight;
        if (c.view().layout().priceScaleInverted)
            in.y = 2 * c.view().layout().plotTop + c.view().layout().plotHeight - in.y;
    }
    m_tapeAheadLayer->setInputs(in);
}

// ---------------------------------------------------------------- bars at times

float ChartOverlays::tradeTimeToX(int64_t timeMs) const {
    const ChartCanvasV3& c = m_chart;
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    const auto* r = c.series().rows();
    const uint64_t n = c.series().rowCount();
    const int64_t found = c.series().barIndexAt(timeMs);
    if (!r || found < 0)
        return none;
    const uint64_t bar = uint64_t(found);
    if (bar < c.view().layout().visibleFirst || bar >= c.view().layout().visibleFirst + c.view().layout().visibleCount)
        return none;
    const auto ms = [&](uint64_t i) { return r[i].time < 1000000000001LL ? r[i].time * 1000 : r[i].time; };
    const int64_t start = ms(bar);
    // The bar's own length: the next bar's start lies a weekend or a night away after a session's
    // last bar, and a fill in that bar's last seconds stood at its open. A chart of bars without
    // a length (volume bars) reads it from the next bar's start.
    const int64_t length = c.series().effectiveBarLengthMs(start);
    const int64_t toNext = bar + 1 < n && ms(bar + 1) > start ? ms(bar + 1) - start : 0;
    const int64_t duration =
        length > 0 ? (toNext > 0 ? std::min(length, toNext) : length) : (toNext > 0 ? toNext : 60000);
    const double fraction = std::clamp(double(timeMs - start) / double(duration), 0.0, 1.0);
    const float spacing = c.view().layout().viewport.slotWidth(c.view().layout().plotWidth);
    const float body = m_timeAxis->bodyWidth();
    return float(c.view().layout().plotLeft + (double(bar) - c.view().layout().viewport.position() + 0.5) * spacing +
                 (fraction - 0.5) * body);
}

} // namespace quorvane
