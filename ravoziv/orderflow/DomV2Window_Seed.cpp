// The session seed: live prints only cover the time since the ladder began listening, so the
// ladder asks for the session's earlier ticks in 15-minute chunks, walking back to the 18:00
// New York open, and folds them into the same statistics. One ladder in the process seeds at
// a time; the others wait their turn in a queue.
#include <QPointer>
#include <QTimer>

#include <cmath>

#include "core/Logging.h"
#include "data/HistoricalTickFetcher.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "services/AuthToken.h"

namespace quorvane {

namespace {

constexpr int64_t kSeedChunkMs = 900000;
constexpr int64_t kSeedLiveGapMs = 2000;
constexpr int32_t kSeedChunkBudget = 96;

QPointer<DomV2Window>& seedSlot() {
    static QPointer<DomV2Window> holder;
    return holder;
}

QList<QPointer<DomV2Window>>& seedWaitList() {
    static QList<QPointer<DomV2Window>> list;
    return list;
}

} // namespace

DomV2Window* DomV2Window::seedSlotHolder() { return seedSlot().data(); }

void DomV2Window::setLiveBackfillEnabled(bool on) {
    if (on == m_liveBackfillEnabled)
        return;
    m_liveBackfillEnabled = on;
    if (!on) {
        if (m_seedFetcher)
            m_seedFetcher->abort();
        if (m_backfillFetcher)
            m_backfillFetcher->abort();
        m_sessionSeed = SessSeed::Idle;
        m_seedSymbol.clear();
        releaseSessionSeedSlot();
        m_latchDirty = true;
    }
}

void DomV2Window::armSessionSeed() {
    if (!m_liveBackfillEnabled || fixedNowMsRef() != 0 || m_symbol.isEmpty())
        return;
    if (currentAuthToken().isEmpty())
        return;
    if (m_seedSymbol == m_symbol && m_sessionSeed != SessSeed::Idle)
        return;
    m_seedSymbol = m_symbol;
    m_sessionSeed = SessSeed::Seeding;
    m_seedGotTicks = false;
    m_seedEmptyChunks = 0;
    m_seedCutShort = false;
    m_latchDirty = true;
    DomV2Window* holder = seedSlot().data();
    if (holder && holder != this) {
        bool queued = false;
        for (const QPointer<DomV2Window>& w : seedWaitList())
            queued = queued || w.data() == this;
        if (!queued)
            seedWaitList().append(this);
        return;
    }
    seedSlot() = this;
    m_holdsSeedSlot = true;
    beginSessionSeed();
}

void DomV2Window::beginSessionSeed() {
    const int64_t now = domNowMs();
    if (m_liveStartMs < 1)
        m_liveStartMs = now;
    m_sessionStartMs = sessionStartMsFor(now);
    m_seedCursorMs = m_seedCoveredFromMs = std::min(now, m_liveStartMs) - kSeedLiveGapMs;
    m_seedChunksLeft = kSeedChunkBudget;
    if (m_sessionStartMs >= m_seedCursorMs) {
        m_seedCoveredFromMs = m_sessionStartMs;
        m_sessionSeed = m_seedCutShort ? SessSeed::Partial : SessSeed::Complete;
        finishSessionSeed();
        return;
    }
    if (!m_seedFetcher) {
        m_seedFetcher = new HistoricalTickFetcher(this);
        connect(m_seedFetcher, &HistoricalTickFetcher::windowReady, this,
                [this](const QString& symbol, qint64 from, qint64, const QList<HistoricalTick>& ticks, bool truncated,
                       bool clamped) { onSeedWindowReady(symbol, from, ticks, truncated, clamped); });
        connect(m_seedFetcher, &HistoricalTickFetcher::windowFailed, this,
                [this](const QString& symbol, qint64, qint64, int status, const QString& error) {
                    onSeedWindowFailed(symbol, status, error);
                });
    }
    requestSeedChunk();
}

void DomV2Window::requestSeedChunk() {
    --m_seedChunksLeft;
    const int64_t end = m_seedCursorMs;
    const int64_t start = std::max(m_sessionStartMs, m_seedCursorMs - kSeedChunkMs);
    m_seedCursorMs = start;
    m_seedFetcher->fetchWindow(m_seedSymbol, start, end);
}

void DomV2Window::fetchNextSessionSeedChunk() {
    if (!m_seedFetcher)
        return;
    if (m_seedChunksLeft < 1) {
        m_sessionSeed = m_seedGotTicks ? SessSeed::Partial : SessSeed::SinceOpen;
        finishSessionSeed();
        return;
    }
    if (m_sessionStartMs < m_seedCursorMs) {
        requestSeedChunk();
        return;
    }
    if (m_seedCutShort && m_seedGotTicks)
        m_sessionSeed = SessSeed::Partial;
    else
        m_sessionSeed = m_seedGotTicks ? SessSeed::Complete : SessSeed::SinceOpen;
    finishSessionSeed();
}

void DomV2Window::onSeedWindowReady(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks,
                                    bool truncated, bool clamped) {
    if (m_sessionSeed != SessSeed::Seeding || symbol.compare(m_seedSymbol, Qt::CaseInsensitive) != 0 ||
        symbol.compare(m_symbol, Qt::CaseInsensitive) != 0)
        return;
    applySessionSeedTicks(ticks);
    SessSeed provisional = SessSeed::Complete;
    if (!ticks.isEmpty()) {
        m_seedGotTicks = true;
        m_seedEmptyChunks = 0;
    } else if (!m_seedGotTicks) {
        if (m_seedEmptyChunks >= 7) {
            endSessionSeed(SessSeed::SinceOpen);
            return;
        }
        ++m_seedEmptyChunks;
        provisional = SessSeed::SinceOpen;
    }
    if (truncated || clamped) {
        // The server cut the answer short: what came counts, but the session is not covered.
        m_seedCutShort = true;
        m_sessionSeed = SessSeed::Partial;
        finishSessionSeed();
        return;
    }
    m_seedCoveredFromMs = fromMs;
    if (m_sessionStartMs < fromMs)
        fetchNextSessionSeedChunk();
    else
        endSessionSeed(provisional);
}

void DomV2Window::onSeedWindowFailed(const QString& symbol, int httpStatus, const QString& error) {
    if (m_sessionSeed != SessSeed::Seeding || symbol.compare(m_seedSymbol, Qt::CaseInsensitive) != 0)
        return;
    logFormatted(LogLevel::Info, "DomV2Window: session VWAP seed stopped ({}: http {} - {}), covered {} min of session",
                 m_seedSymbol.toStdString(), httpStatus, error.toStdString(),
                 (m_liveStartMs - m_seedCoveredFromMs) / 60000);
    m_sessionSeed = m_seedGotTicks ? SessSeed::Partial : SessSeed::SinceOpen;
    finishSessionSeed();
}

void DomV2Window::applySessionSeedTicks(const QList<HistoricalTick>& ticks) {
    bool counted = false;
    const int64_t liveEdge = m_liveStartMs - kSeedLiveGapMs;
    for (const HistoricalTick& t : ticks) {
        if (!(t.price > 0) || !(t.size > 0) || t.timeMs < m_sessionStartMs || t.timeMs >= liveEdge)
            continue;
        counted = true;
        m_sessionPriceVolume += t.price * t.size;
        m_sessionVolume += t.size;
        addToSessionProfile(t.price, t.size, t.buy, t.timeMs, true);
    }
    if (!counted)
        return;
    if (m_sessionVolume > 0)
        m_sessionVwap = m_sessionPriceVolume / m_sessionVolume;
    m_latchDirty = true;
    m_needsRepaint = true;
    update();
}

void DomV2Window::endSessionSeed(SessSeed state) {
    m_sessionSeed = (m_seedCutShort && state == SessSeed::Complete) ? SessSeed::Partial : state;
    finishSessionSeed();
}

void DomV2Window::finishSessionSeed() {
    m_seedChunksLeft = 0;
    if (m_seedFetcher)
        m_seedFetcher->abort();
    m_latchDirty = true;
    m_needsRepaint = true;
    update();
    releaseSessionSeedSlot();
}

void DomV2Window::idleSessionSeed() {
    m_sessionSeed = SessSeed::Idle;
    m_seedSymbol.clear();
    m_seedGotTicks = false;
    m_seedEmptyChunks = 0;
    m_seedCutShort = false;
    m_seedChunksLeft = 0;
    m_seedCoveredFromMs = 0;
    if (m_seedFetcher)
        m_seedFetcher->abort();
    releaseSessionSeedSlot();
}

void DomV2Window::releaseSessionSeedSlot() {
    if (!m_holdsSeedSlot)
        return;
    m_holdsSeedSlot = false;
    if (seedSlot().data() == this)
        seedSlot().clear();
    auto& waiting = seedWaitList();
    while (!waiting.isEmpty()) {
        QPointer<DomV2Window> next = waiting.takeFirst();
        if (!next || next->m_sessionSeed != SessSeed::Seeding)
            continue;
        seedSlot() = next;
        next->m_holdsSeedSlot = true;
        next->beginSessionSeed();
        break;
    }
}

} // namespace quorvane
