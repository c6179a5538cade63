// The ladder's session: what a symbol switch resets, the per-symbol tape constants, and the
// daily roll of the session statistics at the 18:00 New York reopen.
#include <QSettings>
#include <QTimer>

#include <algorithm>

#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/NewYorkClock.h"
#include "market/PriceText.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "orderflow/LadderTapeStrip.h"
#include "orderflow/LadderPressureColumn.h"
#include "orderflow/LadderVolumeBucketsStrip.h"

namespace quorvane {

int64_t DomLadderRules::sessionStartMsFor(int64_t nowMs) { return futuresTradeDayStartMs(nowMs); }

void DomV2Window::State::applySymbolConstants() {
    const QString s = symbol;
    const bool es = s == QLatin1String("ES");
    const bool nq = s == QLatin1String("NQ");
    const bool crypto = s.contains(QLatin1Char('-')) || isCryptoSymbol(s);
    if (auto* recon = column<LadderReconTapeColumn>("recon"))
        recon->setSymbolRules(es ? 1 : nq ? 4 : crypto ? 1 : 4, es ? 275.0 : nq ? 35.0 : crypto ? 0.0 : 25.0, crypto);
    prints.setFadePrints((es || nq) ? 100 : 200);
    // Read once per symbol: the depth ingest checks each book's spacing against it.
    const FuturesContract* contract = futuresContractFor(s);
    rowWin.belowZero = canTradeBelowZero(s);
    rowWin.contractTick = contract ? contract->tickSize : 0.0;
    baseRule = PriceRule{};
    if (nq)
        rowWin.baseTick = 0.5;
    else if (s == QLatin1String("FGBL"))
        rowWin.baseTick = 0.01;
    else if (isEurexSymbol(s))
        rowWin.baseTick = 1.0;
    else if (crypto) {
        // A coin starts on whole rows and narrows to its own step once a price under 1 is known
        // (SHIB-USD, PEPE-USD): the dash or the venue's form is no reason to stay on 1.0 rows.
        baseRule = priceRuleForSymbol(s);
        rowWin.baseTick = 1.0;
    } else {
        baseRule = priceRuleForSymbol(s);
        rowWin.baseTick = tickSizeForSymbol(s);
    }
}

void DomV2Window::State::narrowBaseTickAt(double level) {
    if (baseRule.belowOne == PriceBelowOne::Kept || !(level > 0) || !(level < 1))
        return;
    const double tick = priceRuleAtLevel(baseRule, level).tick;
    if (tick < rowWin.baseTick)
        rowWin.baseTick = tick;
}

void DomV2Window::resetSessionState() {
    m_d->market.hasBook = false;
    m_d->depthGate.reset();
    m_d->market.lastDepthMs = 0;
    m_d->market.lastBookChangeMs = 0;
    m_d->market.feedDown = false;

    m_d->lastTrade.atMs = 0;
    m_d->lastTrade.price = 0.0;
    m_d->lastTrade.buy = true;

    m_d->orders.reset();
    m_d->market.bestBid = m_d->market.bestAsk = 0.0;

    m_d->valueAreaPanel.clearTrades();
    m_d->statsBox.setStats(SymbolSessionStats{});

    m_d->book.clear();

    m_d->prints.clear();
    m_d->session.reset();
    m_d->footprint.clear();
    m_d->footprint.abort(); // what it asked for the last symbol
    m_d->seed.setLiveStartMs(domNowMs());
    m_d->seed.idle();
    m_d->statsOpenMs = sessionStartMsFor(domNowMs());
    m_d->statsOpenedByPrint = false;

    m_d->flowDetector.clear();
    m_d->rowWin.lastFollowStepMs = 0;

    if (auto* recon = m_d->column<LadderReconTapeColumn>("recon"))
        recon->clear();
    m_d->applySymbolConstants();

    m_d->readSettings();
    restartRenko();
    m_d->valueAreaPanel.reset();
    if (auto* pressure = dynamic_cast<LadderPressureColumn*>(m_d->columns.find("ps")))
        pressure->resetTradeFlow();

    m_d->rowWin.scrollTicks = 0;
    m_d->rowWin.scrollFrac = 0.0;
    m_d->rowWin.followPrice = true;
    m_d->rowWin.centerPrice = 0.0;
    m_d->rowWin.centred = false;
    m_d->rowWin.tickSize = 0.0;

    if (auto* buckets = m_d->strip<LadderVolumeBucketsStrip>("volBuckets"))
        buckets->clear();
    m_d->volumeBars.clear();
    if (auto* tape = m_d->strip<LadderTapeStrip>("tapeStrip"))
        tape->clear();

    m_d->rowWin.rows.assign(static_cast<size_t>(m_d->rowWin.rowCount), LadderRow{});
    m_d->rowWin.layoutValid = false;
    // No row on screen is the new symbol's: nothing is placed until a frame of its own shows.
    m_d->rowsDrawn = m_d->rowsShown = {};
    m_d->market.bookMid = 0.0;
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::openSessionOfPrintAt(int64_t nowMs) {
    const int64_t open = sessionStartMsFor(nowMs);
    if (m_d->statsOpenMs != 0 && open > m_d->statsOpenMs) {
        rollDailySessionStats();
        m_d->statsOpenedByPrint = true;
    }
    m_d->statsOpenMs = std::max(m_d->statsOpenMs, open);
}

void DomV2Window::rollDailySessionStats() {
    const int64_t open = sessionStartMsFor(domNowMs());
    // The main window's roll comes up to a second after 18:00; the prints that opened the
    // session in that second are the new day's and stay.
    if (m_d->statsOpenedByPrint && open == m_d->statsOpenMs) {
        m_d->statsOpenedByPrint = false;
        return;
    }
    m_d->statsOpenMs = open;
    m_d->statsOpenedByPrint = false;
    m_d->session.roll();
    m_d->seed.setLiveStartMs(domNowMs());
    m_d->seed.idle();
    armSessionSeed();
    m_d->book.clearPeaks();
    if (m_d->market.hasBook)
        rebuildLadderWindow();
    m_d->session.markDirty();
    m_d->rowWin.layoutValid = false;
    m_d->pacing.needsRepaint = true;
    update();
}

} // namespace quorvane
