// The ladder's trade input: every print for its symbol passes through ingestTradeAtTime,
// which updates each trade-fed structure the columns draw in one fixed order. Every
// structure is bounded by a cap or a window so a busy session cannot grow the ladder.
#include <QSettings>

#include <cmath>

#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "orderflow/LadderTapeStrip.h"
#include "orderflow/LadderVolumeBucketsStrip.h"

namespace quorvane {

namespace {

constexpr size_t kDomDeltaColumnCap = 90;
constexpr size_t kDomRecentPrintCap = 1000;
constexpr size_t kDomTsTradeCap = 2048;
constexpr int64_t kDomFadeWindowMs = 30000;

template <typename Deque>
void domTrimFront(Deque& d, size_t cap) {
    while (d.size() > cap)
        d.pop_front();
}


} // namespace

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
    if (!(size > 0))
        return;
    const int64_t now = domNowMs();
    const int64_t t = timeMs > 0 ? timeMs : now;

    // A broker's own tape outranks the gateway's relay of the same prints for five seconds.
    if (fromBroker)
        m_d->brokerTradeHoldUntilMs = now + 5000;
    else if (m_d->brokerTradeHoldUntilMs >= 1 && now < m_d->brokerTradeHoldUntilMs)
        return;

    m_d->lastTradePrice = price;
    m_d->lastTradeBuy = buy;

    const int64_t second = now / 1000 * 1000;
    if (m_d->deltaColumns.empty() || m_d->deltaColumns.back().secondMs != second) {
        m_d->deltaColumns.push_back({second, 0.0, 0.0});
        domTrimFront(m_d->deltaColumns, kDomDeltaColumnCap);
    }
    (buy ? m_d->deltaColumns.back().buy : m_d->deltaColumns.back().sell) += size;

    m_d->recentPrints.push_back({size, buy});
    domTrimFront(m_d->recentPrints, kDomRecentPrintCap);

    const qint64 key = domPriceKey(price);
    m_d->addToSessionProfile(price, size, buy, timeMs, false);
    m_d->printsSinceLatch = true;

    if (m_d->flowDetector.config.enabled && (timeMs <= 0 || now - timeMs <= 2000))
        m_d->flowDetector.observeTrade(key, size, buy, now);

    if (m_d->mtfVaEnabled && !m_d->minimalMode) {
        m_d->valueAreaPanel.addTrade(price, size, t, now);
    }

    if (!m_d->minimalMode) {
        m_d->footprint.addPrint(price, size, buy, t);

        if (m_d->footprintBrick > 0) {
            m_d->renko.addPrint({t, price, size, buy});
        }
    }

    m_d->sessionPriceVolume += price * size;
    m_d->sessionVolume += size;
    if (m_d->sessionVolume > 0)
        m_d->sessionVwap = m_d->sessionPriceVolume / m_d->sessionVolume;

    m_d->avgPrintSize = m_d->avgPrintSize > 0 ? 0.99 * m_d->avgPrintSize + 0.01 * size : size;

    if (size >= m_d->minPrintSize) {
        ++m_d->printSeq;
        if (auto* recon = m_d->column<LadderReconTapeColumn>("recon"))
            recon->addPrint(price, size, buy, m_d->tickSize > 0 ? m_d->tickSize : 0.25, m_d->printSeq,
                            m_d->avgPrintSize, m_d->tapeFadePrints);
    }

    // The volume bars run on arrival time, not print time.
    m_d->volumeBars.add(key, buy, size, now);

    const auto stale = [&](const FadeCell& cell, bool pruning) {
        if (m_d->tapePacedFade)
            return cell.seq > 0 && m_d->printSeq - cell.seq > m_d->tapeFadePrints;
        return pruning ? now - cell.atMs >= kDomFadeWindowMs + 1 : now - cell.atMs > kDomFadeWindowMs;
    };
    FadeCell& fade = m_d->fadeCells[key];
    if (stale(fade, false))
        fade.net = 0.0;
    fade.net += buy ? size : -size;
    fade.atMs = t;
    fade.seq = m_d->printSeq;
    m_d->lastTradeMs = now;
    if (m_d->printSeq > 0 && m_d->printSeq % 256 == 0 && size >= m_d->minPrintSize)
        for (auto it = m_d->fadeCells.begin(); it != m_d->fadeCells.end();)
            it = stale(*it, true) ? m_d->fadeCells.erase(it) : std::next(it);

    m_d->tsTrades.push_back({price, size, buy, t});
    domTrimFront(m_d->tsTrades, kDomTsTradeCap);

    // Fractional (crypto) sizes truncate to nothing on the contract-counted strips.
    const auto whole = static_cast<int32_t>(std::trunc(size));
    const int32_t signedSize = buy ? whole : -whole;
    if (auto* tape = m_d->strip<LadderTapeStrip>("tapeStrip"))
        tape->addPrint(price, signedSize);
    if (auto* buckets = m_d->strip<LadderVolumeBucketsStrip>("volBuckets"); buckets && m_d->volumeBucketsEnabled)
        buckets->addPrint(key, signedSize, whole, volumeBucketPerBar());

    m_d->needsRepaint = true;
}

void DomV2Window::applyDeltaReset(DeltaReset which) {
    if (which == DeltaResetSession) {
        m_d->deltaBaseline.clear();
        m_d->deltaBaselineActive = false;
        m_d->deltaBaselineMs = 0;
    } else {
        const double ref = m_d->bookMid > 0 ? m_d->bookMid : m_d->bestBid;
        if ((which == DeltaResetAbove || which == DeltaResetBelow) && !(ref > 0))
            return;
        if (which == DeltaResetAll) {
            m_d->deltaBaseline = m_d->sessionProfile;
        } else {
            const qint64 refKey = domPriceKey(ref);
            for (auto it = m_d->sessionProfile.cbegin(); it != m_d->sessionProfile.cend(); ++it)
                if (which == DeltaResetAbove ? it.key() > refKey : it.key() < refKey)
                    m_d->deltaBaseline.insert(it.key(), it.value());
        }
        m_d->deltaBaselineActive = true;
        m_d->deltaBaselineMs = domNowMs();
    }
    m_d->sessionMaxLevelDelta = 1.0;
    m_d->latchDirty = true;
    m_d->layoutValid = false;
    update();
}

void DomV2Window::setFootprintTimeframe(int minutes) {
    if (minutes != 3 && minutes != 5)
        minutes = 1;
    if (minutes == m_d->footprintTfMinutes && m_d->footprintBrick <= 0)
        return;
    m_d->footprintTfMinutes = minutes;
    QSettings().setValue(QStringLiteral("dom/fp_tf/") + m_d->symbol, minutes);
    setFootprintBrick(0.0);
    m_d->needsRepaint = true;
    update();
}

void DomV2Window::State::addToSessionProfile(double price, double size, bool buy, int64_t timeMs, bool fromHistory) {
    const qint64 key = domPriceKey(price);
    PriceVol& pv = sessionProfile[key];
    (buy ? pv.buy : pv.sell) += size;
    if (fromHistory && deltaBaselineActive && timeMs < deltaBaselineMs) {
        PriceVol& base = deltaBaseline[key];
        (buy ? base.buy : base.sell) += size;
    }
    sessionMaxLevelDelta = std::max(sessionMaxLevelDelta, std::fabs(pv.buy - pv.sell));
}

} // namespace quorvane
