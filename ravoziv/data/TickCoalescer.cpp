// Drop-oldest event lanes between the producers (stream thread, GUI thread) and the GUI.
#include "data/TickCoalescer.h"

#include <QElapsedTimer>
#include <QMetaMethod>
#include <algorithm>
#include <new>
#include <utility>

#include "core/FrameClock.h"
#include "data/MpmcDropRing.h"

namespace quorvane {

namespace {

std::atomic<uint64_t> g_nextCoalescer{1};

} // namespace

constinit thread_local TickCoalescer::LaneCache t_tickLane QUORVANE_RING_THREAD_STORAGE;

struct TickCoalescer::Lanes {
    // The stream thread and the GUI thread are the producers in the application; a couple
    // more leave room for tools and tests before threads start to share.
    static constexpr int kOwned = 4;
    struct Lane {
        std::atomic<uint64_t> owner{0};
        std::atomic<DropOldestRing<TickEvent>*> ring{nullptr};
    };
    Lane owned[kOwned];
    std::atomic<MpmcDropRing<TickEvent>*> shared{nullptr};
    int next = 0; // the lane the next drain starts with, so no lane waits behind a busy one

    ~Lanes() {
        for (Lane& l : owned)
            delete l.ring.load(std::memory_order_acquire);
        delete shared.load(std::memory_order_acquire);
    }
};

TickCoalescer::TickCoalescer(uint64_t capacity, int rateHz, QObject* parent)
    : QObject(parent), m_id(g_nextCoalescer.fetch_add(1, std::memory_order_relaxed)),
      m_capacity(capacity < 1 ? 1 : capacity), m_lanes(std::make_unique<Lanes>()),
      m_rateHz(std::clamp(rateHz, 10, 240)), m_timer(new FrameTimer(this)) {
    qRegisterMetaType<TickEvent>("quorvane::TickEvent");
    qRegisterMetaType<TickBatch>("quorvane::TickBatch");
    // A rate faster than the frames (a period under a half frame) keeps its own milliseconds.
    const bool onFrames = frames::paceKeepsToFrames(intervalMs());
    m_timer->setOnFrames(onFrames);
    m_timer->setInterval(intervalMs());
    connect(m_timer, &FrameTimer::timeout, this, &TickCoalescer::onDrainTimer);
    m_timer->start();
    m_clock.start();
    // Without the pipe the coalescer still drains on its timer, every period.
    if (m_wake.open(this, [this] { drainWhenDue(); })) {
        m_dueTimer = new FrameTimer(this);
        m_dueTimer->setSingleShot(true);
        m_dueTimer->setOnFrames(onFrames);
        // Armed for the period's end, and the frame it wakes on is no sooner: it drains.
        connect(m_dueTimer, &FrameTimer::timeout, this, [this] { drainStartingThePeriod(); });
    }
}

TickCoalescer::~TickCoalescer() = default;

int TickCoalescer::intervalMs() const { return 1000 / m_rateHz; }

int TickCoalescer::tickMs() const { return m_timer->isActive() ? m_timer->interval() : 0; }

// GUI side, woken by a push into a quiet coalescer. Its receivers take the events at the display
// rate, so a wake inside a period of the last batch waits for the period's end (the events of
// that time come together); a drain here starts the timer's period afresh.
void TickCoalescer::drainWhenDue() {
    const qint64 period = qint64(intervalMs()) * 1000000;
    const qint64 since = m_clock.nsecsElapsed() - m_lastBatchNs;
    if (m_lastBatchNs >= 0 && since < period) {
        if (m_dueTimer && !m_dueTimer->isActive())
            m_dueTimer->start(int((period - since + 999999) / 1000000));
        return;
    }
    drainStartingThePeriod();
}

// The period starts afresh with a drain that leaves the timer running: one that reads the lanes
// empty puts the coalescer back to sleep, and arming the timer before it only to stop it again
// moved the frame clock's wake there and back on every quiet event.
void TickCoalescer::drainStartingThePeriod() {
    m_freshPeriod = true;
    onDrainTimer();
    if (std::exchange(m_freshPeriod, false))
        startPeriod();
}

void TickCoalescer::startPeriod() {
    ++m_periodStarts;
    m_timer->start(intervalMs());
}

uint64_t TickCoalescer::capacity() const { return m_capacity; }

// The calling thread's first push here (or its first since it pushed into another
// coalescer): find or claim its lane. A claimed lane's ring is made once, by its owner,
// and published before the owner's first element.
const TickCoalescer::LaneCache& TickCoalescer::laneFirstTime() noexcept {
    const uint64_t me = ringProducerToken(); // never 0, never reused
    for (Lanes::Lane& lane : m_lanes->owned) {
        uint64_t owner = lane.owner.load(std::memory_order_relaxed);
        if (owner == 0 && lane.owner.compare_exchange_strong(owner, me, std::memory_order_relaxed)) {
            lane.ring.store(new DropOldestRing<TickEvent>(m_capacity), std::memory_order_release);
            owner = me;
        }
        if (owner == me) {
            t_tickLane = {m_id, lane.ring.load(std::memory_order_relaxed), nullptr};
            return t_tickLane;
        }
    }
    MpmcDropRing<TickEvent>* shared = m_lanes->shared.load(std::memory_order_acquire);
    if (!shared) {
        auto* made = new MpmcDropRing<TickEvent>(m_capacity < 2 ? 2 : m_capacity);
        if (m_lanes->shared.compare_exchange_strong(shared, made, std::memory_order_acq_rel))
            shared = made;
        else
            delete made;
    }
    // Lanes are never given back, so a thread that found none keeps to the shared ring.
    t_tickLane = {m_id, nullptr, shared};
    return t_tickLane;
}

// Room for a whole drain. The last drain's storage is written again when every receiver has
// let it go: its pages are warm, where a fresh half-megabyte block would be faulted in page by
// page. A batch still held (a queued receiver's copy) is left to its holder.
TickBatch TickCoalescer::takeBatchStorage() {
    TickBatch batch = std::move(m_spare);
    m_spare = TickBatch();
    if (batch.m_events && batch.m_events.use_count() == 1) {
        // The count fell to one when the last other holder let go, maybe on another thread: its
        // reads of the events come before the writes of this drain.
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        // Raw storage: the drain copies each event in whole, so zeroing it first would be a
        // second pass over half a megabyte for nothing.
        constexpr std::align_val_t kLine{64};
        auto* events = static_cast<TickEvent*>(::operator new(sizeof(TickEvent) * kMaxPerDrain, kLine));
        batch.m_events = std::shared_ptr<TickEvent[]>(events, [](TickEvent* p) { ::operator delete(p, kLine); });
    }
    batch.m_size = 0;
    return batch;
}

int TickCoalescer::onDrainTimer() {
    if (m_dueTimer)
        m_dueTimer->stop();
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    // Events leave a lane a run at a time, which costs one claim of its read index per run;
    // lanes take turns so a flooding producer cannot hold back another's events.
    constexpr int kRun = 64;
    constexpr int kLanes = Lanes::kOwned + 1;
    // Taken out of `m_spare` for the drain, so a receiver that drains again meanwhile gets
    // storage of its own.
    TickBatch batch = takeBatchStorage();
    TickEvent* out = batch.m_events.get();
    Lanes& lanes = *m_lanes;
    // Until every lane is found empty in a row, or the drain is full.
    const auto popLanes = [&] {
        int idle = 0; // lanes in a row found empty
        for (int i = lanes.next; count < kMaxPerDrain && idle < kLanes; i = (i + 1) % kLanes) {
            const size_t want = static_cast<size_t>(std::min(kRun, kMaxPerDrain - count));
            size_t n = 0;
            if (i < Lanes::kOwned) {
                if (auto* ring = lanes.owned[i].ring.load(std::memory_order_acquire))
                    n = ring->tryPopBatch(out + count, want);
            } else if (auto* shared = lanes.shared.load(std::memory_order_acquire)) {
                n = shared->tryPopBatch(out + count, want);
            }
            if (n == 0) {
                ++idle;
                continue;
            }
            idle = 0;
            lanes.next = (i + 1) % kLanes;
            count += static_cast<int>(n);
        }
    };
    // The flag goes up before the lanes are read, so that once they are read empty the timer
    // sleeps and the next event wakes the coalescer; the wake keeps to the cadence (see
    // drainWhenDue), so events that come every period cost the period's one wake, as the timer
    // would. A drain that could not take everything leaves the timer at its period, and the
    // flag down for the next drain: a flood needs no wake.
    const bool raised = !m_flooded && m_wake.raiseForEveryProducer();
    popLanes();
    m_flooded = count == kMaxPerDrain;
    if (raised && !m_flooded) {
        m_timer->stop();
        m_freshPeriod = false;
    } else if (std::exchange(m_freshPeriod, false)) {
        startPeriod();
    }
    if (count == 0) {
        m_spare = std::move(batch);
        if (raised)
            return 0;
        // Where the flag cannot be made to reach the producers at once, the timer slows instead.
        // A whole period without an event: the next one is handed on as it comes, by the wake.
        // The first empty drain after events only counts (a receiver draining until nothing is
        // left, then pushing again, would otherwise pay for a wake on every round). An event
        // pushed while the flag goes up may not see it and not wake the coalescer: the timer
        // keeps its period for one more tick to catch that one, and slows only once the flag has
        // been up a whole period, when every push sees it.
        if (m_emptyDrains < 2)
            ++m_emptyDrains;
        if (m_emptyDrains >= 2 && m_wake.quietForAWholePeriod() && m_timer->interval() < kQuietTickMs)
            m_timer->setInterval(std::max(intervalMs(), kQuietTickMs));
        return 0;
    }
    m_emptyDrains = 0;
    if (m_timer->interval() != intervalMs())
        m_timer->setInterval(intervalMs());
    m_lastBatchNs = m_clock.nsecsElapsed();
    batch.m_size = count;
    static const QMetaMethod tickSignal = QMetaMethod::fromSignal(&TickCoalescer::tick);
    if (isSignalConnected(tickSignal))
        for (const TickEvent& event : batch)
            emit tick(event);
    emit ticks(batch);
    m_drained.fetch_add(static_cast<uint64_t>(count), std::memory_order_relaxed);
    emit batchDrained(count, static_cast<int>(clock.nsecsElapsed() / 1000));
    m_spare = std::move(batch);
    return count;
}

} // namespace quorvane
