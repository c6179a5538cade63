// The ladder's trade input: every print for its symbol passes through ingestTradeAtTime,
// which updates each trade-fed structure the columns draw in one fixed order. Every
// structure is bounded by a cap or a window so a busy session cannot grow the ladder.
#include <QSettings>

#include <cmath>

#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"

namespace quorvane {

namespace {

constexpr size_t kDomDeltaColumnCap = 90;
constexpr size_t kDomRecentPrintCap = 1000;
constexpr size_t kDomMtfTradeCap = 250000;
constexpr int64_t kDomMtfWindowMs = 1800001;
constexpr size_t kDomFootprintCandleCap = 45;
constexpr int64_t kDomRenkoWindowMs = 900001;
constexpr size_t kDomTsTradeCap = 2048;
constexpr size_t kDomTapeTradeCap = 128;
constexpr size_t kDomVolumeBucketCap = 3;
constexpr int64_t kDomFadeWindowMs = 30000;

template <typename Deque>
void domTrimFront(Deque& d, size_t cap) {
    while (d.size() > cap)
        d.pop_front();
}

// Round half away from zero of price / step, back to a price, as a price key.
inline qint64 domBucketKey(double price, double step) {
    if (!(step > 0))
        return domPriceKey(price);
    return domPriceKey(std::round(price / step) * step);
}

} // namespace

bool DomV2Window::relayTradeIsDuplicate(qlonglong nowMs, qlonglong holdUntilMs) {
    return holdUntilMs > 0 && nowMs < holdUntilMs;
}

int DomV2Window::volumeBucketPerBar() const {
    const QString s = m_symbol.trimmed().toUpper();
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
    if (!symbol.isEmpty() && !m_symbol.isEmpty() && !tradeSymbolMatches(symbol))
        return;
    if (!(size > 0))
        return;
    const int64_t now = domNowMs();
    const int64_t t = timeMs > 0 ? timeMs : now;

    // A broker's own tape outranks the gateway's relay of the same prints for five seconds.
    if (fromBroker)
        m_brokerTradeHoldUntilMs = now + 5000;
    else if (m_brokerTradeHoldUntilMs >= 1 && now < m_brokerTradeHoldUntilMs)
        return;

    m_lastTradePrice = price;
    m_lastTradeBuy = buy;

    const int64_t second = now / 1000 * 1000;
    if (m_deltaColumns.empty() || m_deltaColumns.back().secondMs != second) {
        m_deltaColumns.push_back({second, 0.0, 0.0});
        domTrimFront(m_deltaColumns, kDomDeltaColumnCap);
    }
    (buy ? m_deltaColumns.back().buy : m_deltaColumns.back().sell) += size;

    m_recentPrints.push_back({size, buy});
    domTrimFront(m_recentPrints, kDomRecentPrintCap);

    const qint64 key = domPriceKey(price);
    addToSessionProfile(price, size, buy, timeMs, false);
    m_printsSinceLatch = true;

    if (m_flowDetector.config.enabled && (timeMs <= 0 || now - timeMs <= 2000))
        m_flowDetector.observeTrade(key, size, buy, now);

    if (m_mtfVaEnabled && !m_minimalMode) {
        m_mtfTrades.push_back({price, size, t});
        while (!m_mtfTrades.empty() && now - m_mtfTrades.front().atMs >= kDomMtfWindowMs)
            m_mtfTrades.pop_front();
        domTrimFront(m_mtfTrades, kDomMtfTradeCap);
    }

    if (!m_minimalMode) {
        const int64_t minute = t / 60000;
        if (m_footprintCandles.empty() || m_footprintCandles.back().time != minute) {
            FpCandle c;
            c.time = minute;
            c.high = price;
            c.low = price;
            c.tick = m_tickSize > 0 ? m_tickSize : 0.25;
            m_footprintCandles.push_back(std::move(c));
            domTrimFront(m_footprintCandles, kDomFootprintCandleCap);
        }
        FpCandle& c = m_footprintCandles.back();
        const double ct = c.tick > 0 ? c.tick : 0.25;
        const qint64 cellKey = std::llround(price / ct);
        FpCell& cell = c.cells[cellKey];
        (buy ? cell.buy : cell.sell) += size;
        if (cell.buy + cell.sell > c.pocVolume) {
            c.pocVolume = cell.buy + cell.sell;
            c.pocKey = cellKey;
        }
        c.high = std::max(c.high, price);
        if (c.low <= 0 || price < c.low)
            c.low = price;

        if (m_footprintBrick > 0) {
            m_renkoPrints.push_back({t, price, size, buy});
            while (!m_renkoPrints.empty() && t - m_renkoPrints.front().atMs >= kDomRenkoWindowMs)
                m_renkoPrints.pop_front();
        }
    }

    m_sessionPriceVolume += price * size;
    m_sessionVolume += size;
    if (m_sessionVolume > 0)
        m_sessionVwap = m_sessionPriceVolume / m_sessionVolume;

    m_avgPrintSize = m_avgPrintSize > 0 ? 0.99 * m_avgPrintSize + 0.01 * size : size;

    if (size >= m_minPrintSize) {
        ++m_printSeq;
        const double b = (m_tickSize > 0 ? m_tickSize : 0.25) * m_reconTapeGroupTicks;
        RTapeLevel& level = m_reconTapeLevels[domBucketKey(price, b)];
        level.lastSeq = level.touchSeq = m_printSeq;
        level.lastBuy = buy;
        level.lastSize = size;
        level.volume += size;
        level.delta += buy ? size : -size;
        const double threshold = m_adaptiveBigPrint ? std::max(40.0 * m_avgPrintSize, 1e-9) : m_bigPrintSize;
        if (!level.big && level.volume >= threshold)
            level.big = true;
        if (m_printSeq % 256 == 0) {
            const int64_t keep = m_tapeFadePrints * m_reconTapeKeepFactor;
            for (auto it = m_reconTapeLevels.begin(); it != m_reconTapeLevels.end();)
                it = (m_printSeq - it->lastSeq > keep) ? m_reconTapeLevels.erase(it) : std::next(it);
        }
    }

    // The volume bars run on arrival time, not print time.
    if (m_volBarStartMs == 0)
        m_volBarStartMs = now;
    int steps = 0;
    while (now - m_volBarStartMs >= m_volBarPeriodMs) {
        if (steps == 5) {
            for (VolBar& bar : m_volBars)
                bar.clear();
            m_volBarStartMs = now;
            m_volBarIndex = 0;
            break;
        }
        m_volBarIndex = (m_volBarIndex + 1) % 4;
        m_volBars[size_t(m_volBarIndex)].clear();
        m_volBarStartMs += m_volBarPeriodMs;
        ++steps;
    }
    PriceVol& bar = m_volBars[size_t(m_volBarIndex)][key];
    (buy ? bar.buy : bar.sell) += size;

    const double step = rowStep();
    const qint64 rowKey = step > 0 ? domBucketKey(price, step) : key;
    m_lastPrintRowChanged = rowKey != m_lastPrintRowKey;
    m_lastPrintRowKey = rowKey;
    m_lastPrintBuy = buy;
    m_lastPrintSize = size;

    const auto stale = [&](const FadeCell& cell, bool pruning) {
        if (m_tapePacedFade)
            return cell.seq > 0 && m_printSeq - cell.seq > m_tapeFadePrints;
        return pruning ? now - cell.atMs >= kDomFadeWindowMs + 1 : now - cell.atMs > kDomFadeWindowMs;
    };
    FadeCell& fade = m_fadeCells[key];
    if (stale(fade, false))
        fade.net = 0.0;
    fade.net += buy ? size : -size;
    fade.atMs = t;
    fade.seq = m_printSeq;
    m_lastTradeMs = now;
    if (m_printSeq > 0 && m_printSeq % 256 == 0 && size >= m_minPrintSize)
        for (auto it = m_fadeCells.begin(); it != m_fadeCells.end();)
            it = stale(*it, true) ? m_fadeCells.erase(it) : std::next(it);

    m_tsTrades.push_back({price, size, buy, t});
    domTrimFront(m_tsTrades, kDomTsTradeCap);

    // Fractional (crypto) sizes truncate to nothing on the contract-counted strips.
    const auto whole = static_cast<int32_t>(std::trunc(size));
    const int32_t signedSize = buy ? whole : -whole;
    m_tapeTrades.push_back({price, signedSize});
    domTrimFront(m_tapeTrades, kDomTapeTradeCap);

    if (m_volumeBucketsEnabled) {
        m_liveOpenBucket.levels[key] += signedSize;
        m_liveOpenBucket.volume += whole;
        if (m_liveOpenBucket.volume >= volumeBucketPerBar()) {
            m_liveVolumeBuckets.push_back(std::move(m_liveOpenBucket));
            m_liveOpenBucket = VolumeBucket{};
            domTrimFront(m_liveVolumeBuckets, kDomVolumeBucketCap);
        }
    }

    m_needsRepaint = true;
}

void DomV2Window::applyDeltaReset(DeltaReset which) {
    if (which == DeltaResetSession) {
        m_deltaBaseline.clear();
        m_deltaBaselineActive = false;
        m_deltaBaselineMs = 0;
    } else {
        const double ref = m_bookMid > 0 ? m_bookMid : m_bestBid;
        if ((which == DeltaResetAbove || which == DeltaResetBelow) && !(ref > 0))
            return;
        if (which == DeltaResetAll) {
            m_deltaBaseline = m_sessionProfile;
        } else {
            const qint64 refKey = domPriceKey(ref);
            for (auto it = m_sessionProfile.cbegin(); it != m_sessionProfile.cend(); ++it)
                if (which == DeltaResetAbove ? it.key() > refKey : it.key() < refKey)
                    m_deltaBaseline.insert(it.key(), it.value());
        }
        m_deltaBaselineActive = true;
        m_deltaBaselineMs = domNowMs();
    }
    m_sessionMaxLevelDelta = 1.0;
    m_latchDirty = true;
    m_layoutValid = false;
    update();
}

void DomV2Window::setFootprintTimeframe(int minutes) {
    if (minutes != 3 && minutes != 5)
        minutes = 1;
    if (minutes == m_footprintTfMinutes && m_footprintBrick <= 0)
        return;
    m_footprintTfMinutes = minutes;
    QSettings().setValue(QStringLiteral("dom/fp_tf/") + m_symbol, minutes);
    setFootprintBrick(0.0);
    m_needsRepaint = true;
    update();
}

void DomV2Window::addToSessionProfile(double price, double size, bool buy, int64_t timeMs, bool fromHistory) {
    const qint64 key = domPriceKey(price);
    PriceVol& pv = m_sessionProfile[key];
    (buy ? pv.buy : pv.sell) += size;
    if (fromHistory && m_deltaBaselineActive && timeMs < m_deltaBaselineMs) {
        PriceVol& base = m_deltaBaseline[key];
        (buy ? base.buy : base.sell) += size;
    }
    m_sessionMaxLevelDelta = std::max(m_sessionMaxLevelDelta, std::fabs(pv.buy - pv.sell));
}

} // namespace quorvane
