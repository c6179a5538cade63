// The ladder's depth input: which books it takes, in what order, how each accepted book is
// mapped onto the rows and compared with the previous one (size changes, pulls, peaks), and
// the once-a-second latch of the trade aggregates the scene paints.
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "market/SymbolMatch.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"

namespace quorvane {

namespace {

int64_t domStaleAgeOffset() {
    static const int64_t offset = [] {
        bool ok = false;
        const qlonglong v = qEnvironmentVariable("QUORVANE_DOMSHOT_STALEAGE").toLongLong(&ok, 10);
        return ok ? int64_t(v) : int64_t(0);
    }();
    return qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_STALEAGE") ? offset : 0;
}

// Position of a price on the row window; false when it falls outside.
inline bool domRowOf(double price, double center, int rowCount, int scrollTicks, double step, int& row) {
    const double v = rowCount * 0.5 + scrollTicks - (price - center) / step;
    if (v < -100000000.0)
        return false;
    const long long r = std::llround(v);
    if (r < 0 || r >= rowCount)
        return false;
    row = int(r);
    return true;
}

} // namespace

bool DomV2Window::isPostReconnectPullGap(qlonglong nowMs, qlonglong lastDepthMs) {
    return lastDepthMs > 0 && nowMs - lastDepthMs > 4000;
}

bool DomV2Window::depthFrameIsOutOfOrder(DepthOrderKey lastKind, qlonglong lastValue, DepthOrderKey kind,
                                         qlonglong value) {
    return lastKind != DepthOrderKey::None && kind != DepthOrderKey::None && lastKind == kind && value < lastValue;
}

double DomLadderRules::snapPriceToRowGrid(double p, double baseTick, int group) {
    if (group >= 2 && baseTick * group > 0) {
        const double g = baseTick * group;
        return g * std::floor(p / g + 1e-9);
    }
    return p;
}

bool DomV2Window::tradeSymbolMatches(const QString& feedSymbol) const {
    return ladderSymbolMatches(m_d->symbol, feedSymbol);
}

QString DomV2Window::depthOrderingSource() const {
    return depthOrderSourceName(m_d->depthGate.orderKind());
}

double DomV2Window::State::effectiveTick() const {
    if (tickSize > 0)
        return tickSize;
    if (baseTick > 0)
        return baseTick;
    return 0.25;
}

double DomV2Window::State::rowStep() const { return effectiveTick() * std::max(tickGroup, 1); }

uint32_t DomV2Window::bidPeakAt(double price) const { return m_d->bidPeakSizes.value(domPriceKey(price), 0); }

void DomV2Window::ingestDepthSnapshot(const QString& symbol, const QJsonObject& data, bool brokerDirect) {
    ingestDepthBook(symbol, std::make_shared<const DepthBook>(parseDepthBookFromJson(data)), brokerDirect);
}

void DomV2Window::restartGatewayDepthOrder() { m_d->depthGate.restartGatewayOrder(m_d->hasBook); }

void DomV2Window::ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> bookPtr, bool brokerDirect) {
    if (!bookPtr)
        return;
    const DepthBook& book = *bookPtr;
    if (!symbol.isEmpty() && !m_d->symbol.isEmpty() && !tradeSymbolMatches(symbol))
        return;
    const int64_t now = domNowMs();

    const LadderDepthGate::Verdict verdict = m_d->depthGate.admit(book, brokerDirect, now, m_d->symbol);
    if (!verdict.accept)
        return;

    const int64_t prevDepthMs = m_d->lastDepthMs;
    m_d->lastDepthMs = now;
    const bool gap = m_d->hasBook && prevDepthMs >= 1 && now - prevDepthMs > 4000;
    const bool reconnected = m_d->depthGate.reconnectPending(brokerDirect);
    const bool rebase = verdict.backwardRebase || verdict.crossed || gap || reconnected;

    if (book.bids.isEmpty() && book.asks.isEmpty())
        return;
    if (reconnected)
        m_d->depthGate.clearReconnect();

    double w = book.tick;
    if (!(w > 0)) {
        if (book.bestBid > 0 && book.bestAsk > book.bestBid)
            w = book.bestAsk - book.bestBid;
        else if (m_d->baseTick > 0)
            w = m_d->baseTick;
        else
            w = 0.25;
    }
    const double r = book.bestBid > 0 ? book.bestBid : (book.bestAsk > 0 ? book.bestAsk : book.mid);

    // The centre: placed on the first book, then glides toward the inside market.
    if (m_d->centerPrice <= 0 && r > 0) {
        m_d->centerPrice = snapPriceToRowGrid(r, w, m_d->tickGroup);
    } else if (m_d->centerPrice > 0 && m_d->followPrice && r > 0) {
        const double s = w * std::max(m_d->tickGroup, 1);
        long long x = std::llround((r - m_d->centerPrice) / s);
        // The dead band lets the market wander without the rows jumping; on a short ladder it
        // narrows so the inside market never drifts past the rows on screen.
        if (!m_d->keepCentered) {
            const long long band = std::clamp<long long>(m_d->rowCount / 2 - 4, 0, 12);
            x = x > band ? x - band : (x < -band ? x + band : 0);
        }
        long long f = 6;
        if (m_d->lastFollowStepMs >= 1) {
            const double elapsed = double(std::min<int64_t>(std::max<int64_t>(now - m_d->lastFollowStepMs, 1), 500));
            f = static_cast<long long>(std::floor(elapsed * 60.0 / 1000.0));
        }
        m_d->lastFollowStepMs = now;
        if (x != 0) {
            const long long limit = std::min<long long>(
                std::max<long long>(std::llround(std::fabs(double(x)) * 0.4), std::max(f, 1LL)), 16);
            m_d->centerPrice += double(std::clamp(x, -limit, limit)) * s;
        }
        m_d->centerPrice = snapPriceToRowGrid(m_d->centerPrice, w, m_d->tickGroup);
    }

    m_d->tickSize = w;
    m_d->bestBid = book.bestBid;
    m_d->bestAsk = book.bestAsk;

    const int n = m_d->rowCount;
    const double step = m_d->rowStep();
    std::vector<LadderRow> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[size_t(i)].price = m_d->centerPrice + double(n / 2 + m_d->scrollTicks - i) * step;

    const auto applySide = [&](const QVector<DepthBook::Level>& levels, bool bid) {
        QHash<qint64, uint32_t>& peaks = bid ? m_d->bidPeakSizes : m_d->askPeakSizes;
        const QHash<qint64, int32_t>& prev = bid ? m_d->bidSizes : m_d->askSizes;
        for (const DepthBook::Level& level : levels) {
            if (level.first <= 0)
                continue;
            int row = 0;
            if (!domRowOf(level.first, m_d->centerPrice, n, m_d->scrollTicks, step, row))
                continue;
            const qint64 key = domPriceKey(level.first);
            LadderRow& lr = rows[size_t(row)];
            uint32_t& peak = peaks[key];
            peak = std::max(peak, level.second);
            const int32_t d = rebase ? 0 : int32_t(level.second) - prev.value(key, 0);
            if (bid) {
                lr.bidSize += level.second;
                lr.bidPeak = std::max(lr.bidPeak, peak);
                lr.bidChange = std::clamp(lr.bidChange + d, -999, 999);
                if (d > 0)
                    lr.bidAdded += d;
            } else {
                lr.askSize += level.second;
                lr.askPeak = std::max(lr.askPeak, peak);
                lr.askChange = std::clamp(lr.askChange + d, -999, 999);
                if (d > 0)
                    lr.askAdded += d;
            }
        }
    };
    applySide(book.bids, true);
    applySide(book.asks, false);

    // Rows keep showing the largest size their prices ever held, even while empty.
    if (m_d->tickGroup >= 2) {
        for (auto it = m_d->bidPeakSizes.cbegin(); it != m_d->bidPeakSizes.cend(); ++it) {
            int row = 0;
            if (it.key() > 0 &&
                domRowOf(double(it.key()) / 1000000.0, m_d->centerPrice, n, m_d->scrollTicks, step, row))
                rows[size_t(row)].bidPeak = std::max(rows[size_t(row)].bidPeak, it.value());
        }
        for (auto it = m_d->askPeakSizes.cbegin(); it != m_d->askPeakSizes.cend(); ++it) {
            int row = 0;
            if (it.key() > 0 &&
                domRowOf(double(it.key()) / 1000000.0, m_d->centerPrice, n, m_d->scrollTicks, step, row))
                rows[size_t(row)].askPeak = std::max(rows[size_t(row)].askPeak, it.value());
        }
    } else {
        for (LadderRow& lr : rows) {
            const qint64 key = domPriceKey(lr.price);
            lr.bidPeak = std::max(lr.bidPeak, m_d->bidPeakSizes.value(key, 0));
            lr.askPeak = std::max(lr.askPeak, m_d->askPeakSizes.value(key, 0));
        }
    }

    QHash<qint64, int32_t> curBids;
    QHash<qint64, int32_t> curAsks;
    curBids.reserve(book.bids.size());
    curAsks.reserve(book.asks.size());
    for (const DepthBook::Level& level : book.bids)
        if (level.second > 0 && level.first > 0) {
            const qint64 key = domPriceKey(level.first);
            curBids[key] += int32_t(level.second);
            uint32_t& peak = m_d->bidPeakSizes[key];
            peak = std::max(peak, level.second);
        }
    for (const DepthBook::Level& level : book.asks)
        if (level.second > 0 && level.first > 0) {
            const qint64 key = domPriceKey(level.first);
            curAsks[key] += int32_t(level.second);
            uint32_t& peak = m_d->askPeakSizes[key];
            peak = std::max(peak, level.second);
        }

    if (w > 0 && r > 0 && (m_d->bidPeakSizes.size() > 4000 || m_d->askPeakSizes.size() > 4000)) {
        const double reach = w * std::max(m_d->tickGroup, 1) * (m_d->rowCount + 500);
        const qint64 lo = domPriceKey(r - reach);
        const qint64 hi = domPriceKey(r + reach);
        for (QHash<qint64, uint32_t>* peaks : {&m_d->bidPeakSizes, &m_d->askPeakSizes})
            for (auto it = peaks->begin(); it != peaks->end();)
                it = (it.key() < lo || it.key() > hi) ? peaks->erase(it) : std::next(it);
    }

    if (m_d->depthProfileEnabled) {
        m_d->depthProfileBids.clear();
        m_d->depthProfileAsks.clear();
        for (auto it = curBids.cbegin(); it != curBids.cend(); ++it)
            m_d->depthProfileBids.insert(it.key(), uint32_t(it.value()));
        for (auto it = curAsks.cbegin(); it != curAsks.cend(); ++it)
            m_d->depthProfileAsks.insert(it.key(), uint32_t(it.value()));
        ++m_d->depthProfileVersion;
    }

    double near = 0, mid = 0, wide = 0;
    if (!rebase) {
        const auto pulls = [&](const QHash<qint64, int32_t>& prev, const QHash<qint64, int32_t>& cur, bool bid) {
            for (auto it = prev.cbegin(); it != prev.cend(); ++it) {
                const int32_t gone = it.value() - cur.value(it.key(), 0);
                if (gone >= 6)
                    m_d->pullEvents.push_front({double(it.key()) / 1000000.0, double(gone), bid, now});
            }
        };
        pulls(m_d->bidSizes, curBids, true);
        pulls(m_d->askSizes, curAsks, false);
        while (m_d->pullEvents.size() > 200)
            m_d->pullEvents.pop_back();

        const auto flow = [&](const QHash<qint64, int32_t>& prev, const QHash<qint64, int32_t>& cur) {
            const auto add = [&](qint64 key, double d) {
                const double price = double(key) / 1000000.0;
                const long long ticks = std::llround(std::fabs(price - book.mid) / w);
                if (ticks <= 15) {
                    near += d;
                    mid += d;
                    wide += d;
                } else if (ticks <= 20) {
                    mid += d;
                    wide += d;
                } else if (ticks <= 100) {
                    wide += d;
                }
            };
            for (auto it = cur.cbegin(); it != cur.cend(); ++it)
                add(it.key(), double(it.value() - prev.value(it.key(), 0)));
            for (auto it = prev.cbegin(); it != prev.cend(); ++it)
                if (!cur.contains(it.key()))
                    add(it.key(), -double(it.value()));
        };
        flow(m_d->bidSizes, curBids);
        flow(m_d->askSizes, curAsks);
    }
    // A re-based frame says nothing about refills or runs, so the detector never sees it.
    if (!rebase && m_d->flowDetector.config.enabled) {
        m_d->flowDetector.beginFrame();
        for (auto it = curBids.cbegin(); it != curBids.cend(); ++it)
            m_d->flowDetector.observeLevel(it.key(), true, double(it.value()), now);
        for (auto it = curAsks.cbegin(); it != curAsks.cend(); ++it)
            m_d->flowDetector.observeLevel(it.key(), false, double(it.value()), now);
        m_d->flowDetector.endFrame(book.bestBid, book.bestAsk, w, now);
        if (!m_d->flowDetector.marks.empty())
            m_d->flowMarksMs = now;
    }
    m_d->bookFlowNear = 0.85 * m_d->bookFlowNear + 0.15 * near;
    m_d->bookFlowMid = 0.85 * m_d->bookFlowMid + 0.15 * mid;
    m_d->bookFlowWide = 0.85 * m_d->bookFlowWide + 0.15 * wide;
    m_d->bookFlowScale = std::max({0.9995 * m_d->bookFlowScale, std::fabs(m_d->bookFlowNear),
                                   std::fabs(m_d->bookFlowMid), std::fabs(m_d->bookFlowWide), 1.0});

    m_d->bidSizes = std::move(curBids);
    m_d->askSizes = std::move(curAsks);
    m_d->rows = std::move(rows);
    m_d->bookMid = book.mid;
    m_d->lastBookChangeMs = now - domStaleAgeOffset();
    m_d->sessionVwap = m_d->sessionVolume > 0 ? m_d->sessionPriceVolume / m_d->sessionVolume : 0.0;

    if (!m_d->hasBook) {
        m_d->hasBook = true;
        m_d->sessionVwap = 0.0;
        m_d->sessionPocPrice = 0.0;
        m_d->latchDirty = true;
        logFormatted(LogLevel::Info, "DomV2Window: real depth flowing ({}: {} bids / {} asks, bid={} ask={}{})",
                     m_d->symbol.toStdString(), book.bids.size(), book.asks.size(), book.bestBid, book.bestAsk,
                     book.swapped ? ", feed sides auto-corrected" : "");
        m_d->layoutValid = false;
        update();
        return;
    }
    m_d->needsRepaint = true;
    if (m_d->scrollFrac == 0.0 && !m_d->pointer.scrolling(now) &&
        now - m_d->lastLayoutInvalidateMs > 49 && m_d->scrollTicks != 0) {
        m_d->layoutValid = false;
        m_d->lastLayoutInvalidateMs = now;
        ++m_d->layoutInvalidations;
    }
}

void DomV2Window::refreshAggregateLatch(int64_t nowMs) {
    const int64_t s = nowMs / 1000;
    const bool emptyLatch = m_d->latchedProfile.isEmpty() && !m_d->sessionProfile.isEmpty();
    if (!(m_d->latchDirty || emptyLatch || fixedNowMsRef() != 0 || s != m_d->latchSecond))
        return;
    const bool fresh = m_d->latchDirty || m_d->printsSinceLatch || emptyLatch;
    m_d->latchSecond = s;
    m_d->latchDirty = false;
    m_d->printsSinceLatch = false;
    if (fresh)
        ++m_d->latchGeneration;
    m_d->latchedProfile = m_d->sessionProfile;
    // With a delta reset in force the painted profile is what traded since: the baseline is
    // taken off each price, never below zero.
    if (m_d->deltaBaselineActive)
        for (auto it = m_d->deltaBaseline.cbegin(); it != m_d->deltaBaseline.cend(); ++it) {
            const auto found = m_d->latchedProfile.find(it.key());
            if (found == m_d->latchedProfile.end())
                continue;
            found->buy = std::max(0.0, found->buy - it->buy);
            found->sell = std::max(0.0, found->sell - it->sell);
        }
    m_d->latchedVwap = m_d->sessionVwap;
    const int64_t coveredFromMs = m_d->seed.coveredFromMs();
    m_d->sessionLines.latch(m_d->seed.state(),
                            coveredFromMs > 0 ? std::max<int64_t>(0, m_d->liveStartMs - coveredFromMs) : 0);
}

} // namespace quorvane
