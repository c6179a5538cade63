// The chart's series: the history pipeline (request, off-thread build, application), the
// market rules of the symbol, the live trades that move the forming bar, the live poll and the
// paging of older history.
#include "chart/ChartSeries.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"
#include "chart/VolumeProfileLayer.h"

#include "core/FrameClock.h"
#include "core/Logging.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "engine_bridge/EngineError.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "market/SessionTemplate.h"
#include "market/Timeframe.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quorvane {
namespace {

constexpr uint64_t kChartFnvPrime = 0x100000001b3ull;

} // namespace

ChartSeries::ChartSeries(ChartCanvasV3& chart) : m_chart(chart) {
    adoptMarket(m_chart.symbol());
    // Each second, in the frame the desk's other seconds' timers run in.
    m_livePollTimer = new FrameTimer(&m_chart);
    QObject::connect(m_livePollTimer, &FrameTimer::timeout, &m_chart, [this] { onLivePoll(); });
    m_livePollTimer->startOnTheSecond();
}

ChartSeries::~ChartSeries() = default;

// ---------------------------------------------------------------- the bars

const QuorvaneChartV2HaBar* ChartSeries::rows() const {
    return m_workspace && !m_workspace->bars().empty() ? m_workspace->bars().data() : nullptr;
}

uint64_t ChartSeries::rowCount() const { return m_workspace ? m_workspace->bars().size() : 0; }

int64_t ChartSeries::barIndexAt(int64_t timeMs) const { return barsInView(0, 0).barAt(timeMs); }

bool ChartSeries::realFamily() const {
    return m_candleStyle == ChartCandleStyle::Candles || m_candleStyle == ChartCandleStyle::CandlesHaColor;
}

uint64_t ChartSeries::barsPrependedSinceLaidOut() const {
    const auto* r = rows();
    const uint64_t count = rowCount();
    if (!r || count == 0)
        return 0;
    const int64_t t0 = rowTimeMs(r[0].time);
    if (m_paging.knownFirstBarMs < 1 || t0 < 1 || t0 >= m_paging.knownFirstBarMs)
        return 0;
    uint64_t lo = 0, hi = count;
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (rowTimeMs(r[mid].time) < m_paging.knownFirstBarMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

uint64_t ChartSeries::barsAppendedSinceLaidOut() const {
    const uint64_t count = rowCount();
    return m_paging.knownBarCount != 0 && m_paging.knownBarCount < count ? count - m_paging.knownBarCount : 0;
}

void ChartSeries::notePrependLaidOut(uint64_t added) {
    if (m_paging.knownBarCount != 0)
        m_paging.knownBarCount += added;
    m_paging.olderPending = false;
}

void ChartSeries::noteBarsLaidOut() {
    const auto* r = rows();
    m_paging.knownBarCount = rowCount();
    m_paging.knownFirstBarMs = r && m_paging.knownBarCount > 0 ? rowTimeMs(r[0].time) : 0;
}

void ChartSeries::noteOldestFramed() {
    const auto* r = rows();
    if (r && rowCount() > 0)
        m_paging.knownFirstBarMs = rowTimeMs(r[0].time);
}

ChartBarsView ChartSeries::barsInView(uint64_t first, uint64_t visible) const {
    ChartBarsView b;
    b.rows = rows();
    b.count = b.rows ? rowCount() : 0;
    b.first = std::min(first, b.count);
    b.visible = std::min(visible, b.count - b.first);
    b.real = realFamily();
    b.generation = m_workspaceGeneration;
    return b;
}

// ---------------------------------------------------------------- the style

void ChartSeries::setCandleStyle(ChartCandleStyle style) {
    if (style == m_candleStyle)
        return;
    const auto family = [](ChartCandleStyle s) {
        return s == ChartCandleStyle::Candles || s == ChartCandleStyle::CandlesHaColor;
    };
    const bool sameFamily = family(style) == family(m_candleStyle);
    m_candleStyle = style;
    if (sameFamily)
        m_chart.invalidateLayer();
    else
        invalidateData();
}

void ChartSeries::setChartType(ChartType type) {
    if (type == m_chartType)
        return;
    m_chartType = type;
    m_chart.invalidateLayer();
}

uint64_t ChartSeries::completedBarsSignature() const {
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

int64_t ChartSeries::newestBarStartMs() const {
    const uint64_t n = rowCount();
    if (n == 0)
        return 0;
    const int64_t t = rows()[n - 1].time;
    return (t >= 1 && t <= 999999999999LL) ? t * 1000 : t;
}

int64_t ChartSeries::effectiveBarLengthMs(int64_t startMs) const {
    int64_t len = m_tfDurationMs;
    const QString tf = m_chart.timeframe().toLower();
    // A coin's days run on UTC, which keeps no summer time: its day bar is always 24 hours.
    const bool utcDays = m_sessionTemplate && m_sessionTemplate->zone == SessionZone::Utc;
    if ((tf == QLatin1String("1d") || tf == QLatin1String("1w")) && !utcDays) {
        // A day on the exchange's wall clock, 23 or 25 hours across a clock change.
        const int64_t s = startMs / 1000;
        len = (newYorkDaysLater(s, int(len / 86400000)) - s) * 1000;
    }
    return len;
}

int64_t ChartSeries::lastBarTimeSec() const {
    const uint64_t n = rowCount();
    if (n == 0)
        return 0;
    const int64_t t = rows()[n - 1].time;
    return t >= 1000000000000LL ? t / 1000 : t;
}

int64_t ChartSeries::loadedFirstBarMs() const {
    if (rowCount() == 0)
        return 0;
    const int64_t t = rows()[0].time;
    return t <= 1000000000000LL ? t * 1000 : t;
}

int64_t ChartSeries::lastBarEndMs() const {
    if (m_tfDurationMs <= 0 || rowCount() == 0)
        return 0;
    const int64_t start = newestBarStartMs();
    return start + effectiveBarLengthMs(start);
}

// ---------------------------------------------------------------- the market and the clock

int64_t ChartSeries::computeTfDurationMs() const {
    struct TfRow {
        const char* tf;
        int64_t ms;
    };
    static constexpr TfRow kChartTfLengths[] = {
        {"1m", 60000},   {"3m", 180000},   {"5m", 300000},   {"15m", 900000},   {"30m", 1800000},
        {"1h", 3600000}, {"4h", 14400000}, {"1d", 86400000}, {"1w", 604800000},
    };
    const QString tf = m_chart.timeframe().toLower();
    for (const TfRow& row : kChartTfLengths) {
        if (tf == QLatin1String(row.tf))
            return row.ms;
    }
    const int minutes = timeframeMinutes(m_chart.timeframe());
    return minutes >= 1 ? int64_t(minutes) * 60000 : 0;
}

QString ChartSeries::historyKey() const {
    return m_chart.timeframe() == QLatin1String("VOL") ? QStringLiteral("tpo") : m_chart.timeframe();
}

void ChartSeries::adoptMarket(const QString& market) {
    m_tfDurationMs = computeTfDurationMs();
    m_priceRule = priceRuleForSymbol(market);
    m_tickSize = m_priceRule.tick;
    m_sessionTemplate = sessionTemplateForSymbol(market);
    m_belowZero = canTradeBelowZero(market);
}

bool ChartSeries::adoptPriceLevel(double price) {
    const double tick = tickAt(price);
    if (tick == m_tickSize)
        return false;
    m_tickSize = tick;
    return true;
}

int64_t ChartSeries::nowMs() const { return m_nowForTest > 0 ? m_nowForTest : QDateTime::currentMSecsSinceEpoch(); }

// ---------------------------------------------------------------- the build pipeline

namespace {

// What a build from the document `whole` the store told as `held` was made from: a document
// held with a tail is told by its head and tail, one held whole by all of it.
ChartBuiltFrom builtFromHeld(const SnapshotStore::ChartHeld& held, const QByteArray& whole) {
    return ChartBuiltFrom{held.headSize, held.headPrint, held.tail, held.tail.isEmpty() ? whole : QByteArray()};
}

} // namespace

void ChartSeries::restart(bool newSymbol) {
    m_pendingSnapshot.reset();
    m_workspaceRebuildPending = false;
    m_paging = Paging{};
    m_live.clear();
    m_filmHeldPrints.clear();
    m_filmAwaitingBars = false;
    if (newSymbol)
        m_tape.clear();
    m_loading = true;
    m_loadStartMs = nowMs();
    m_historyGap = 0;
    m_historyGapDetail.clear();
    rebuildWorkspace(true);
    ++m_dataGeneration;
}

void ChartSeries::onHistoryIngested(const QString& symbol) {
    if (symbol.toUpper() != m_chart.symbol().toUpper())
        return;
    if (m_filmMode) {
        // The replay's bars hold every print it handed over before them.
        m_filmAwaitingBars = true;
        m_filmHeldPrints.clear();
    }
    m_loading = false;
    m_chart.framePacing().noteHistoryAnswered(nowMs());
    m_historyGap = 0;
    m_historyGapDetail.clear();
    rebuildWorkspace(false);
    m_chart.markDirty();
}

void ChartSeries::onHistoryMissing(const QString& symbol, int gap, const QString& detail) {
    // A replay's bars do not come from the service.
    if (m_filmMode || symbol.compare(m_chart.symbol(), Qt::CaseInsensitive) != 0)
        return;
    m_loading = false;
    m_chart.framePacing().noteHistoryAnswered(nowMs());
    if (gap == m_historyGap && detail == m_historyGapDetail)
        return;
    m_historyGap = gap;
    m_historyGapDetail = detail;
    invalidateData();
}

void ChartSeries::rebuildWorkspace(bool force) {
    if (!force && m_workspaceJobId != 0) {
        m_workspaceRebuildPending = true;
        return;
    }
    SnapshotStore& store = SnapshotStore::instance();
    const QString symbol = m_chart.symbol();
    const QString key = historyKey();
    const double tick = m_tickSize;
    // What the newest build was made from: the one waiting for a pan to end, else the shown one.
    const ChartComputedSnapshot* waiting = m_pendingSnapshot.get();
    const std::shared_ptr<ChartV2Workspace>& newest = waiting ? waiting->workspace : m_workspace;
    const ChartBuiltFrom& built = waiting ? waiting->builtFrom : m_builtFrom;

    // A poll mostly changes the newest bar alone, and the store keeps the bytes before it packed:
    // a history whose head is the one built from is told and built from the bytes after it, and
    // the head is neither unpacked here nor read by the engine again.
    SnapshotStore::ChartHeld held;
    const bool headKept = newest && store.chartHeld(symbol, key, &held) && !held.tail.isEmpty() &&
                          held.headPrint.size >= 0 && held.headSize == built.headSize &&
                          held.headPrint == built.headPrint;
    if (headKept && held.tail == built.tail) {
        m_workspaceJobId = 0;
        seedFormingBar();
        refreshLiveFoldGate();
        return;
    }
    if (headKept && !force && newest->lastBarAt() == held.headSize) {
        m_barsSignature = completedBarsSignature();
        m_workspaceJobId = WorkspaceBuildService::instance().submit(
            [symbol, key, tick, held, base = newest]() -> std::shared_ptr<void> {
                auto snapshot = std::make_shared<ChartComputedSnapshot>();
                try {
                    snapshot->workspace = std::make_shared<ChartV2Workspace>(
                        ChartV2Workspace::computeFromTail(*base, symbol, held.tail, tick));
                    snapshot->builtFrom = builtFromHeld(held, QByteArray());
                } catch (const EngineError&) {
                    // The tail does not go on from the head as read: the history is read whole,
                    // which names what is wrong with it.
                    SnapshotStore::ChartHeld now;
                    const QByteArray payload = SnapshotStore::instance().rawChartJson(symbol, key, &now);
                    if (payload.isEmpty())
                        return snapshot;
                    snapshot->workspace =
                        std::make_shared<ChartV2Workspace>(ChartV2Workspace::computeFromJson(symbol, payload, tick));
                    snapshot->builtFrom = builtFromHeld(now, payload);
                }
                return snapshot;
            });
        if (!m_workspace) {
            seedFormingBar();
            refreshLiveFoldGate();
        }
        return;
    }

    const QByteArray payload = store.rawChartJson(symbol, key, &held);
    if (newest && !payload.isEmpty() && held.tail.isEmpty() && payload == built.whole) {
        m_workspaceJobId = 0;
        seedFormingBar();
        refreshLiveFoldGate();
        return;
    }
    if (force || payload.isEmpty()) {
        m_workspace.reset();
        ++m_workspaceGeneration;
        forgetBuiltFrom();
    }
    if (payload.isEmpty()) {
        m_workspaceJobId = 0;
        seedFormingBar();
        refreshLiveFoldGate();
        return;
    }
    m_barsSignature = completedBarsSignature();
    m_workspaceJobId =
        WorkspaceBuildService::instance().submit([symbol, payload, tick, held]() -> std::shared_ptr<void> {
            auto snapshot = std::make_shared<ChartComputedSnapshot>();
            snapshot->workspace =
                std::make_shared<ChartV2Workspace>(ChartV2Workspace::computeFromJson(symbol, payload, tick));
            snapshot->builtFrom = builtFromHeld(held, payload);
            return snapshot;
        });
    if (!m_workspace) {
        seedFormingBar();
        refreshLiveFoldGate();
    }
}

void ChartSeries::onWorkspaceBuilt(quint64 token, std::shared_ptr<void> result) {
    if (token == 0 || token != m_workspaceJobId)
        return;
    m_workspaceJobId = 0;
    auto snapshot = std::static_pointer_cast<ChartComputedSnapshot>(result);
    if (!snapshot || !snapshot->workspace) {
        logFormatted(LogLevel::Info, "ChartCanvasV3 off-thread build produced no workspace for {}",
                     m_chart.symbol().toStdString());
        finishAppliedWorkspace();
        return;
    }
    if (m_chart.navigation().isPanActive()) {
        m_pendingSnapshot = std::move(snapshot);
        return;
    }
    applyComputedSnapshot(std::move(snapshot));
    finishAppliedWorkspace();
}

void ChartSeries::applyComputedSnapshot(std::shared_ptr<ChartComputedSnapshot> snapshot) {
    m_workspace = std::move(snapshot->workspace);
    m_builtFrom = std::move(snapshot->builtFrom);
    ++m_workspaceGeneration;
}

void ChartSeries::forgetBuiltFrom() { m_builtFrom = ChartBuiltFrom(); }

void ChartSeries::finishAppliedWorkspace() {
    // The bars tell the price the symbol trades at; the axis, the pill and the drawn levels are
    // laid on the tick it trades in there.
    if (const uint64_t n = rowCount(); n > 0 && adoptPriceLevel(rows()[n - 1].close))
        m_chart.frameCaches().dropChartLayer();
    seedFormingBar();
    refreshLiveFoldGate();
    if (completedBarsSignature() != m_barsSignature) {
        ++m_dataGeneration;
        m_chart.frameCaches().dropChartLayer();
    }
    // A study job submitted over the previous bars no longer matches; the studies compute
    // again over these, on the pool, unless they resume over them (a bar closed, the forming
    // one moved), which the next frame does.
    m_chart.studies().noteWorkspaceApplied();
    m_chart.markDirty();
    m_chart.navigation().tryPendingJump();
    if (m_workspaceRebuildPending) {
        m_workspaceRebuildPending = false;
        rebuildWorkspace(false);
    }
}

void ChartSeries::applyPendingWorkspace() {
    if (!m_pendingSnapshot)
        return;
    applyComputedSnapshot(std::move(m_pendingSnapshot));
    m_pendingSnapshot.reset();
    finishAppliedWorkspace();
}

void ChartSeries::noteFirstCandlePainted() {
    if (m_firstCandleLogged)
        return;
    m_firstCandleLogged = true;
    if (m_loadStartMs > 0)
        logFormatted(LogLevel::Info, "chartv3 [{}]: time-to-first-candle {}ms", m_chart.symbol().toStdString(),
                     nowMs() - m_loadStartMs);
}

void ChartSeries::invalidateData() {
    ++m_dataGeneration;
    m_chart.frameCaches().dropChartLayer();
    m_chart.markDirty();
}

// ---------------------------------------------------------------- live trades

bool ChartSeries::bucketIsCurrentAt(int64_t atMs) const {
    if (m_filmMode)
        return rowCount() > 0;
    if (m_tfDurationMs < 1)
        return true;
    if (rowCount() == 0)
        return false;
    const int64_t start = newestBarStartMs();
    return atMs + 90000 >= start && atMs < start + effectiveBarLengthMs(start) + 90000;
}

bool ChartSeries::lastBarBucketIsCurrent() const { return bucketIsCurrentAt(nowMs()); }

void ChartSeries::setFilmMode(bool on) {
    m_filmMode = on;
    refreshLiveFoldGate();
}

void ChartSeries::onLivePoll() {
    if (m_chart.symbol().isEmpty() || !m_chart.isVisible())
        return;
    if (!m_poll.takeDue(nowMs(), m_tfDurationMs))
        return;
    emit m_chart.events().historyRequested(m_chart.symbol(), m_chart.timeframe());
}

void ChartSeries::seedFormingBar() {
    const uint64_t n = rowCount();
    // A replay's bars, built from the payload it handed over last, are the whole of its forming
    // bar up to then: it starts from them alone, and the prints held since grow it.
    const bool settle = m_filmMode && m_filmAwaitingBars && m_workspaceJobId == 0 && !m_workspaceRebuildPending;
    if (settle)
        m_live.rewind(m_live.lastTradePrice());
    m_live.seed(n ? &rows()[n - 1] : nullptr, lastBarBucketIsCurrent(), m_tickSize);
    if (!settle)
        return;
    m_filmAwaitingBars = false;
    // The seek's landing may have been spent on a frame drawn while these bars were built, on
    // the fit of the bars the replay left: the axis lands again on theirs, or it would glide down
    // from prices the new moment has not printed yet.
    m_chart.view().landOnNextFit();
    const QList<HeldPrint> held = std::exchange(m_filmHeldPrints, {});
    for (const HeldPrint& p : held)
        foldLastTrade(p.price, p.size, p.buy);
}

void ChartSeries::refreshLiveFoldGate() {
    const bool g = lastBarBucketIsCurrent();
    if (g == m_live.foldGate())
        return;
    m_live.setFoldGate(g);
    if (m_chartType != ChartType::Candles || m_chart.overlays().profileSwitches().nakedPocEnabled())
        m_chart.frameCaches().dropChartLayer();
    m_chart.markDirty();
}

void ChartSeries::foldLastTrade(double price, double size, bool isBuy) {
    const ChartLiveBar::Fold fold = m_live.fold(price, size, isBuy, m_tickSize);
    // Studies read the volume too, and so does the crosshair's card over the newest bar (its
    // volume and delta): a print at the same price still moves them.
    const int64_t hovered = m_chart.framePacing().hoveredBar();
    const bool cardOnNewest = hovered >= 0 && uint64_t(hovered) + 1 == rowCount();
    if (fold.priceMoved || (fold.volumeAdded && (m_chart.studies().any() || cardOnNewest)))
        m_chart.markDirty();
}

void ChartSeries::rewindLastTrade(double price) {
    m_live.rewind(price);
    m_filmHeldPrints.clear();
    // A replay's seek that hands over the bars the chart already holds changes nothing in the
    // store: its bar starts over from the newest of them at once, and the prints it hands next
    // grow it.
    if (m_filmMode && !m_filmAwaitingBars && m_workspaceJobId == 0)
        seedFormingBar();
    // The axis lands on the new fit at once rather than gliding down from the prices it left.
    m_chart.view().landOnNextFit();
    m_chart.markDirty();
}

void ChartSeries::setLastTrade(const QString& symbol, double price, double size, bool isBuy) {
    if (!takesPrice(price) || !tradeSymbolMatches(m_chart.symbol(), symbol))
        return;
    const ChartFramePacing::FoldingPrints folding(m_chart.framePacing());
    m_poll.notePrint();
    refreshLiveFoldGate();
    if (m_filmMode && m_filmAwaitingBars) {
        // The price moves now; the bar the print belongs to is still being built.
        m_filmHeldPrints.append({price, size, isBuy});
        const bool gate = m_live.foldGate();
        m_live.setFoldGate(false);
        foldLastTrade(price, size, isBuy);
        m_live.setFoldGate(gate);
        return;
    }
    foldLastTrade(price, size, isBuy);
}

// A batch is the feed's, every symbol's prints as they came: the chart takes its own, in their
// order. The symbol rule runs once for each symbol of the batch (a run of one symbol asks
// nothing), and a batch that holds none of the chart's prints leaves it alone, its print pacing
// too: other symbols' prints counted as its own would hold its prints to the flood pace.
// Each print keeps its own time (the arrival time when it carries none): a backlog delivered
// after a reconnect lands on the tape at its trade times; a print stamped before the newest bar
// goes on the tape only, and prints from a bucket that has already closed only move the last
// price instead of stretching the newest bar.
void ChartSeries::setLastTrades(const TradeTickList& batch) {
    if (batch.isEmpty())
        return;
    const QString& chartSymbol = m_chart.symbol();
    QVarLengthArray<std::pair<const QString*, bool>, 8> screened;
    const QString* runSymbol = nullptr;
    bool runTaken = false;
    int64_t arrival = 0;
    std::optional<ChartFramePacing::FoldingPrints> folding;
    for (const TradeTick& t : batch) {
        if (!runSymbol || *runSymbol != t.symbol) {
            const auto seen =
                std::find_if(screened.begin(), screened.end(), [&](const auto& s) { return *s.first == t.symbol; });
            runSymbol = &t.symbol;
            runTaken = seen != screened.end() ? seen->second : tradeSymbolMatches(chartSymbol, t.symbol);
            if (seen == screened.end())
                screened.append({runSymbol, runTaken});
        }
        if (!runTaken || !takesPrice(t.price))
            continue;
        m_poll.notePrint();
        if (!folding) {
            folding.emplace(m_chart.framePacing());
            arrival = nowMs();
            refreshLiveFoldGate();
        }
        const int64_t ms = t.timeUs > 0 ? t.timeUs / 1000 : arrival;
        m_tape.record(ms, t.price, t.size, t.buy);
        const bool gate = m_live.foldGate();
        if (t.timeUs > 0 && !m_filmMode && m_tfDurationMs > 0 && m_live.formingBar().seeded) {
            const int64_t start = newestBarStartMs();
            // A print older than the newest bar (a late report, a backlog after a reconnect) is
            // history the bars already hold: it goes on the tape, but the last price stays the
            // market's, not a minute-old trade's.
            if (ms < start)
                continue;
            if (gate && ms >= start + effectiveBarLengthMs(start))
                m_live.setFoldGate(false);
        }
        foldLastTrade(t.price, t.size, t.buy);
        m_live.setFoldGate(gate);
    }
    if (folding)
        m_chart.framePacing().tickNowForPrints();
}

// ---------------------------------------------------------------- older history

void ChartSeries::requestOlderHistory(int64_t beforeSec) {
    m_paging.olderPending = true;
    m_paging.olderRequestSec = beforeSec;
    emit m_chart.events().olderHistoryRequested(m_chart.symbol(), m_chart.timeframe(), beforeSec);
}

void ChartSeries::noteOlderHistoryResult(int added) {
    if (added == 0)
        m_paging.exhausted = true;
    else if (added < 0)
        m_paging.olderRequestSec = 0;
    if (added <= 0) {
        m_paging.olderPending = false;
        m_chart.navigation().tryPendingJump();
    }
    m_chart.markDirty();
    m_chart.update();
}

double ChartSeries::referencePrice() const {
    const double last = lastTradePrice();
    const QuorvaneChartV2HaBar* r = rows();
    const uint64_t n = rowCount();
    if (chartprice::known(last) || !r || n == 0)
        return last;
    const QuorvaneChartV2HaBar& newest = r[n - 1];
    return chartprice::realOr(newest.close, newest.ha_close);
}

} // namespace quorvane
