// The ladder's read-outs for the main window, the tests and the benchmarks, over the state it
// keeps in its private state record.
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderCumDepthColumn.h"
#include "orderflow/LadderGexBand.h"
#include "orderflow/LadderPressureColumn.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "orderflow/LadderSideColumn.h"
#include "orderflow/LadderTapeStrip.h"
#include "orderflow/LadderVolumeBucketsStrip.h"

#include "core/FrameClock.h"

#include <algorithm>

namespace quorvane {

// Like the other accessors here that return a const reference, this gives a view of live state and
// not a snapshot. A caller that needs the values to stay put must copy them, and must not hold the
// reference beyond the window's life.
auto DomV2Window::columnPrefs() const -> const QList<DomColumnPref>& { return m_d->columnPrefs.list(); }
auto DomV2Window::sessionStats() const -> const SymbolSessionStats& { return m_d->statsBox.stats(); }
auto DomV2Window::statsBoxShownPlacement() const -> int { return m_d->statsBox.shownPlacement(); }
auto DomV2Window::statsBoxStripRows() const -> int { return m_d->statsBox.stripRows(); }
// Goes straight to the stats box and does nothing else here: no layout flag is cleared and no
// repaint is asked for.
void DomV2Window::setStatsBoxPlacementForTest(int placement) { m_d->statsBox.setPlacement(placement); }
auto DomV2Window::measuredEdge() const -> const MeasuredEdgeSet& { return m_d->statsBox.edge(); }
auto DomV2Window::renkoBricks() const -> const std::vector<FpCandle>& { return m_d->renko.bricks(); }
auto DomV2Window::renkoStatus() const -> const QString& { return m_d->renko.status(); }
auto DomV2Window::backfillSymbol() const -> const QString& { return m_d->footprint.backfillSymbol(); }
auto DomV2Window::flowDetector() const -> const DomFlowDetector& { return m_d->flowDetector; }
auto DomV2Window::sessionPocPrice() const -> double { return m_d->session.poc(); }
auto DomV2Window::latchedVwap() const -> double { return m_d->session.latchedVwap(); }
auto DomV2Window::sessionSeed() const -> SessSeed { return m_d->seed.state(); }
auto DomV2Window::holdsSeedSlot() const -> bool { return m_d->seed.holdsSlot(); }
auto DomV2Window::seedCoveredFromMs() const -> int64_t { return m_d->seed.coveredFromMs(); }
auto DomV2Window::sessionStartMs() const -> int64_t { return m_d->seed.sessionStartMs(); }
auto DomV2Window::outOfOrderDepthDrops() const -> qulonglong { return m_d->depthGate.outOfOrderDrops(); }
auto DomV2Window::symbol() const -> const QString& { return m_d->symbol; }
auto DomV2Window::tickGroup() const -> int { return m_d->rowWin.tickGroup; }
auto DomV2Window::minimalMode() const -> bool { return m_d->minimalMode; }
auto DomV2Window::feedAuthState() const -> int { return m_d->feedBanner.state(); }
// Worth asking before using the prices below, which are returned as stored whether or not a book
// is present. columnAt makes the same check before it looks for a column.
auto DomV2Window::hasBook() const -> bool { return m_d->market.hasBook; }
auto DomV2Window::bestBid() const -> double { return m_d->market.bestBid; }
auto DomV2Window::bestAsk() const -> double { return m_d->market.bestAsk; }
auto DomV2Window::bookMid() const -> double { return m_d->market.bookMid; }
auto DomV2Window::centerPrice() const -> double { return m_d->rowWin.centerPrice; }
auto DomV2Window::tickSize() const -> double { return m_d->rowWin.tickSize; }
auto DomV2Window::rowCount() const -> int { return m_d->rowWin.rowCount; }
// The same vector that pointerView lends to the hit test, so a change to the rows shows in both.
auto DomV2Window::rows() const -> const std::vector<LadderRow>& { return m_d->rowWin.rows; }
auto DomV2Window::rowsTop() const -> float { return m_d->rowWin.rowsTop; }
auto DomV2Window::rowHeight() const -> float { return m_d->rowWin.rowHeight; }
auto DomV2Window::scrollTicks() const -> int { return m_d->rowWin.scrollTicks; }
auto DomV2Window::followPrice() const -> bool { return m_d->rowWin.followPrice; }
auto DomV2Window::keepCentered() const -> bool { return m_d->rowWin.keepCentered; }
auto DomV2Window::crossedStreak() const -> int { return m_d->depthGate.crossedStreak(); }
auto DomV2Window::backwardStreak() const -> int { return m_d->depthGate.backwardStreak(); }
auto DomV2Window::pullEvents() const -> const std::deque<PullEvent>& { return m_d->book.pulls(); }
auto DomV2Window::armed() const -> bool { return m_d->ticket.armed(); }
auto DomV2Window::riskLockedOut() const -> bool { return m_d->ticket.lockedOut(); }
auto DomV2Window::tradeQty() const -> int { return m_d->ticket.qty(); }
auto DomV2Window::tpTicks() const -> int { return m_d->ticket.tpTicks(); }
auto DomV2Window::slTicks() const -> int { return m_d->ticket.slTicks(); }
auto DomV2Window::bracketMode() const -> int { return m_d->ticket.bracketMode(); }
auto DomV2Window::bracketTemplateIndex() const -> int { return m_d->ticket.templateIndex(); }
auto DomV2Window::armNudgeMs() const -> int64_t { return m_d->armingBanner.stampMs(); }
auto DomV2Window::tradeModeLabel() const -> const QString& { return m_d->ticket.modeLabel(); }
auto DomV2Window::workingOrders() const -> const QList<PaperOrder>& { return m_d->orders.orders(); }
auto DomV2Window::paperPosition() const -> const PaperPosition& { return m_d->orders.position(); }
auto DomV2Window::orderEndMarks() const -> const std::deque<OrderEndMark>& { return m_d->orders.endMarks(); }
auto DomV2Window::hedgingAllowed() const -> bool { return m_d->ticket.hedgingAllowed(); }
// The enum value is the array index and is not range checked, so each Hit passed in needs its own
// slot in hits. Adding an enumerator means keeping the array at least as long.
auto DomV2Window::hitRect(Hit hit) const -> QRectF { return m_d->hits[static_cast<size_t>(hit)]; }
auto DomV2Window::orderChipRects() const -> const QList<QPair<QRectF, quint64>>& { return m_d->orders.chipRects(); }
auto DomV2Window::surfaceSize() const -> QSize { return {m_d->surface.width(), m_d->surface.height()}; }
// Judged by the image itself, so it tells whether rasterImage will return a null QImage; the size
// from surfaceSize is not consulted.
auto DomV2Window::hasRasterSurface() const -> bool { return !m_d->surface.image().isNull(); }
auto DomV2Window::rasterImage() const -> const QImage& { return m_d->surface.image(); }
auto DomV2Window::gpuActive() const -> bool { return m_d->gpuActive; }
auto DomV2Window::gridRebuilds() const -> uint64_t { return m_d->grid.rebuilds(); }
auto DomV2Window::latchedScaleReads() const -> uint64_t { return m_d->latchScales.reads; }
// Unlike the const references around it, this list can be changed by the caller, and such changes
// act on the window's own columns.
auto DomV2Window::columns() -> LadderColumnList& { return m_d->columns; }
// Sums over the side columns of one type; any other type fails the cast and adds nothing. Two
// matching columns with 3 and 2 outlines give 5, and a window without such a column gives 0.
auto DomV2Window::sideColumnOutlinesLaid() const -> int {
    int laid = 0;
    for (const auto& column : m_d->sideColumns.columns())
        if (const auto* side = dynamic_cast<const LadderSideColumn*>(column.get()))
            laid += side->outlinesLaid();
    return laid;
}
// Walks the list as the outline count does, but adds up layer repaints in 64 bits, matching the
// return type. Removing a column takes its share out of the sum, so the total can fall between two
// calls.
auto DomV2Window::sideColumnCacheRepaints() const -> uint64_t {
    uint64_t repaints = 0;
    for (const auto& column : m_d->sideColumns.columns())
        if (const auto* side = dynamic_cast<const LadderSideColumn*>(column.get()))
            repaints += side->layerRepaints();
    return repaints;
}
auto DomV2Window::layoutInvalidations() const -> uint64_t { return m_d->pacing.layoutInvalidations; }
auto DomV2Window::rowsPaintedLastFrame() const -> int { return m_d->grid.rowsPainted(); }
auto DomV2Window::rowsLaidBackLastFrame() const -> int { return m_d->grid.rowsLaidBack(); }
auto DomV2Window::cellsPaintedLastFrame() const -> int { return m_d->grid.cellsPainted(); }

// Drops the kept frame and the layout's validity together. Forgetting the frame alone would leave
// the row layout still marked as valid, so both belong in any path meant to start afresh.
void DomV2Window::forgetKeptFrame() {
    m_d->frameKeep.forget();
    m_d->rowWin.layoutValid = false;
}

auto DomV2Window::lastFramePixelsDrawn() const -> qint64 { return m_d->frameKeep.lastDrawnPixels(); }
auto DomV2Window::lastFrameDrawnRegion() const -> QRegion { return m_d->lastDrawnRegion(); }
auto DomV2Window::keptFrame() const -> const LadderFrameKeep& { return m_d->frameKeep; }
auto DomV2Window::frameCount() const -> uint64_t { return m_d->pacing.frameCount; }
auto DomV2Window::recenterCount() const -> uint64_t { return m_d->pacing.recenterCount; }
auto DomV2Window::lastFrameTickMs() const -> int64_t { return m_d->pacing.lastTickMs; }
int DomV2Window::frameTimerWaitMs() const {
    // The timer pointer may be null, so it is tested before use. The result -1 means that no timer
    // is running; clamping the remaining time to zero keeps an overdue timer from being mistaken
    // for that.
    const FrameTimer* timer = m_d->pacing.frameTimer;
    return timer && timer->isActive() ? std::max(timer->remainingTime(), 0) : -1;
}
auto DomV2Window::lastTradePrice() const -> double { return m_d->lastTrade.price; }
auto DomV2Window::lastTradeBuy() const -> bool { return m_d->lastTrade.buy; }
auto DomV2Window::deltaColumns() const -> const std::deque<DeltaCol>& { return m_d->prints.deltaColumns(); }
auto DomV2Window::recentPrints() const -> const std::deque<TradeTick>& { return m_d->prints.recent(); }
auto DomV2Window::sessionProfile() const -> const QHash<qint64, PriceVol>& { return m_d->session.profile(); }
auto DomV2Window::latchedProfile() const -> const QHash<qint64, PriceVol>& { return m_d->session.latched(); }
auto DomV2Window::deltaBaselineActive() const -> bool { return m_d->session.deltaBaselineActive(); }
auto DomV2Window::sessionMaxLevelDelta() const -> double { return m_d->session.maxLevelDelta(); }
auto DomV2Window::sessionVwap() const -> double { return m_d->session.vwap(); }
auto DomV2Window::sessionVolume() const -> double { return m_d->session.volume(); }
auto DomV2Window::mtfTrades() const -> const std::deque<MtfTrade>& { return m_d->valueAreaPanel.trades(); }
auto DomV2Window::footprintCandles() const -> const std::deque<FpCandle>& { return m_d->footprint.candles(); }
auto DomV2Window::avgPrintSize() const -> double { return m_d->prints.avgPrintSize(); }
auto DomV2Window::printSeq() const -> int64_t { return m_d->prints.printSeq(); }
auto DomV2Window::reconTapeLevels() const -> const QHash<qint64, RTapeLevel>& {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call; a temporary would dangle. It is built once, on the first call, and shared by all
    // callers, which is why it is const. The other fallbacks named none work the same way.
    static const QHash<qint64, RTapeLevel> none;
    // Looks the column up by its string key and type on each call, so nothing goes stale when the
    // column list changes. The key must match the one the column is registered under, otherwise
    // the empty fallback is returned.
    const auto* recon = m_d->column<LadderReconTapeColumn>("recon");
    return recon ? recon->levels() : none;
}
auto DomV2Window::reconTapeGroupTicks() const -> int {
    // A result of 0 stands for a missing column, so callers should test for it before dividing by
    // the group size.
    const auto* recon = m_d->column<LadderReconTapeColumn>("recon");
    return recon ? recon->groupTicks() : 0;
}
auto DomV2Window::tapeFadePrints() const -> int64_t { return m_d->prints.fadePrints(); }
auto DomV2Window::bigPrintSize() const -> double {
    const auto* recon = m_d->column<LadderReconTapeColumn>("recon");
    return recon ? recon->bigPrintSize() : 0.0;
}
auto DomV2Window::adaptiveBigPrint() const -> bool {
    const auto* recon = m_d->column<LadderReconTapeColumn>("recon");
    // The null test comes first and short-circuits, so a missing column reads as false. The
    // enabled checks further down follow the same pattern.
    return recon && recon->adaptiveBigPrint();
}
auto DomV2Window::baseTick() const -> double { return m_d->rowWin.baseTick; }
auto DomV2Window::volBars() const -> const std::array<VolBar, 4>& { return m_d->volumeBars.bars(); }
auto DomV2Window::volBarIndex() const -> int { return m_d->volumeBars.index(); }
auto DomV2Window::volBarStartMs() const -> int64_t { return m_d->volumeBars.startMs(); }
auto DomV2Window::fadeCells() const -> const QHash<qint64, FadeCell>& { return m_d->prints.fadeCells(); }
auto DomV2Window::tsTrades() const -> const std::deque<TsTrade>& { return m_d->prints.timeAndSales(); }
auto DomV2Window::tapeTrades() const -> const std::deque<TapeTrade>& {
    static const std::deque<TapeTrade> none;
    // Strips are held apart from the columns and have their own typed lookup; a column key passed
    // here would not reach the column list.
    const auto* tape = m_d->strip<LadderTapeStrip>("tapeStrip");
    return tape ? tape->trades() : none;
}
auto DomV2Window::liveVolumeBuckets() const -> const std::deque<VolumeBucket>& {
    static const std::deque<VolumeBucket> none;
    const auto* buckets = m_d->strip<LadderVolumeBucketsStrip>("volBuckets");
    return buckets ? buckets->buckets() : none;
}
auto DomV2Window::liveOpenBucket() const -> const VolumeBucket& {
    // With no strip the caller gets a default-made bucket, and the return value gives no sign that
    // the strip was absent. Where that matters, isVolumeBucketsEnabled helps, as it is false
    // without the strip.
    static const VolumeBucket none;
    const auto* buckets = m_d->strip<LadderVolumeBucketsStrip>("volBuckets");
    return buckets ? buckets->openBucket() : none;
}
auto DomV2Window::liveStartMs() const -> int64_t { return m_d->seed.liveStartMs(); }
void DomV2Window::setTapePacedFadeForTest(bool on) { m_d->prints.setPacedFade(on); }
auto DomV2Window::sizePercentile() const -> int { return m_d->book.sizePercentile(); }
auto DomV2Window::reconTapeStyle() const -> int {
    const auto* recon = m_d->column<LadderReconTapeColumn>("recon");
    // The fallback is style 1 and not 0, unlike the other numeric fallbacks here, so a window
    // without this column reports the same value as one set to style 1.
    return recon ? recon->style() : 1;
}
auto DomV2Window::lastSceneColumns() const -> const SceneColumns& { return m_d->lastSceneColumns; }
auto DomV2Window::statsBoxPlacement() const -> int { return m_d->statsBox.placement(); }
auto DomV2Window::footprintTfMinutes() const -> int { return m_d->footprintPanel.minutes(); }
auto DomV2Window::footprintBrick() const -> double { return m_d->footprintPanel.brick(); }
auto DomV2Window::gexLevels() const -> const QList<RavozivGexLevel>& {
    static const QList<RavozivGexLevel> none;
    // Casting a null pointer gives null, so one test afterwards covers both a band that was not
    // found and one of another type.
    const auto* band = dynamic_cast<const LadderGexBand*>(m_d->bands.find("gexLevels"));
    return band ? band->levels() : none;
}
auto DomV2Window::mag7Version() const -> uint64_t {
    const auto* side = dynamic_cast<const LadderSideColumn*>(m_d->sideColumns.find("side"));
    // Returns 0 when there is no side column, so a caller that compares versions to notice changes
    // will also see a step to or from 0 when the column goes or comes.
    return side ? side->basketVersion() : 0;
}
auto DomV2Window::mag7LegDisplay() const -> const std::vector<float>& {
    static const std::vector<float> none;
    // Searches the main column list, whereas the other two basket read-outs search the side
    // columns; the lists are separate, so a key from one is no use in the other.
    const auto* pressure = dynamic_cast<const LadderPressureColumn*>(m_d->columns.find("ps"));
    return pressure ? pressure->legDisplay() : none;
}
auto DomV2Window::mag7Candles() const -> const QList<Mag7Candle>& {
    static const QList<Mag7Candle> none;
    // Uses the same key and type as mag7Version, so the version and the candles come from the same
    // column as long as the list is unchanged between the calls.
    const auto* side = dynamic_cast<const LadderSideColumn*>(m_d->sideColumns.find("side"));
    return side ? side->basketCandles() : none;
}
auto DomV2Window::isClusterBubblesEnabled() const -> bool { return m_d->footprintPanel.bubbles(); }
auto DomV2Window::isDepthProfileEnabled() const -> bool { return m_d->book.depthProfileEnabled(); }
auto DomV2Window::isGexEnabled() const -> bool {
    const auto* gex = m_d->band<LadderGexBand>("gexLevels");
    // False covers both a band that is absent and one that is present but hidden; gexLevels can
    // therefore still return levels while this is false.
    return gex && gex->shown();
}
auto DomV2Window::isVolumeBucketsEnabled() const -> bool {
    const auto* buckets = m_d->strip<LadderVolumeBucketsStrip>("volBuckets");
    return buckets && buckets->shown();
}
auto DomV2Window::isTapeStripEnabled() const -> bool {
    const auto* tape = m_d->strip<LadderTapeStrip>("tapeStrip");
    return tape && tape->shown();
}
auto DomV2Window::isCumDepthEnabled() const -> bool {
    const auto* cum = m_d->column<LadderCumDepthColumn>("cumDepth");
    return cum && cum->shown();
}
auto DomV2Window::isFootprintEnabled() const -> bool { return m_d->footprintPanel.enabled(); }
auto DomV2Window::tapePacedFade() const -> bool { return m_d->prints.pacedFade(); }
auto DomV2Window::streamMasked() const -> bool { return m_d->header.streamMasked(); }

// Gives the hit test the current row geometry outside a paint. Just these five fields are set and
// the rest keep their defaults, so code that receives this view must not count on anything a full
// frame would fill in.
LadderFrameView DomV2Window::State::pointerView() const {
    LadderFrameView view;
    view.rowsTop = rowWin.rowsTop;
    view.rowHeight = rowWin.rowHeight;
    view.rowCount = rowWin.rowCount;
    // Taken from the state's own calculation and not from tickSize, so pointer positions use the
    // step that the painters also get from rowStep.
    view.rowStep = rowStep();
    // Borrowed and not copied. The view has to be used at once, because replacing the state or its
    // rows would leave a stored one pointing at old or changed data.
    view.rows = &rowWin.rows;
    return view;
}

// Without a book the answer is null whatever the position, and no view is built; callers must
// handle null. The view is a temporary that lasts until the lookup returns, so a column must not
// keep its address. The returned pointer is not const, although the method is, so the caller can
// change the column through it.
LadderColumn* DomV2Window::columnAt(const QPointF& pos) const {
    return m_d->market.hasBook ? m_d->columns.columnAt(pos, m_d->pointerView()) : nullptr;
}

} // namespace quorvane
