// The chart's model: construction and destruction, the setters that only change state and drop
// caches, the history pipeline (request, off-thread build, application) and the live trades
// that move the forming bar. Painting lives in ChartCanvasV3_Frame.cpp and _Scene.cpp.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Studies.h"

#include "core/Logging.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCrosshair.h"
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
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "market/SessionTemplate.h"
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
namespace {

constexpr uint64_t kChartFnvPrime = 0x100000001b3ull;

// Symbol switches, timeframe switches and resets all start from the same view.
void chartResetViewport(Viewport& vp) { vp = Viewport{}; }

} // namespace

ChartCanvasV3::ChartCanvasV3(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_drawings(std::make_unique<Drawings>(*this)),
      m_navigation(std::make_unique<Navigation>(*this)), m_frameCaches(std::make_unique<FrameCaches>(*this)),
      m_studies(std::make_unique<Studies>(*this)), m_framePacing(std::make_unique<FramePacing>(*this)) {
    m_crosshair = std::make_unique<ChartCrosshair>();
    setWindowTitle(QStringLiteral("Chart"));
    setMinimumSize(260, 200);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    m_overlays = std::make_unique<Overlays>(*this);

    m_themeSignature = m_theme.signature();
    m_tfDurationMs = computeTfDurationMs();
    m_tickSize = tickSizeForSymbol(m_symbol);
    m_sessionTemplate = sessionTemplateForSymbol(m_symbol);
    setAttribute(Qt::WA_OpaquePaintEvent);

    connect(&SnapshotStore::instance(), &SnapshotStore::historyIngested, this, &ChartCanvasV3::onHistoryIngested);
    connect(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built, this, &ChartCanvasV3::onWorkspaceBuilt);

    rebuildWorkspace(false);
    m_framePacing->start();

    m_livePollTimer = new QTimer(this);
    m_livePollTimer->setInterval(1000);
    connect(m_livePollTimer, &QTimer::timeout, this, &ChartCanvasV3::onLivePoll);
    m_livePollTimer->start();

    // The first chart of the process measures itself when asked to (once per process).
    if (qEnvironmentVariableIsSet("QUORVANE_PERF_SCENARIO"))
        QMetaObject::invokeMethod(this, &ChartCanvasV3::runPerfScenarios, Qt::QueuedConnection);

    m_framePacing->maybeStartGpuRender();
    connect(GpuProbe::notifier(), &GpuProbeNotifier::verdictReady, this, [this](bool ok) {
        if (ok)
            m_framePacing->maybeStartGpuRender();
    });
}

ChartCanvasV3::~ChartCanvasV3() {
    // A GPU chart that closed normally clears the flag written before its GL initialisation.
    if (m_framePacing->gpuActive) {
        QSettings settings;
        settings.setValue(QStringLiteral("render/gpu_init_crashed"), false);
    }
}

QString ChartCanvasV3::historyKey() const {
    return m_timeframe == QLatin1String("VOL") ? QStringLiteral("tpo") : m_timeframe;
}

const QuorvaneChartV2HaBar* ChartCanvasV3::rows() const {
    return m_workspace && !m_workspace->bars().empty() ? m_workspace->bars().data() : nullptr;
}

uint64_t ChartCanvasV3::rowCount() const { return m_workspace ? m_workspace->bars().size() : 0; }

uint64_t ChartCanvasV3::barCountForTest() const { return rowCount(); }

int64_t ChartCanvasV3::nowMs() const { return m_nowForTest > 0 ? m_nowForTest : QDateTime::currentMSecsSinceEpoch(); }

// ---------------------------------------------------------------- setters

void ChartCanvasV3::dropChartLayerCaches() { m_frameCaches->dropChartLayer(); }

void ChartCanvasV3::invalidateData() {
    ++m_dataGeneration;
    dropChartLayerCaches();
    markDirty();
}

void ChartCanvasV3::invalidateLayer() {
    dropChartLayerCaches();
    markDirty();
}

void ChartCanvasV3::setCandleStyle(CandleStyle style) {
    if (style == m_candleStyle)
        return;
    const auto family = [](CandleStyle s) { return s == Candles || s == CandlesHaColor; };
    const bool sameFamily = family(style) == family(m_candleStyle);
    m_candleStyle = style;
    if (sameFamily)
        invalidateLayer();
    else
        invalidateData();
}

void ChartCanvasV3::setChartType(ChartType type) {
    if (type == m_chartType)
        return;
    m_chartType = type;
    invalidateLayer();
}

// The whole theme is taken (ramp and reference line included), so a consumer that reads the
// heat colours from the chart's copy sees what the signature promised.
void ChartCanvasV3::setChartTheme(const ChartTheme& theme) {
    const uint64_t sig = theme.signature();
    if (sig == m_themeSignature)
        return;
    m_theme = theme;
    m_themeSignature = sig;
    invalidateLayer();
}

void ChartCanvasV3::setActive(bool on) {
    if (on == m_active)
        return;
    m_active = on;
    markDirty();
}

void ChartCanvasV3::setScaleLocked(bool on) {
    if (on == m_scaleLocked)
        return;
    m_scaleLocked = on;
    markDirty();
}

void ChartCanvasV3::setFilmMode(bool on) {
    m_filmMode = on;
    refreshLiveFoldGate();
}

void ChartCanvasV3::resetView(bool stopMotion) {
    m_navigation->settle();
    if (stopMotion)
        m_navigation->stopKinetic();
    chartResetViewport(m_viewport);
    m_priceZoom = 1.0f;
    m_pricePan = 0.0f;
    m_scrollShiftPx = 0;
    m_percentBase = 0;
    m_scaleLocked = false;
    m_priceRangeValid = false;
    markDirty();
}

void ChartCanvasV3::setPriceScaleMode(PriceScaleMode mode) {
    if (mode == m_priceScaleMode)
        return;
    m_priceScaleMode = mode;
    m_percentBase = 0;
    if (mode == PriceScaleMode::Logarithmic && m_scaleLocked && m_priceRangeLo <= 0)
        m_scaleLocked = false;
    dropChartLayerCaches();
    markDirty();
    update();
}

void ChartCanvasV3::setPriceScaleInverted(bool on) {
    if (on == m_priceScaleInverted)
        return;
    m_priceScaleInverted = on;
    dropChartLayerCaches();
    markDirty();
    update();
}

void ChartCanvasV3::onDisplayClockChanged() {
    markDirty();
    update();
}

void ChartCanvasV3::setCrosshairFraction(double frac) {
    if (frac == m_crosshairFraction)
        return;
    m_crosshairFraction = frac;
    markDirty();
}

void ChartCanvasV3::setExternalCrosshairTime(qint64 ms) {
    if (ms == m_externalCrosshairMs)
        return;
    m_externalCrosshairMs = ms;
    markDirty();
}

void ChartCanvasV3::clearExternalCrosshair() { setExternalCrosshairTime(std::numeric_limits<int64_t>::min()); }

// ---------------------------------------------------------------- data pipeline

void ChartCanvasV3::cancelInteractions() {
    m_navigation->endGestureFlags();
    // A drawing gesture or a half-placed drawing belongs to the symbol and bars it started on.
    m_drawings->cancelPlacement();
    m_navigation->stopKinetic();
    m_pendingSnapshot.reset();
    m_workspaceRebuildPending = false;
    unsetCursor();
}

void ChartCanvasV3::resetViewState() {
    chartResetViewport(m_viewport);
    m_olderHistoryPending = false;
    m_historyExhausted = false;
    m_olderHistoryRequestSec = 0;
    m_knownBarCount = 0;
    m_knownFirstBarMs = 0;
    m_lastPlotWidth = -1;
    m_priceZoom = 1.0f;
    m_pricePan = 0.0f;
    m_percentBase = 0;
    m_scaleLocked = false;
    m_priceRangeValid = false;
    m_navigation->clearPendingJump();
}

void ChartCanvasV3::setSymbol(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    cancelInteractions();
    m_symbol = symbol;
    m_tfDurationMs = computeTfDurationMs();
    m_tickSize = tickSizeForSymbol(m_symbol);
    m_sessionTemplate = sessionTemplateForSymbol(m_symbol);
    m_overlays->clearDisplaySymbol();
    resetViewState();
    m_live.clear();
    m_tape.clear();
    m_overlays->clearDepth();
    m_loading = true;
    m_loadStartMs = nowMs();
    rebuildWorkspace(true);
    ++m_dataGeneration;
    dropChartLayerCaches();
    markDirty();
    // A chart never compares with itself.
    if (!m_overlays->compareLayer().symbol().isEmpty() && m_overlays->compareLayer().symbol() == m_symbol.toUpper())
        m_overlays->setCompareSymbol(QString());
    m_studies->optionsChain().chartSymbolChanged();
    emit symbolChanged(m_symbol);
    emit historyRequested(m_symbol, m_timeframe);
    m_studies->optionsChain().maybeFetchChain();
}

void ChartCanvasV3::setTimeframe(const QString& timeframe) {
    const QString tf = canonicalTimeframe(timeframe);
    if (tf.isEmpty() || tf == m_timeframe)
        return;
    cancelInteractions();
    m_timeframe = tf;
    m_tfDurationMs = computeTfDurationMs();
    const QString& market = m_overlays->displaySymbol().isEmpty() ? m_symbol : m_overlays->displaySymbol();
    m_tickSize = tickSizeForSymbol(market);
    m_sessionTemplate = sessionTemplateForSymbol(market);
    resetViewState();
    m_live.clear();
    m_loading = true;
    m_loadStartMs = nowMs();
    rebuildWorkspace(true);
    ++m_dataGeneration;
    dropChartLayerCaches();
    markDirty();
    emit historyRequested(m_symbol, m_timeframe);
    if (!m_overlays->compareLayer().symbol().isEmpty()) {
        m_overlays->compareLayer().reset();
        emit historyRequested(m_overlays->compareLayer().symbol(), m_timeframe);
    }
    emit timeframeChanged(m_timeframe);
}

void ChartCanvasV3::onHistoryIngested(const QString& symbol, const QString& timeframe) {
    if (timeframe != historyKey())
        return;
    if (!m_overlays->compareLayer().symbol().isEmpty() &&
        symbol.compare(m_overlays->compareLayer().symbol(), Qt::CaseInsensitive) == 0)
        m_overlays->compareLayer().rebuild(historyKey());
    if (symbol.toUpper() != m_symbol.toUpper())
        return;
    m_loading = false;
    rebuildWorkspace(false);
    markDirty();
}

void ChartCanvasV3::rebuildWorkspace(bool force) {
    if (!force && m_workspaceJobId != 0) {
        m_workspaceRebuildPending = true;
        return;
    }
    const QByteArray payload = SnapshotStore::instance().rawChartJson(m_symbol, historyKey());
    if (m_workspace && !payload.isEmpty() && payload == m_appliedRawJson) {
        m_workspaceJobId = 0;
        seedFormingBar();
        refreshLiveFoldGate();
        return;
    }
    if (force || payload.isEmpty()) {
        m_workspace.reset();
        ++m_workspaceGeneration;
        m_appliedRawJson.clear();
    }
    if (payload.isEmpty()) {
        m_workspaceJobId = 0;
        seedFormingBar();
        refreshLiveFoldGate();
        return;
    }
    m_barsSignature = completedBarsSignature();
    m_pendingRawJson = payload;
    const QString symbol = m_symbol;
    const double tick = m_tickSize;
    m_workspaceJobId = WorkspaceBuildService::instance().submit([symbol, payload, tick]() -> std::shared_ptr<void> {
        auto snapshot = std::make_shared<ChartComputedSnapshot>();
        snapshot->workspace =
            std::make_shared<ChartV2Workspace>(ChartV2Workspace::computeFromJson(symbol, payload, tick));
        return snapshot;
    });
    if (!m_workspace) {
        seedFormingBar();
        refreshLiveFoldGate();
    }
}

void ChartCanvasV3::onWorkspaceBuilt(quint64 token, std::shared_ptr<void> result) {
    if (token != 0 && token == m_studies->studiesJobId()) {
        m_studies->onStudiesBuilt(token, std::move(result));
        return;
    }
    if (token != 0 && token == m_overlays->compareLayer().jobId()) {
        if (m_overlays->compareLayer().onBuilt(std::move(result))) {
            markDirty();
            update();
        }
        return;
    }
    if (token == 0 || token != m_workspaceJobId)
        return;
    m_workspaceJobId = 0;
    auto snapshot = std::static_pointer_cast<ChartComputedSnapshot>(result);
    if (!snapshot || !snapshot->workspace) {
        logFormatted(LogLevel::Info, "ChartCanvasV3 off-thread build produced no workspace for {}",
                     m_symbol.toStdString());
        m_pendingRawJson.clear();
        finishAppliedWorkspace();
        return;
    }
    if (m_navigation->isPanActive()) {
        m_pendingSnapshot = std::move(snapshot);
        m_appliedRawJson = m_pendingRawJson;
        m_pendingRawJson.clear();
        return;
    }
    applyComputedSnapshot(std::move(snapshot));
    m_appliedRawJson = m_pendingRawJson;
    m_pendingRawJson.clear();
    finishAppliedWorkspace();
}

void ChartCanvasV3::applyComputedSnapshot(std::shared_ptr<ChartComputedSnapshot> snapshot) {
    m_workspace = std::move(snapshot->workspace);
    ++m_workspaceGeneration;
}

void ChartCanvasV3::finishAppliedWorkspace() {
    seedFormingBar();
    refreshLiveFoldGate();
    if (completedBarsSignature() != m_barsSignature) {
        ++m_dataGeneration;
        dropChartLayerCaches();
    }
    // A study job submitted over the previous bars no longer matches; the studies compute
    // again over these, on the pool, unless they resume over them (a bar closed, the forming
    // one moved), which the next frame does.
    m_studies->noteWorkspaceApplied();
    markDirty();
    m_navigation->tryPendingJump();
    if (m_workspaceRebuildPending) {
        m_workspaceRebuildPending = false;
        rebuildWorkspace(false);
    }
}

void ChartCanvasV3::applyPendingWorkspace() {
    if (!m_pendingSnapshot)
        return;
    applyComputedSnapshot(std::move(m_pendingSnapshot));
    m_pendingSnapshot.reset();
    finishAppliedWorkspace();
}

uint64_t ChartCanvasV3::completedBarsSignature() const {
    if (!m_workspace)
        return 0;
    const auto bars = m_workspace->bars();
    const uint64_t count = bars.size();
    uint64_t h = (count ^ 0x14650fb0739d0383ull) * kChartFnvPrime;
    const auto mixRounded = [&h](double v) { h = (h ^ uint64_t(int64_t(std::llround(v * 100.0)))) * kChartFnvPrime; };
    if (count >= 2) {
        const uint64_t from = count > 9 ? count - 9 : 0;
        const bool real = realFamily();
        for (uint64_t i = from; i + 1 < count; ++i) {
            const auto& r = bars[i];
            h = (h ^ uint64_t(r.time)) * kChartFnvPrime;
            mixRounded(real ? r.close : r.ha_close);
            mixRounded(real ? r.high : r.ha_high);
            mixRounded(real ? r.low : r.ha_low);
        }
    }
    if (count >= 1)
        h = (h ^ uint64_t(bars[0].time)) * kChartFnvPrime;
    return h;
}

int64_t ChartCanvasV3::computeTfDurationMs() const {
    struct TfRow {
        const char* tf;
        int64_t ms;
    };
    static constexpr TfRow kChartTfLengths[] = {
        {"1m", 60000},   {"3m", 180000},   {"5m", 300000},   {"15m", 900000},   {"30m", 1800000},
        {"1h", 3600000}, {"4h", 14400000}, {"1d", 86400000}, {"1w", 604800000},
    };
    const QString tf = m_timeframe.toLower();
    for (const TfRow& row : kChartTfLengths) {
        if (tf == QLatin1String(row.tf))
            return row.ms;
    }
    const int minutes = timeframeMinutes(m_timeframe);
    return minutes >= 1 ? int64_t(minutes) * 60000 : 0;
}

int64_t ChartCanvasV3::newestBarStartMs() const {
    const uint64_t n = rowCount();
    if (n == 0)
        return 0;
    const int64_t t = rows()[n - 1].time;
    return (t >= 1 && t <= 999999999999LL) ? t * 1000 : t;
}

int64_t ChartCanvasV3::effectiveBarLengthMs(int64_t startMs) const {
    int64_t len = m_tfDurationMs;
    const QString tf = m_timeframe.toLower();
    if (tf == QLatin1String("1d") || tf == QLatin1String("1w")) {
        const int64_t s = startMs / 1000;
        len += int64_t(easternOffsetSec(s) - easternOffsetSec(s + len / 1000)) * 1000;
    }
    return len;
}

int64_t ChartCanvasV3::lastBarTimeSec() const {
    const uint64_t n = rowCount();
    if (n == 0)
        return 0;
    const int64_t t = rows()[n - 1].time;
    return t >= 1000000000000LL ? t / 1000 : t;
}

int64_t ChartCanvasV3::loadedFirstBarMs() const {
    if (rowCount() == 0)
        return 0;
    const int64_t t = rows()[0].time;
    return t <= 1000000000000LL ? t * 1000 : t;
}

int64_t ChartCanvasV3::lastBarEndMs() const {
    if (m_tfDurationMs <= 0 || rowCount() == 0)
        return 0;
    const int64_t start = newestBarStartMs();
    return start + effectiveBarLengthMs(start);
}

bool ChartCanvasV3::bucketIsCurrentAt(int64_t atMs) const {
    if (m_filmMode)
        return rowCount() > 0;
    if (m_tfDurationMs < 1)
        return true;
    if (rowCount() == 0)
        return false;
    const int64_t start = newestBarStartMs();
    return atMs + 90000 >= start && atMs < start + effectiveBarLengthMs(start) + 90000;
}

bool ChartCanvasV3::lastBarBucketIsCurrent() const { return bucketIsCurrentAt(nowMs()); }

void ChartCanvasV3::onLivePoll() {
    if (m_symbol.isEmpty() || !isVisible())
        return;
    if (!m_poll.takeDue(nowMs(), m_tfDurationMs))
        return;
    emit historyRequested(m_symbol, m_timeframe);
}

void ChartCanvasV3::noteOlderHistoryResult(int added) {
    if (added == 0)
        m_historyExhausted = true;
    else if (added < 0)
        m_olderHistoryRequestSec = 0;
    if (added <= 0) {
        m_olderHistoryPending = false;
        m_navigation->tryPendingJump();
    }
    markDirty();
    update();
}

void ChartCanvasV3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_symbol.isEmpty())
        emit historyRequested(m_symbol, m_timeframe);
    m_framePacing->maybeStartGpuRender();
    refreshFrameTickInterval();
    if (QWindow* w = window()->windowHandle())
        connect(w, &QWindow::screenChanged, this, &ChartCanvasV3::refreshFrameTickInterval, Qt::UniqueConnection);
}

// ---------------------------------------------------------------- live trades

void ChartCanvasV3::seedFormingBar() {
    const uint64_t n = rowCount();
    m_live.seed(n ? &rows()[n - 1] : nullptr, lastBarBucketIsCurrent(), m_tickSize);
}

void ChartCanvasV3::refreshLiveFoldGate() {
    const bool g = lastBarBucketIsCurrent();
    if (g == m_live.foldGate())
        return;
    m_live.setFoldGate(g);
    if (m_chartType != ChartType::Candles || m_overlays->profileSwitches().nakedPocEnabled())
        dropChartLayerCaches();
    markDirty();
}

void ChartCanvasV3::foldLastTrade(double price, double size, bool isBuy) {
    const ChartLiveBar::Fold fold = m_live.fold(price, size, isBuy, m_tickSize);
    // Studies read the volume too, so a print at the same price still moves them.
    if (fold.priceMoved || (fold.volumeAdded && m_studies->any()))
        markDirty();
}

void ChartCanvasV3::rewindLastTrade(double price) {
    m_live.rewind(price);
    // The axis lands on the new fit at once rather than gliding down from the prices it left
    // (a scale the trader locked stays as it is).
    if (!m_scaleLocked)
        m_priceRangeValid = false;
    markDirty();
}

void ChartCanvasV3::setLastTrade(const QString& symbol, double price, double size, bool isBuy) {
    if (price <= 0 || !tradeSymbolMatches(m_symbol, symbol))
        return;
    m_poll.notePrint();
    refreshLiveFoldGate();
    foldLastTrade(price, size, isBuy);
}

// Each print keeps its own time (the arrival time when it carries none): a backlog delivered
// after a reconnect lands on the tape at its trade times, and prints from a bucket that has
// already closed only move the last price instead of stretching the newest bar.
void ChartCanvasV3::setLastTrades(const TradeTickList& batch) {
    if (batch.isEmpty())
        return;
    const int64_t arrival = nowMs();
    bool first = true;
    for (const TradeTick& t : batch) {
        if (t.price <= 0 || !tradeSymbolMatches(m_symbol, t.symbol))
            continue;
        m_poll.notePrint();
        if (first) {
            refreshLiveFoldGate();
            first = false;
        }
        const int64_t ms = t.timeUs > 0 ? t.timeUs / 1000 : arrival;
        m_tape.record(ms, t.price, t.size, t.buy);
        const bool gate = m_live.foldGate();
        if (t.timeUs > 0 && gate && !m_filmMode && m_tfDurationMs > 0 && m_live.formingBar().seeded) {
            const int64_t start = newestBarStartMs();
            if (ms < start || ms >= start + effectiveBarLengthMs(start))
                m_live.setFoldGate(false);
        }
        foldLastTrade(t.price, t.size, t.buy);
        m_live.setFoldGate(gate);
    }
    m_framePacing->tickNowForPrints();
}

} // namespace quorvane
