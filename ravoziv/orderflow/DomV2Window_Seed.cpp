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
#include "orderflow/DomV2WindowState.h"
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
    if (on == m_d->liveBackfillEnabled)
        return;
    m_d->liveBackfillEnabled = on;
    if (!on) {
        if (m_d->seedFetcher)
            m_d->seedFetcher->abort();
        if (m_d->backfillFetcher)
            m_d->backfillFetcher->abort();
        m_d->sessionSeed = SessSeed::Idle;
        m_d->seedSymbol.clear();
        m_d->releaseSessionSeedSlot();
        m_d->latchDirty = true;
    }
}

void DomV2Window::armSessionSeed() {
    if (!m_d->liveBackfillEnabled || fixedNowMsRef() != 0 || m_d->symbol.isEmpty())
        return;
    if (currentAuthToken().isEmpty())
        return;
    if (m_d->seedSymbol == m_d->symbol && m_d->sessionSeed != SessSeed::Idle)
        return;
    m_d->seedSymbol = m_d->symbol;
    m_d->sessionSeed = SessSeed::Seeding;
    m_d->seedGotTicks = false;
    m_d->seedEmptyChunks = 0;
    m_d->seedCutShort = false;
    m_d->latchDirty = true;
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
    m_d->holdsSeedSlot = true;
    m_d->beginSessionSeed();
}

void DomV2Window::State::beginSessionSeed() {
    const int64_t now = domNowMs();
    if (liveStartMs < 1)
        liveStartMs = now;
    sessionStartMs = sessionStartMsFor(now);
    seedCursorMs = seedCoveredFromMs = std::min(now, liveStartMs) - kSeedLiveGapMs;
    seedChunksLeft = kSeedChunkBudget;
    if (sessionStartMs >= seedCursorMs) {
        seedCoveredFromMs = sessionStartMs;
        sessionSeed = seedCutShort ? SessSeed::Partial : SessSeed::Complete;
        finishSessionSeed();
        return;
    }
    if (!seedFetcher) {
        seedFetcher = new HistoricalTickFetcher(owner);
        QObject::connect(seedFetcher, &HistoricalTickFetcher::windowReady, owner,
                         [this](const QString& symbol, qint64 from, qint64, const QList<HistoricalTick>& ticks,
                                bool truncated,
                                bool clamped) { owner->onSeedWindowReady(symbol, from, ticks, truncated, clamped); });
        QObject::connect(seedFetcher, &HistoricalTickFetcher::windowFailed, owner,
                         [this](const QString& symbol, qint64, qint64, int status, const QString& error) {
                             owner->onSeedWindowFailed(symbol, status, error);
                         });
    }
    requestSeedChunk();
}

void DomV2Window::State::requestSeedChunk() {
    --seedChunksLeft;
    const int64_t end = seedCursorMs;
    const int64_t start = std::max(sessionStartMs, seedCursorMs - kSeedChunkMs);
    seedCursorMs = start;
    seedFetcher->fetchWindow(seedSymbol, start, end);
}

void DomV2Window::State::fetchNextSessionSeedChunk() {
    if (!seedFetcher)
        return;
    if (seedChunksLeft < 1) {
        sessionSeed = seedGotTicks ? SessSeed::Partial : SessSeed::SinceOpen;
        finishSessionSeed();
        return;
    }
    if (sessionStartMs < seedCursorMs) {
        requestSeedChunk();
        return;
    }
    if (seedCutShort && seedGotTicks)
        sessionSeed = SessSeed::Partial;
    else
        sessionSeed = seedGotTicks ? SessSeed::Complete : SessSeed::SinceOpen;
    finishSessionSeed();
}

void DomV2Window::onSeedWindowReady(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks,
                                    bool truncated, bool clamped) {
    if (m_d->sessionSeed != SessSeed::Seeding || symbol.compare(m_d->seedSymbol, Qt::CaseInsensitive) != 0 ||
        symbol.compare(m_d->symbol, Qt::CaseInsensitive) != 0)
        return;
    m_d->applySessionSeedTicks(ticks);
    SessSeed provisional = SessSeed::Complete;
    if (!ticks.isEmpty()) {
        m_d->seedGotTicks = true;
        m_d->seedEmptyChunks = 0;
    } else if (!m_d->seedGotTicks) {
        if (m_d->seedEmptyChunks >= 7) {
            m_d->endSessionSeed(SessSeed::SinceOpen);
            return;
        }
        ++m_d->seedEmptyChunks;
        provisional = SessSeed::SinceOpen;
    }
    if (truncated || clamped) {
        // The server cut the answer short: what came counts, but the session is not covered.
        m_d->seedCutShort = true;
        m_d->sessionSeed = SessSeed::Partial;
        m_d->finishSessionSeed();
        return;
    }
    m_d->seedCoveredFromMs = fromMs;
    if (m_d->sessionStartMs < fromMs)
        m_d->fetchNextSessionSeedChunk();
    else
        m_d->endSessionSeed(provisional);
}

void DomV2Window::onSeedWindowFailed(const QString& symbol, int httpStatus, const QString& error) {
    if (m_d->sessionSeed != SessSeed::Seeding || symbol.compare(m_d->seedSymbol, Qt::CaseInsensitive) != 0)
        return;
    logFormatted(LogLevel::Info, "DomV2Window: session VWAP seed stopped ({}: http {} - {}), covered {} min of session",
                 m_d->seedSymbol.toStdString(), httpStatus, error.toStdString(),
                 (m_d->liveStartMs - m_d->seedCoveredFromMs) / 60000);
    m_d->sessionSeed = m_d->seedGotTicks ? SessSeed::Partial : SessSeed::SinceOpen;
    m_d->finishSessionSeed();
}

void DomV2Window::State::applySessionSeedTicks(const QList<HistoricalTick>& ticks) {
    bool counted = false;
    const int64_t liveEdge = liveStartMs - kSeedLiveGapMs;
    for (const HistoricalTick& t : ticks) {
        if (!(t.price > 0) || !(t.size > 0) || t.timeMs < sessionStartMs || t.timeMs >= liveEdge)
            continue;
        counted = true;
        sessionPriceVolume += t.price * t.size;
        sessionVolume += t.size;
        addToSessionProfile(t.price, t.size, t.buy, t.timeMs, true);
    }
    if (!counted)
        return;
    if (sessionVolume > 0)
        sessionVwap = sessionPriceVolume / sessionVolume;
    latchDirty = true;
    needsRepaint = true;
    owner->update();
}

void DomV2Window::State::endSessionSeed(SessSeed state) {
    sessionSeed = (seedCutShort && state == SessSeed::Complete) ? SessSeed::Partial : state;
    finishSessionSeed();
}

void DomV2Window::State::finishSessionSeed() {
    seedChunksLeft = 0;
    if (seedFetcher)
        seedFetcher->abort();
    latchDirty = true;
    needsRepaint = true;
    owner->update();
    releaseSessionSeedSlot();
}

void DomV2Window::State::idleSessionSeed() {
    sessionSeed = SessSeed::Idle;
    seedSymbol.clear();
    seedGotTicks = false;
    seedEmptyChunks = 0;
    seedCutShort = false;
    seedChunksLeft = 0;
    seedCoveredFromMs = 0;
    if (seedFetcher)
        seedFetcher->abort();
    releaseSessionSeedSlot();
}

void DomV2Window::State::releaseSessionSeedSlot() {
    if (!holdsSeedSlot)
        return;
    holdsSeedSlot = false;
    if (seedSlot().data() == owner)
        seedSlot().clear();
    auto& waiting = seedWaitList();
    while (!waiting.isEmpty()) {
        QPointer<DomV2Window> next = waiting.takeFirst();
        if (!next || next->m_d->sessionSeed != SessSeed::Seeding)
            continue;
        seedSlot() = next;
        next->m_d->holdsSeedSlot = true;
        next->m_d->beginSessionSeed();
        break;
    }
}

} // namespace quorvane
