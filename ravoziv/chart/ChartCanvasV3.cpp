// The chart's model: construction and destruction, the setters that only change state and drop
// caches, and the switches of symbol and timeframe. The bars and the live trades are the
// series' (ChartCanvasV3Series.cpp); painting lives in ChartCanvasV3_Frame.cpp and _Scene.cpp.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartScene.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"

#include "core/Logging.h"
#include "data/LiveChartFetcher.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartOptionsChain.h"
#include "chart/OptionOverlaysPainter.h"
#include "chart/VolConesPainter.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartMotionLayer.h"
#include "chart/CompareLayer.h"
#include "chart/ChartTimeAxis.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/ChartGexData.h"
#include "chart/GammaLadderLayer.h"
#include "chart/GexLevelsLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/PriceLimitsLayer.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/Timeframe.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/SkTextBlob.h"
#include "render/gpu/GpuProbe.h"
#include "render/gpu/SkiaGlCanvas.h"

#include <QDateTime>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvane {

// Assembles the chart from its parts, routes the answers of the shared store and build pool to the
// part concerned, and carries out the switches of symbol and timeframe. Setters that find nothing
// changed return early; the others change state and ask for a frame instead of painting. A switch
// ends the running gestures, takes the new identity, resets the view, restarts the series and only
// then asks for history by signal. The answers return through the connections made in the
// constructor, which sort them by timeframe key, symbol or job token.
ChartCanvasV3::ChartCanvasV3(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_events(new ChartEvents(this)), m_engine(engine), m_series(std::make_unique<Series>(*this)),
      m_drawings(std::make_unique<Drawings>(*this)), m_view(std::make_unique<View>(*this)),
      m_surface(std::make_unique<Surface>(*this)), m_navigation(std::make_unique<Navigation>(*this)),
      m_scene(std::make_unique<Scene>(*this)), m_frameCaches(std::make_unique<ChartFrameCaches>(*this)),
      m_studies(std::make_unique<Studies>(*this)), m_framePacing(std::make_unique<ChartFramePacing>(*this)) {
    setWindowTitle(QStringLiteral("Chart"));
    setMinimumSize(260, 200);
    // Move events must arrive with no button held, or the pointer could not be followed while it
    // merely hovers.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // Made in the body, after the initialiser list, so the other parts cannot reach the overlays
    // from their own constructors. It has to exist before the handlers below, which dereference
    // it.
    m_overlays = std::make_unique<Overlays>(*this);

    // Takes the signature of the default theme, so that setChartTheme can recognise an equal theme
    // from the first call.
    m_themeSignature = m_theme.signature();
    // Qt no longer clears the background before a paint event, so painting has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The chart is the context object of this connection, so Qt drops it with the chart and the
    // captured pointer is not used afterwards.
    connect(&SnapshotStore::instance(), &SnapshotStore::historyIngested, this,
            [this](const QString& symbol, const QString& timeframe) {
                const QString key = m_series->historyKey();
                if (timeframe != key)
                    return;
                // This is no either-or: the compare layer rebuilds if the history is its own, and
                // the series is told in both cases.
                if (!m_overlays->compareLayer().symbol().isEmpty() &&
                    symbol.compare(m_overlays->compareLayer().symbol(), Qt::CaseInsensitive) == 0)
                    m_overlays->compareLayer().rebuild(key);
                m_series->onHistoryIngested(symbol);
            });
    connect(&SnapshotStore::instance(), &SnapshotStore::historyMissing, this,
            [this](const QString& symbol, const QString& timeframe, int gap, const QString& detail) {
                if (timeframe != m_series->historyKey())
                    return;
                CompareLayer& compare = m_overlays->compareLayer();
                // The order of the tests matters: noteHistoryMissing is reached only for the
                // compare symbol, and a repaint follows only if it returns true.
                if (!compare.symbol().isEmpty() && symbol.compare(compare.symbol(), Qt::CaseInsensitive) == 0 &&
                    compare.noteHistoryMissing(gap, detail)) {
                    invalidateLayer();
                    markDirty();
                    update();
                }
                m_series->onHistoryMissing(symbol, gap, detail);
            });
    // The pool serves the series' workspace, the studies and the compare series alike.
    connect(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built, this,
            [this](quint64 token, std::shared_ptr<void> result) {
                // Token 0 is kept from matching a part whose job id is 0. The result is moved, so
                // exactly one receiver gets it; a token that neither the studies nor the compare
                // layer claims goes to the series.
                if (token != 0 && token == m_studies->studiesJobId()) {
                    m_studies->onStudiesBuilt(token, std::move(result));
                } else if (token != 0 && token == m_overlays->compareLayer().jobId()) {
                    if (m_overlays->compareLayer().onBuilt(std::move(result))) {
                        markDirty();
                        update();
                    }
                } else {
                    m_series->onWorkspaceBuilt(token, std::move(result));
                }
            });

    // Comes after the connections, so that the result of a build finds its handler in place.
    m_series->rebuildWorkspace(false);
    m_framePacing->start();

    // The first chart of the process measures itself when asked to (once per process).
    if (qEnvironmentVariableIsSet("QUORVANE_PERF_SCENARIO"))
        QMetaObject::invokeMethod(this, &ChartCanvasV3::runPerfScenarios, Qt::QueuedConnection);

    m_framePacing->maybeStartGpuRender();
    // The start was tried just above, but the probe's verdict may arrive later; a good one tries
    // again, as showEvent also does.
    connect(GpuProbe::notifier(), &GpuProbeNotifier::verdictReady, this, [this](bool ok) {
        if (ok)
            m_framePacing->maybeStartGpuRender();
    });
}

// The body runs while all parts still exist. Members then go in reverse order of declaration, so
// m_framePacing is destroyed first, before the parts declared above it.
ChartCanvasV3::~ChartCanvasV3() {
    // A GPU chart that closed normally clears the flag written before its GL initialisation.
    if (m_framePacing->onGpu()) {
        QSettings settings;
        settings.setValue(QStringLiteral("render/gpu_init_crashed"), false);
    }
}

// ---------------------------------------------------------------- setters

void ChartCanvasV3::invalidateLayer() {
    // Dropping the layer alone would show nothing new until something else asked for a frame, so
    // the two calls belong together.
    m_frameCaches->dropChartLayer();
    markDirty();
}

// The whole theme is taken (ramp and reference line included), so a consumer that reads the
// heat colours from the chart's copy sees what the signature promised.
void ChartCanvasV3::setChartTheme(const ChartTheme& theme) {
    const uint64_t sig = theme.signature();
    if (sig == m_themeSignature)
        return;
    m_theme = theme;
    // Theme and signature must change together: a stale signature would make the next
    // setChartTheme skip a real change or repeat an old one.
    m_themeSignature = sig;
    invalidateLayer();
}

void ChartCanvasV3::setActive(bool on) {
    if (on == m_active)
        return;
    m_active = on;
    // Only a new frame is needed here; the recorded chart layer is kept.
    markDirty();
}

void ChartCanvasV3::setExternalCrosshairTime(qint64 ms) { m_view->setExternalCrosshairTime(ms); }

ChartBarsView ChartCanvasV3::barsInView() const {
    // The range is the one held in the view's layout; the series turns it into bars.
    return m_series->barsInView(m_view->layout().visibleFirst, m_view->layout().visibleCount);
}

ChartCanvasV3::PriceRange ChartCanvasV3::visiblePriceRange() const {
    return {m_view->layout().shownPriceLo, m_view->layout().shownPriceHi};
}

void ChartCanvasV3::onDisplayClockChanged() {
    markDirty();
    update();
}

// ---------------------------------------------------------------- data pipeline

void ChartCanvasV3::cancelInteractions() {
    // Both switches call this before they store the new symbol or timeframe, so gestures end while
    // the chart still has its old identity.
    m_navigation->endGestureFlags();
    // A drawing gesture or a half-placed drawing belongs to the symbol and bars it started on.
    m_drawings->cancelPlacement();
    m_navigation->stopKinetic();
    unsetCursor();
}

void ChartCanvasV3::setSymbol(const QString& symbol) {
    // The comparison is case-sensitive: "es" on a chart showing "ES" counts as a new symbol and
    // runs the whole switch.
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    cancelInteractions();
    m_symbol = symbol;
    m_series->adoptMarket(m_symbol);
    // A label set over the old symbol would otherwise stay in the header and go on deciding the
    // market in setTimeframe.
    m_displaySymbol.clear();
    m_view->resetViewState();
    m_overlays->leaveSymbol();
    // The period levels were the old symbol's: none until the new symbol's answer lands.
    if (!m_periodLevels.isEmpty())
        setPeriodLevels({});
    m_series->restart(true);
    m_frameCaches->dropChartLayer();
    markDirty();
    // A chart never compares with itself.
    if (!m_overlays->compareLayer().symbol().isEmpty() && m_overlays->compareLayer().symbol() == m_symbol.toUpper())
        m_overlays->setCompareSymbol(QString());
    m_studies->optionsChain().chartSymbolChanged();
    // Directly connected slots run inside the emit and may read the chart back, so the signals
    // wait until symbol, view and series are all switched.
    emit m_events->symbolChanged(m_symbol);
    emit m_events->historyRequested(m_symbol, m_timeframe);
    m_studies->optionsChain().maybeFetchChain();
}

void ChartCanvasV3::setTimeframe(const QString& timeframe) {
    const QString tf = canonicalTimeframe(timeframe);
    if (tf.isEmpty() || tf == m_timeframe)
        return;
    // Asked for, it would be a resolution no feed serves: an empty chart, or bars of another size.
    if (!LiveChartFetcher::servesTimeframe(tf)) {
        logFormatted(LogLevel::Warn, "chart: timeframe '{}' refused, stays on {}", tf.toStdString(),
                     m_timeframe.toStdString());
        // Nothing has been touched yet, so gestures, view and bars carry on. The signal names the
        // refused timeframe while timeframe() still returns the old one.
        emit m_events->timeframeRefused(tf);
        return;
    }
    cancelInteractions();
    m_timeframe = tf;
    // The display label survives a change of timeframe, unlike a change of symbol, and its market
    // wins over that of the symbol beneath it.
    m_series->adoptMarket(m_displaySymbol.isEmpty() ? m_symbol : m_displaySymbol);
    m_view->resetViewState();
    m_series->restart(false);
    m_frameCaches->dropChartLayer();
    markDirty();
    emit m_events->historyRequested(m_symbol, m_timeframe);
    if (!m_overlays->compareLayer().symbol().isEmpty()) {
        // The compare bars belong to the old timeframe, so they are dropped and asked for again.
        // The request reads the symbol after reset(), which therefore has to leave it in place.
        m_overlays->compareLayer().reset();
        emit m_events->historyRequested(m_overlays->compareLayer().symbol(), m_timeframe);
    }
    emit m_events->timeframeChanged(m_timeframe);
}

void ChartCanvasV3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // History is asked for on each show event, so a chart that was hidden asks again when it
    // returns.
    if (!m_symbol.isEmpty())
        emit m_events->historyRequested(m_symbol, m_timeframe);
    m_framePacing->maybeStartGpuRender();
    refreshFrameTickInterval();
    // The native window handle can be null, hence the test. A widget may be shown many times; the
    // unique connection makes three shows leave one connection, not three.
    if (QWindow* w = window()->windowHandle())
        connect(w, &QWindow::screenChanged, this, &ChartCanvasV3::refreshFrameTickInterval, Qt::UniqueConnection);
}

// ---------------------------------------------------------------- live trades

void ChartCanvasV3::setLastTrade(const QString& symbol, double price, double size, bool isBuy) {
    m_series->setLastTrade(symbol, price, size, isBuy);
}

// The batch is handed over in one call and does not pass through setLastTrade, so logic added
// there would miss batched trades.
void ChartCanvasV3::setLastTrades(const TradeTickList& batch) { m_series->setLastTrades(batch); }

} // namespace quorvane
