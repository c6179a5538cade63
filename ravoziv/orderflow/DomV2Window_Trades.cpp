// The ladder's trade input: every print for its symbol passes through ingestTradeAtTime,
// which updates each trade-fed structure the columns draw in one fixed order. Every
// structure is bounded by a cap or a window so a busy session cannot grow the ladder.
#include <QSettings>

#include <cmath>

#include "market/Instruments.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "orderflow/LadderTapeStrip.h"
#include "orderflow/LadderVolumeBucketsStrip.h"

namespace quorvane {

bool DomV2Window::relayTradeIsDuplicate(qlonglong nowMs, qlonglong holdUntilMs) {
    return holdUntilMs > 0 && nowMs < holdUntilMs;
}

int DomV2Window::volumeBucketPerBar() const {
    const QString s = m_d->symbol.trimmed().toUpper();
    if (s.startsWith(QLatin1String("ES")) || s.startsWith(QLatin1String("MES")))
        return 3000;
    if (s.startsWith(QLatin1String("NQ")) || s.startsWith(QLatin1String("MNQ")))
        return 1500;
    return 1000;
}

void DomV2Window::ingestTrade(const QString& symbol, double price, double size, bool buy, bool fromBroker) {
    ingestTradeAtTime(symbol, price, size, buy, -1, fromBroker);
}

void DomV2Window::ingestTradeAtTime(const QString& symbol, double price, double size, bool buy, qint64 timeMs,
                                    bool fromBroker) {
    if (!symbol.isEmpty() && !m_d->symbol.isEmpty() && !tradeSymbolMatches(symbol))
        return;
    // Zero or no number is no print; below zero is one only where the market trades there.
    if (!(size > 0) || !std::isfinite(price) || !isMarketPrice(price, m_d->rowWin.belowZero))
        return;
    const int64_t now = domNowMs();
    const int64_t t = timeMs > 0 ? timeMs : now;

    if (!m_d->prints.admit(fromBroker, domSteadyMs()))
        return;

    m_d->lastTrade.price = price;
    m_d->lastTrade.buy = buy;
    m_d->narrowBaseTickAt(price);

    const int64_t second = now / 1000 * 1000;
    m_d->prints.addToSecond(second, size, buy);

    // The first print after 18:00 New York opens the new day before it counts.
    openSessionOfPrintAt(now);
    const qint64 key = domPriceKey(price);
    m_d->session.add(price, size, buy, timeMs, false);
    m_d->session.notePrint();

    if (m_d->flowDetector.config.enabled && (timeMs <= 0 || now - timeMs <= 2000))
        m_d->flowDetector.observeTrade(key, size, buy, domAgeMs()); // its windows are ages

    if (m_d->valueAreaPanel.enabled() && !m_d->minimalMode) {
        m_d->valueAreaPanel.addTrade(price, size, t, now);
    }

    if (!m_d->minimalMode) {
        m_d->footprint.addPrint(price, size, buy, t);

        if (m_d->footprintPanel.brick() > 0) {
            m_d->renko.addPrint({t, price, size, buy});
        }
    }

    m_d->session.addVolume(price, size);
    m_d->session.updateVwap();

    if (m_d->prints.count(size)) {
        if (auto* recon = m_d->column<LadderReconTapeColumn>("recon"))
            recon->addPrint(price, size, buy, m_d->rowWin.tickSize > 0 ? m_d->rowWin.tickSize : 0.25,
                            m_d->prints.printSeq(), m_d->prints.avgPrintSize(), m_d->prints.fadePrints());
    }

    // The volume bars run on arrival time, not print time.
    m_d->volumeBars.add(key, buy, size, now);

    m_d->prints.fade(key, size, buy, t, now);
    m_d->lastTrade.atMs = now;
    m_d->prints.addTimeAndSales(price, size, buy, t);

    // Fractional (crypto) sizes truncate to nothing on the contract-counted strips.
    const auto whole = static_cast<int32_t>(std::trunc(size));
    const int32_t signedSize = buy ? whole : -whole;
    if (auto* tape = m_d->strip<LadderTapeStrip>("tapeStrip"))
        tape->addPrint(price, signedSize);
    if (auto* buckets = m_d->strip<LadderVolumeBucketsStrip>("volBuckets"); buckets && buckets->shown())
        buckets->addPrint(key, signedSize, whole, volumeBucketPerBar());

    m_d->pacing.needsRepaint = true;
}

void DomV2Window::applyDeltaReset(DeltaReset which) {
    const double ref = m_d->market.bookMid != 0 ? m_d->market.bookMid : m_d->market.bestBid;
    if (!m_d->session.resetDelta(which, ref, domNowMs()))
        return;
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setFootprintTimeframe(int minutes) {
    if (minutes != 3 && minutes != 5)
        minutes = 1;
    if (minutes == m_d->footprintPanel.minutes() && m_d->footprintPanel.brick() <= 0)
        return;
    m_d->footprintPanel.setMinutes(minutes);
    QSettings().setValue(QStringLiteral("dom/fp_tf/") + m_d->symbol, minutes);
    setFootprintBrick(0.0);
    m_d->pacing.needsRepaint = true;
    update();
}

} // namespace quorvane
