// Hands TickEvents from the stream thread and the GUI thread to the GUI thread on a precise
// drain timer: each drain's events at once through `ticks`, and one at a time through `tick`
// for receivers connected to it. When full, the oldest queued event gives way.
//
// A quiet coalescer is drained by its wake (see QuietWake): its timer then sleeps (ticks only
// every kQuietTickMs where the wake's flag cannot reach every producer at once), and the first
// event after the quiet spell is handed on as it comes.
//
// Each producing thread gets a lane of its own (a single-producer ring of the full capacity),
// so the stream thread's push costs a slot write and a store instead of a compare-and-swap
// shared with every other producer. Each thread's events come out in the order it pushed
// them; lanes are drained in turn, a run at a time. Threads beyond the first few share one
// multi-producer ring.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>

#include "data/DropOldestRing.h"
#include "data/MpmcDropRing.h"
#include "data/QuietWake.h"
#include "data/RingSlots.h"
#include "data/TickBatch.h"
#include "data/TickEvent.h"

namespace quorvane {

class FrameTimer;

class TickCoalescer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPerDrain = 8192;
    static constexpr int kQuietTickMs = QuietWake::kQuietTickMs;

    explicit TickCoalescer(uint64_t capacity = 65536, int rateHz = 60, QObject* parent = nullptr);
    ~TickCoalescer() override;

    // Any thread. Never blocks, never fails: a full ring loses its oldest event.
    void pushOrDrop(const TickEvent& event) noexcept;
    // The same, with `fill(TickEvent&)` writing every member of the event where it is queued.
    template <typename Fill>
    void emplaceOrDrop(Fill&& fill) noexcept;
    // The lane the calling thread pushed into last, for the coalescer it pushed into last.
    struct LaneCache {
        uint64_t coalescer = 0;
        DropOldestRing<TickEvent>* lane = nullptr; // null: the shared ring
        MpmcDropRing<TickEvent>* shared = nullptr; // set once the thread is known to use it
    };

    int rateHz() const { return m_rateHz; }
    int intervalMs() const;
    // How often the timer drains now: the period; 0 while it sleeps and events wake the coalescer
    // (the quiet tick where they cannot be relied on to).
    int tickMs() const;
    // Per producing thread.
    uint64_t capacity() const;
    uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }
    // How often the drain timer was started afresh by a wake: a wake whose drain puts the
    // coalescer back to sleep leaves the timer alone.
    uint64_t periodStarts() const { return m_periodStarts; }
    uint64_t drained() const { return m_drained.load(std::memory_order_relaxed); }

public slots:
    // Runs one drain as the timer does; returns how many events it delivered.
    int onDrainTimer();

signals:
    // One per drained event, in queue order. A signal per event costs more than the drain
    // itself, so it is emitted only while something is connected to it; the live feed takes
    // the drain whole through `ticks`.
    void tick(const quorvane::TickEvent& event);
    // Once per drain that delivered something: all of its events, in queue order, after the
    // drain's `tick`s and before its `batchDrained`.
    void ticks(const quorvane::TickBatch& events);
    void batchDrained(int count, int micros);

private:
    struct Lanes;
    // The calling thread's lane here, found or claimed on its first push; the event is then
    // written in place like every later one.
    const LaneCache& laneFirstTime() noexcept;
    template <typename Fill>
    static uint64_t emplaceShared(MpmcDropRing<TickEvent>& shared, Fill& fill) noexcept;
    TickBatch takeBatchStorage();
    // A wake drains at once when a period has gone by since the last batch, else when it has.
    void drainWhenDue();
    void drainStartingThePeriod();
    void startPeriod();

    const uint64_t m_id; // never reused, so a thread's cached lane cannot outlive its coalescer
    const uint64_t m_capacity;
    std::unique_ptr<Lanes> m_lanes;
    int m_rateHz;
    // Both on the window thread's frame clock: a drain lands in the turn of the frame's other work.
    FrameTimer* m_timer;
    TickBatch m_spare; // the last drain's storage, written again once its receivers let it go
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_drained{0};
    QuietWake m_wake;
    FrameTimer* m_dueTimer = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastBatchNs = -1;
    int m_emptyDrains = 0;  // drains in a row that found nothing, up to two
    bool m_flooded = false; // the last drain left events behind
    // Up while a wake's drain runs: the timer's period is started afresh unless the drain puts
    // the coalescer to sleep.
    bool m_freshPeriod = false;
    uint64_t m_periodStarts = 0;
};

// Inline so that an event built by the caller goes straight into its slot: a call would make
// the caller store it field by field and the ring reload it whole, a stall on every push.
// Read on every push, so read with one load (see RingSlots.h).
extern constinit thread_local TickCoalescer::LaneCache t_tickLane QUORVANE_RING_THREAD_STORAGE;

inline void TickCoalescer::pushOrDrop(const TickEvent& event) noexcept {
    emplaceOrDrop([&event](TickEvent& slot) noexcept { copyIntoSlot(slot, event); });
}

// Out of line: only a fifth producing thread pushes here, and the several-producer ring's push
// inlined beside the lane's would crowd the lane's push, every producer's path, out of its caller.
template <typename Fill>
[[gnu::noinline, gnu::cold]] uint64_t TickCoalescer::emplaceShared(MpmcDropRing<TickEvent>& shared, Fill& fill) noexcept {
    return shared.emplaceDropOldest(fill);
}

template <typename Fill>
inline void TickCoalescer::emplaceOrDrop(Fill&& fill) noexcept {
    const LaneCache* cache = &t_tickLane;
    if (cache->coalescer != m_id)
        cache = &laneFirstTime();
    const uint64_t lost = cache->lane ? cache->lane->emplaceDropOldest(fill) : emplaceShared(*cache->shared, fill);
    if (lost)
        m_dropped.fetch_add(lost, std::memory_order_relaxed);
    m_wake.pushed();
}

} // namespace quorvane
