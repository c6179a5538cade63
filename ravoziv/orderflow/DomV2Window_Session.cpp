// The ladder's session: what a symbol switch resets, the per-symbol tape constants, and the
// daily roll of the session statistics at the 18:00 New York reopen.
#include <QSettings>
#include <QTimer>

#include "market/CryptoSymbols.h"
#include "market/FloorDiv.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"

namespace quorvane {

int64_t DomV2Window::sessionStartMsFor(int64_t nowMs) {
    const int64_t utcSec = floorDiv(nowMs, 1000);
    const int64_t localSec = utcSec + easternOffsetSec(utcSec);
    int64_t day = floorDiv(localSec, 86400);
    if (localSec - day * 86400 < 18 * 3600)
        --day;
    const int64_t openLocal = day * 86400 + 18 * 3600;
    // The clocks change at 02:00, so 18:00 is never ambiguous: the offset an hour either side
    // of the guess is the offset at the open.
    const int64_t guess = openLocal - easternOffsetSec(utcSec);
    return (openLocal - easternOffsetSec(guess)) * 1000;
}

void DomV2Window::applySymbolConstants() {
    const QString s = m_symbol;
    const bool es = s == QLatin1String("ES");
    const bool nq = s == QLatin1String("NQ");
    const bool crypto = s.contains(QLatin1Char('-')) || isCryptoSymbol(s);
    m_adaptiveBigPrint = crypto;
    m_reconTapeGroupTicks = es ? 1 : nq ? 4 : crypto ? 1 : 4;
    m_tapeFadePrints = (es || nq) ? 100 : 200;
    m_bigPrintSize = es ? 275.0 : nq ? 35.0 : crypto ? 0.0 : 25.0;
    if (nq)
        m_baseTick = 0.5;
    else if (s == QLatin1String("FGBL"))
        m_baseTick = 0.01;
    else if (isEurexSymbol(s) || crypto)
        m_baseTick = 1.0;
    else
        m_baseTick = tickSizeForSymbol(s);
}

void DomV2Window::resetSessionState() {
    m_scratchA.assign(static_cast<size_t>(m_rowCount), 0.0);
    m_scratchB.assign(static_cast<size_t>(m_rowCount), 0.0);

    m_hasBook = false;
    m_depthOrderKind = DepthOrderKey::None;
    m_depthOrderValue = 0;
    m_depthOrderKeyValid = false;
    m_depthOrderFromBroker = false;
    m_backwardStreak = 0;
    m_rebaseNextGatewayDepth = false;
    m_crossedStreak = 0;
    m_brokerDepthHoldUntilMs = 0;
    m_brokerTradeHoldUntilMs = 0;
    m_lastDepthMs = 0;
    m_lastBookChangeMs = 0;

    m_lastTradeMs = 0;
    m_lastTradePrice = 0.0;
    m_lastTradeBuy = true;
    m_lastPrintRowKey = 0;
    m_lastPrintBuy = false;
    m_lastPrintSize = 0.0;

    m_orderFlashPrice = 0.0;
    m_orderFlashQty = 0;
    m_orderFlashMs = 0;
    m_bestBid = m_bestAsk = 0.0;

    m_mtfTrades.clear();
    m_workingOrders.clear();
    m_paperPosition = PaperPosition{};
    m_sessionStats = SymbolSessionStats{};
    m_orderChipRects.clear();

    m_bidPeakSizes.clear();
    m_askPeakSizes.clear();
    m_bidSizes.clear();
    m_askSizes.clear();
    m_pullEvents.clear();

    m_deltaColumns.clear();
    m_sessionProfile.clear();
    m_latchedProfile.clear();
    m_deltaBaseline.clear();
    m_deltaBaselineActive = false;
    m_deltaBaselineMs = 0;
    m_footprintCandles.clear();
    m_sessionMaxLevelDelta = 1.0;
    m_latchDirty = true;
    m_sessionPriceVolume = m_sessionVolume = 0.0;
    m_liveStartMs = domNowMs();
    idleSessionSeed();

    m_flowDetector.clear();
    m_flowMarksMs = 0;
    m_bookFlowNear = m_bookFlowMid = m_bookFlowWide = 0.0;
    m_bookFlowScale = 1.0;
    m_lastFollowStepMs = 0;
    m_recentPrints.clear();

    m_reconTapeLevels.clear();
    m_printSeq = 0;
    m_avgPrintSize = 0.0;
    m_reconTapeGroupTicks = 3;
    m_reconTapeKeepFactor = 10;
    m_minPrintSize = 0.0;
    applySymbolConstants();

    readSettings();
    restartRenko();
    m_mtfWindowVolume = {};
    m_mtfBuiltMs = 0;
    m_tradeFlowScale = 1.0;

    m_scrollTicks = 0;
    m_scrollFrac = 0.0;
    m_followPrice = true;
    m_centerPrice = 0.0;
    m_tickSize = 0.0;

    m_depthProfileBids.clear();
    m_depthProfileAsks.clear();
    m_liveVolumeBuckets.clear();
    m_liveOpenBucket = VolumeBucket{};
    for (VolBar& bar : m_volBars)
        bar.clear();
    m_volBarPeriodMs = 15000;
    m_volBarStartMs = 0;
    m_volBarIndex = 0;
    m_fadeCells.clear();
    m_tsTrades.clear();
    m_tapeTrades.clear();

    m_rows.assign(static_cast<size_t>(m_rowCount), LadderRow{});
    m_layoutValid = false;
    m_bookMid = 0.0;
    m_sessionVwap = 0.0;
    m_sessionPocPrice = 0.0;
    m_latchDirty = true;
    m_needsRepaint = true;
    update();
}

void DomV2Window::rollDailySessionStats() {
    m_sessionVwap = m_sessionPocPrice = m_sessionPriceVolume = m_sessionVolume = 0.0;
    m_sessionProfile.clear();
    m_deltaBaseline.clear();
    m_deltaBaselineActive = false;
    m_deltaBaselineMs = 0;
    m_sessionMaxLevelDelta = 1.0;
    m_liveStartMs = domNowMs();
    idleSessionSeed();
    armSessionSeed();
    m_bidPeakSizes.clear();
    m_askPeakSizes.clear();
    if (m_hasBook)
        rebuildLadderWindow();
    m_latchDirty = true;
    m_layoutValid = false;
    m_needsRepaint = true;
    update();
}

} // namespace quorvane
