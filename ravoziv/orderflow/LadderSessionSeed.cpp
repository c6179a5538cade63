// The session seed's chunk walk and the process-wide slot that lets one ladder seed at a time.
#include "orderflow/LadderSessionSeed.h"

#include <QPointer>

#include <algorithm>

#include "core/Logging.h"
#include "data/HistoricalTickFetcher.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomLadderRules.h"

namespace quorvane {

namespace {

// With the budget of 96 below, chunks of 900000 ms (15 minutes) can reach back 24 hours at most.
constexpr int64_t kSeedChunkMs = 900000;
// Both the first chunk's end in begin and the cutoff in foldTicks subtract this gap, so the two
// edges agree.
constexpr int64_t kSeedLiveGapMs = 2000;
constexpr int32_t kSeedChunkBudget = 96;
constexpr int32_t kSeedEmptyChunksBeforeGivingUp = 7;

// The slot and the wait list hold QPointers, which turn null when a seed is destroyed, so neither
// can be left with a dangling entry.
QPointer<LadderSessionSeed>& seedSlot() {
    static QPointer<LadderSessionSeed> holder;
    return holder;
}

QList<QPointer<LadderSessionSeed>>& seedWaitList() {
    static QList<QPointer<LadderSessionSeed>> list;
    return list;
}

} // namespace

LadderSessionSeed::LadderSessionSeed(std::function<void(const HistoricalTick&)> fold, QObject* owner)
    : QObject(owner), m_fold(std::move(fold)), m_owner(owner) {}

LadderSessionSeed::~LadderSessionSeed() {
    // A closing ladder hands the slot on to the next one waiting.
    m_state = State::Idle;
    releaseSlot();
}

QObject* LadderSessionSeed::slotHolder() { return seedSlot() ? seedSlot()->m_owner : nullptr; }

bool LadderSessionSeed::arm(const QString& symbol) {
    if (m_symbol == symbol && m_state != State::Idle)
        return false;
    m_symbol = symbol;
    // A queued seed is already in the Seeding state; releaseSlot relies on that to tell a live
    // waiter from one that was stopped.
    m_state = State::Seeding;
    m_gotTicks = false;
    m_emptyChunks = 0;
    m_cutShort = false;
    LadderSessionSeed* holder = seedSlot().data();
    if (holder && holder != this) {
        bool queued = false;
        // A seed armed again while it waits keeps its place in the queue rather than taking a
        // second one.
        for (const QPointer<LadderSessionSeed>& w : seedWaitList())
            queued = queued || w.data() == this;
        if (!queued)
            seedWaitList().append(this);
        return true;
    }
    seedSlot() = this;
    m_holdsSlot = true;
    begin();
    return true;
}

void LadderSessionSeed::stop() {
    if (m_fetcher)
        m_fetcher->abort();
    m_state = State::Idle;
    // With the symbol cleared and the state idle, the same symbol can be armed again.
    m_symbol.clear();
    releaseSlot();
}

void LadderSessionSeed::idle() {
    m_state = State::Idle;
    m_symbol.clear();
    m_gotTicks = false;
    m_emptyChunks = 0;
    m_cutShort = false;
    m_chunksLeft = 0;
    m_coveredFromMs = 0;
    if (m_fetcher)
        m_fetcher->abort();
    releaseSlot();
}

void LadderSessionSeed::begin() {
    const int64_t now = domNowMs();
    if (m_liveStartMs < 1)
        m_liveStartMs = now;
    m_sessionStartMs = DomLadderRules::sessionStartMsFor(now);
    // The walk starts just before the live prints: with a live start of 09:50:00 and a seed begun
    // at 10:00:00, the cursor stands at 09:49:58.
    m_cursorMs = m_coveredFromMs = std::min(now, m_liveStartMs) - kSeedLiveGapMs;
    m_chunksLeft = kSeedChunkBudget;
    // The session opened at or after the cursor, so there is nothing earlier to fetch and the seed
    // ends without a request.
    if (m_sessionStartMs >= m_cursorMs) {
        m_coveredFromMs = m_sessionStartMs;
        m_state = m_cutShort ? State::Partial : State::Complete;
        finish();
        return;
    }
    // One fetcher serves all later seeds, so its signals are connected once; as a child of the
    // seed it is destroyed with it.
    if (!m_fetcher) {
        m_fetcher = new HistoricalTickFetcher(this);
        connect(m_fetcher, &HistoricalTickFetcher::windowReady, this,
                [this](const QString& symbol, qint64 from, qint64, const QList<HistoricalTick>& ticks, bool truncated,
                       bool clamped) { onWindowReady(symbol, from, ticks, truncated, clamped); });
        connect(m_fetcher, &HistoricalTickFetcher::windowFailed, this,
                [this](const QString& symbol, qint64, qint64, int status, const QString& error) {
                    onWindowFailed(symbol, status, error);
                });
    }
    requestChunk();
}

void LadderSessionSeed::requestChunk() {
    --m_chunksLeft;
    // Chunks join end to end and the last is shortened to the open: with the open at 18:00 and the
    // cursor at 18:20, the requests are 18:05 to 18:20, then 18:00 to 18:05.
    const int64_t end = m_cursorMs;
    const int64_t start = std::max(m_sessionStartMs, m_cursorMs - kSeedChunkMs);
    m_cursorMs = start;
    m_fetcher->fetchWindow(m_symbol, start, end);
}

void LadderSessionSeed::fetchNextChunk() {
    if (!m_fetcher)
        return;
    // The budget ran out before the walk reached the open.
    if (m_chunksLeft < 1) {
        m_state = m_gotTicks ? State::Partial : State::SinceOpen;
        finish();
        return;
    }
    if (m_sessionStartMs < m_cursorMs) {
        requestChunk();
        return;
    }
    if (m_cutShort && m_gotTicks)
        m_state = State::Partial;
    else
        m_state = m_gotTicks ? State::Complete : State::SinceOpen;
    finish();
}

void LadderSessionSeed::onWindowReady(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks,
                                      bool truncated, bool clamped) {
    // An answer that arrives after the seed has ended, or for another symbol, must not reach the
    // statistics.
    if (m_state != State::Seeding || symbol.compare(m_symbol, Qt::CaseInsensitive) != 0)
        return;
    foldTicks(ticks);
    // This state is used only if the chunk reaches the open. An empty chunk after earlier ticks
    // leaves it at Complete.
    State provisional = State::Complete;
    if (!ticks.isEmpty()) {
        m_gotTicks = true;
        m_emptyChunks = 0;
    } else if (!m_gotTicks) {
        // Seven empty chunks are let pass and the eighth ends the seed, two hours back without a
        // print. Once a tick has come, empty chunks no longer count.
        if (m_emptyChunks >= kSeedEmptyChunksBeforeGivingUp) {
            end(State::SinceOpen);
            return;
        }
        ++m_emptyChunks;
        provisional = State::SinceOpen;
    }
    if (truncated || clamped) {
        // The server cut the answer short: what came counts, but the session is not covered.
        m_cutShort = true;
        // Returning before the covered start moves keeps the cut chunk out of the reported span.
        m_state = State::Partial;
        finish();
        return;
    }
    m_coveredFromMs = fromMs;
    if (m_sessionStartMs < fromMs)
        fetchNextChunk();
    else
        end(provisional);
}

void LadderSessionSeed::onWindowFailed(const QString& symbol, int httpStatus, const QString& error) {
    if (m_state != State::Seeding || symbol.compare(m_symbol, Qt::CaseInsensitive) != 0)
        return;
    logFormatted(LogLevel::Info, "DomV2Window: session VWAP seed stopped ({}: http {} - {}), covered {} min of session",
                 m_symbol.toStdString(), httpStatus, error.toStdString(), (m_liveStartMs - m_coveredFromMs) / 60000);
    // A failed request is not retried; what was folded so far stays and decides the state.
    m_state = m_gotTicks ? State::Partial : State::SinceOpen;
    finish();
}

void LadderSessionSeed::foldTicks(const QList<HistoricalTick>& ticks) {
    bool counted = false;
    // Prints from this edge onward are skipped, so a print the ladder counted live is not folded a
    // second time.
    const int64_t liveEdge = m_liveStartMs - kSeedLiveGapMs;
    for (const HistoricalTick& t : ticks) {
        // The fetcher kept only the symbol's prices: 0 is none, crude's may be below zero.
        if (t.price == 0 || !(t.size > 0) || t.timeMs < m_sessionStartMs || t.timeMs >= liveEdge)
            continue;
        counted = true;
        if (m_fold)
            m_fold(t);
    }
    // One signal covers the whole batch, and none is sent when every tick was filtered out.
    if (counted)
        emit folded();
}

void LadderSessionSeed::end(State state) {
    m_state = (m_cutShort && state == State::Complete) ? State::Partial : state;
    finish();
}

void LadderSessionSeed::finish() {
    m_chunksLeft = 0;
    if (m_fetcher)
        m_fetcher->abort();
    // Callers set the state before finish, so listeners read the final one here, while the seed
    // still holds the slot.
    emit changed();
    releaseSlot();
}

void LadderSessionSeed::releaseSlot() {
    if (!m_holdsSlot)
        return;
    // The flag drops first, so a repeated call returns at once and cannot hand the slot on twice.
    m_holdsSlot = false;
    if (seedSlot().data() == this)
        seedSlot().clear();
    auto& waiting = seedWaitList();
    while (!waiting.isEmpty()) {
        QPointer<LadderSessionSeed> next = waiting.takeFirst();
        if (!next || next->m_state != State::Seeding)
            continue;
        seedSlot() = next;
        next->m_holdsSlot = true;
        // If the next seed has nothing to fetch, its begin ends at once and its own release serves
        // the rest of the queue; this loop must therefore stop after one.
        next->begin();
        break;
    }
}

} // namespace quorvane
