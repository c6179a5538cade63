// Bounded lock-free ring for several producers and one consumer, with a per-slot sequence
// number (Vyukov's scheme). A producer that finds it full may claim the oldest element
// itself: because claiming goes through the same compare-and-swap as the consumer's pop,
// an element is handed out exactly once and a slot is never read while it is rewritten.
// Producers never wait on the consumer: a consumer preempted mid-read costs the newest
// element, not the whole ring. There is one consumer: its pops keep the claim they made of the
// read index (see `tryPop`), so that most of them need no read-modify-write.
//
// Most rings have one producing thread all their lives (the coalescer's shared ring serves a
// fifth producing thread, and only when there is one), and a compare-and-swap per push settles
// nothing there while it costs the push most of its time: the locked instruction waits for every
// store before it, the caller's building of the element included. So the first thread to push
// owns the ring and claims its positions with a plain store of the write index. The first push
// from another thread takes the ring back from its owner for good: it marks the ring as changing
// hands, makes every thread of the process pass a full barrier (`processBarrier`), waits for a
// push of the owner's still under way to end, and from then on every producer claims by
// compare-and-swap. Where the system has no such barrier the ring is shared from the start.
//
// Producers come and go: a thread that has pushed alone into a shared ring for a spell (see
// noteSharedClaim) makes itself its owner again at the last claim of a push, and the next push from
// any other thread takes it back as before. Each time the ring is owned again the next spell doubles, so a ring whose
// producers keep coming back soon stays shared, and the barriers it pays stay few beside its
// pushes. A producer in the middle of a shared push when the ring gets an owner again must not
// claim by compare-and-swap beside the owner's plain stores: the owner sets the write index's top
// bit (`kOwnedBit`) by a read-modify-write when it takes the ring, and keeps it set in every store
// of the index while it owns the ring. A compare-and-swap of a producer that read the index before
// that expects the index without the bit, so it fails once the bit is there, and the producer,
// seeing the bit in what it reads back, takes the ring back (barrier, busy mark) before it claims
// again. The bit is cleared
// only by the thread taking the ring back, once the owner's push in flight has ended. What the
// consumer sees does not change with who owns the ring: a claim by plain store or by
// compare-and-swap gives each position to one producer, and cells are published and read as
// before. The waits while the ring changes hands, a push long unless a thread is preempted
// mid-push, are the only times a producer waits for another.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "data/RingSlots.h"

namespace quorvane {

template <typename T>
class MpmcDropRing {
public:
    // How many positions a thread pushes alone into a shared ring before it owns the ring again the
    // first time; each time it does, the next spell doubles (see the top of the file).
    static constexpr uint64_t kOwnAgainAfter = 4096;

    // The sequence scheme needs two cells at least; a request for fewer gets two. `ownAgainAfter`
    // is the first spell a thread pushes alone before it owns a shared ring again, at least 1.
    explicit MpmcDropRing(uint64_t capacity, uint64_t ownAgainAfter = kOwnAgainAfter)
        : m_capacity(capacity < 2 ? 2 : capacity), m_mask((m_capacity & (m_capacity - 1)) == 0 ? m_capacity - 1 : 0),
          m_claimAhead(std::clamp<uint64_t>(m_capacity / 64, 1, 64)), m_seqWords(static_cast<size_t>(m_capacity)),
          m_values(static_cast<size_t>(m_capacity)), m_owner(processBarrierAvailable() ? kUnowned : kShared),
          m_enqueue(m_owner.load(std::memory_order_relaxed) != kShared, std::max<uint64_t>(ownAgainAfter, 1)) {}
    MpmcDropRing(const MpmcDropRing&) = delete;
    MpmcDropRing& operator=(const MpmcDropRing&) = delete;

    uint64_t capacity() const noexcept { return m_capacity; }

    // Pushes unless the ring is full; false then, and nothing queued is lost.
    bool tryPush(const T& value) noexcept {
        return asProducer([&](auto owned) noexcept { return tryPushAs<decltype(owned)::value>(value); });
    }

    // One element. The one consumer pays a compare-and-swap of the read index to settle who
    // takes an element a full ring's producer may want to discard; one per element would be
    // the pop's main cost. So while the ring is at most half full, the claim takes up to
    // `claimAhead` positions at once, also positions not pushed yet, and the next pops take
    // them with plain loads and stores. A producer cannot discard a claimed position: on a
    // ring that fills up meanwhile a claimed oldest keeps its place and the new element gives
    // way, as for a consumer caught mid-read; the claim is handed back as soon as a pop finds
    // its next position not pushed. Half a ring from full, one position is claimed at a time
    // and the oldest gives way as usual.
    // Always inlined: a caller popping in a loop keeps the ring's members and its own values in
    // registers, where a call would make it spill them around every pop.
    [[gnu::always_inline]] bool tryPop(T& out) noexcept {
        Consumer& c = m_consumer;
        // Kept in locals, as in tryPopBatch: an atomic access makes the compiler load members again.
        const Seqs seqs{m_seqWords.get()};
        const uint64_t capacity = m_capacity;
        const uint64_t mask = m_mask;
        uint64_t pos = c.next;
        size_t i = indexIn(pos, mask, capacity);
        if (pos != c.claimEnd) {
            if (seqs.word(i) != pos + 1 - i) {
                handBackClaim(pos);
                return false;
            }
        } else {
            pos = m_dequeue.value.load(std::memory_order_relaxed);
            for (;;) {
                i = indexIn(pos, mask, capacity);
                const int64_t diff = static_cast<int64_t>(seqs.word(i) - (pos + 1 - i));
                if (diff < 0)
                    return false; // empty, or the producer of this slot has not finished writing
                if (diff == 0) {
                    // Twice what is queued, the owned bit of the write index shifted out.
                    const uint64_t twiceQueued = (m_enqueue.value.load(std::memory_order_relaxed) - pos) << 1;
                    const uint64_t ahead = twiceQueued <= capacity ? m_claimAhead : 1;
                    // A failed claim means a producer discarded the oldest meanwhile.
                    if (m_dequeue.value.compare_exchange_weak(pos, pos + ahead, std::memory_order_relaxed)) {
                        c.claimEnd = pos + ahead;
                        break;
                    }
                } else {
                    pos = m_dequeue.value.load(std::memory_order_relaxed);
                }
            }
        }
        // Only the consumer that claimed a position releases its cell, so a cell seen written
        // stays so until this store.
        out = m_values[i].value;
        seqs.setWord(i, pos + capacity - i);
        c.next = pos + 1;
        return true;
    }

    // How many positions a one-at-a-time pop claims at once on a ring at most half full.
    uint64_t claimAhead() const noexcept { return m_claimAhead; }

    // Pops up to `max` elements in order with one claim of the read index, which is what a
    // pop costs, so a drain pays it once per run instead of once per element. The claimed
    // slots are copied out and released at once; a producer that needs one of them meanwhile
    // gives up its new element, as it would for a consumer stalled in tryPop. Returns how many.
    size_t tryPopBatch(T* out, size_t max) noexcept {
        if (m_consumer.next != m_consumer.claimEnd)
            return popClaimed(out, max);
        // Kept in locals: every atomic access would otherwise make the compiler reload the
        // members from the ring, three loads more per element.
        const uint64_t capacity = m_capacity;
        const Seqs seqs{m_seqWords.get()};
        const Value* const values = m_values.get();
        if (max > capacity)
            max = static_cast<size_t>(capacity);
        uint64_t pos = m_dequeue.value.load(std::memory_order_relaxed);
        for (;;) {
            // The run is scanned and later copied in at most two contiguous stretches of cells,
            // so neither loop masks or divides per element.
            const size_t start = indexOf(pos);
            const size_t first = std::min<size_t>(max, static_cast<size_t>(capacity) - start);
            // Every written cell of a stretch holds the same word (see Seqs). The cells an owner
            // has said are written need no look; the scan goes on from the first one it has not.
            const uint64_t written = pos + 1 - start;
            size_t n = seqs.sameFrom(start, knownWritten(pos, max), first, written);
            if (n >= first)
                n = first + seqs.sameFrom(0, n - first, max - first, pos + first + 1);
            if (n == 0) {
                if (static_cast<int64_t>(seqs.word(start) - written) < 0)
                    return 0; // empty, or the producer of this slot has not finished writing
                pos = m_dequeue.value.load(std::memory_order_relaxed);
                continue;
            }
            // Positions only grow, so a successful claim from `pos` means nobody else took
            // any of the n slots seen full.
            if (m_dequeue.value.compare_exchange_weak(pos, pos + n, std::memory_order_relaxed)) {
                const size_t head = std::min(n, first);
                copyRun(out, values + start, head);
                copyRun(out + head, values, n - head);
                // The run's cells go back only once all of it is copied out, in one pass.
                const uint64_t freed = pos + capacity - start, freedAtFront = pos + capacity + head;
                seqs.setWords(start, head, freed);
                seqs.setWords(0, n - head, freedAtFront);
                noteReleased(pos, pos + n);
                m_consumer.next = m_consumer.claimEnd = pos + n;
                return n;
            }
        }
    }

    // Pushes; when the ring is full the oldest queued element gives way. One push discards
    // at most one queued element and never waits on anybody (but for the ring's one change of
    // hands, see the top of the file): when the slot it needs is still
    // being read by a stalled consumer, or still being written by a stalled producer, the new
    // element is the one given up instead. Returns how many elements were lost: 0 or 1, and 2
    // only when a concurrent producer took the room this push had just made.
    // The element is copied a word at a time, as the single-producer rings copy it, whoever owns
    // the ring (see copyIntoSlot). The claim's locked instruction does not spare a shared push the
    // wait for the caller's stores: copied as it stood, in 16-byte moves, the first of those moves
    // after the claim drew more than half the samples of a loop of shared pushes and run pops, and
    // a shared push and pop took a quarter longer than the owner's.
    uint64_t pushDropOldest(const T& value) noexcept {
        return asProducer([&](auto owned) noexcept {
            return emplaceAs<decltype(owned)::value>([&value](T& cell) noexcept { copyIntoSlot(cell, value); });
        });
    }

    // The same, with `fill(T&)` writing every member of the element straight into the cell it
    // has claimed (the cell holds an old element): an element built elsewhere in parts and
    // copied in whole is read back before its parts have reached memory. `fill` is called only
    // for a claimed cell, never for an element that is given up. It may push into other rings of
    // this kind, never into this one.
    template <typename Fill>
    uint64_t emplaceDropOldest(Fill&& fill) noexcept {
        return asProducer([&](auto owned) noexcept { return emplaceAs<decltype(owned)::value>(fill); });
    }

    // Pushes a run of `n` elements in order, as `n` pushes in a row would, but the vacant cells
    // the run finds ahead of the write index are claimed together: the claim of a push, paid once
    // a run instead of once an element. Where the run meets a full ring, the rest goes one element
    // at a time, each making room as `pushDropOldest` does. Returns how many elements were lost,
    // the run's own included.
    uint64_t pushRunDropOldest(const T* values, size_t n) noexcept {
        return asProducer([&](auto owned) noexcept {
            return claimRuns<decltype(owned)::value>(
                n, [values](Value* cells, size_t k, size_t count) noexcept { copyRunIn(cells, values + k, count); },
                [values](T& cell, size_t k) noexcept { cell = values[k]; });
        });
    }

    // The same, with `fill(T& cell, size_t k)` writing every member of the run's element k
    // straight into the cell claimed for it. Called only for claimed cells, so an element that
    // is given up is never built. As for emplaceDropOldest, never pushes into this ring.
    template <typename Fill>
    uint64_t emplaceRunDropOldest(size_t n, Fill&& fill) noexcept {
        return asProducer([&](auto owned) noexcept {
            return claimRuns<decltype(owned)::value>(
                n,
                [&fill](Value* cells, size_t k, size_t count) noexcept {
                    for (size_t j = 0; j < count; ++j)
                        fill(cells[j].value, k + j);
                },
                [&fill](T& cell, size_t k) noexcept { fill(cell, k); });
        });
    }

private:
    // Who may push without a compare-and-swap (see the top of the file): `kUnowned` until the
    // first push, then that thread's `t_ringProducer`, `kChanging` while the ring changes hands, and
    // `kShared` while every producer claims by compare-and-swap. Thread numbers start at 1 and never
    // reach these.
    static constexpr uint64_t kShared = ~uint64_t(0), kChanging = kShared - 1, kUnowned = kShared - 2;
    // Set in the write index while the ring has an owner or none yet, clear while it is shared (see
    // the top of the file). Positions never come near it.
    static constexpr uint64_t kOwnedBit = uint64_t(1) << 63;
    // Each time the ring is owned again its next spell doubles, up to this; past it the ring stays
    // shared for good.
    static constexpr uint64_t kLongestSpell = uint64_t(1) << 40;

public:
    // Whether one producing thread owns the ring and claims without a locked instruction, or the
    // ring has no producer yet: what its producers have done lately decides, never what it holds.
    bool ownedByOneProducer() const noexcept { return m_owner.load(std::memory_order_relaxed) != kShared; }
    // Whether that one producer is the calling thread: a ring owned again may be another's.
    bool ownedByCallingThread() const noexcept {
        const uint64_t me = t_ringProducer;
        return me != 0 && m_owner.load(std::memory_order_relaxed) == me;
    }

private:
    // Runs `push(std::true_type)` as the ring's owner or `push(std::false_type)` as one of several
    // producers.
    template <typename Push>
    auto asProducer(Push&& push) noexcept {
        if (enterOwned()) {
            const auto result = push(std::true_type{});
            leaveOwned();
            return result;
        }
        return push(std::false_type{});
    }

    // Whether this push claims as the owner; if so its busy mark is up until leaveOwned.
    bool enterOwned() noexcept {
        const uint64_t me = t_ringProducer;
        const uint64_t owner = m_owner.load(std::memory_order_relaxed);
        if (owner == me) [[likely]]
            return holdOwned(me);
        if (owner == kShared)
            return false;
        return settleProducer();
    }

    bool holdOwned(uint64_t me) noexcept {
        // The mark goes up before the owner is looked at again, and the thread taking the ring
        // back marks the ring changing hands before its barrier and reads this mark after it. The
        // barrier reaches this thread between two of its instructions (the signal fence keeps the
        // compiler from swapping these two), so either the load below comes after it and sees the
        // ring changing hands, or the mark was stored before it and the taker sees it and waits.
        // Neither needs more than a plain store and load here. The mark is this thread's own (see
        // RingOwnerBusy): a thread that finds here that the ring has gone to another takes down
        // only its own mark, never the new owner's, which may be up for a push under way.
        // The mark names this ring, and a taker waits only while the owner's mark names the ring it
        // takes. A push made while the thread's mark is already up, by the filling of an outer
        // push of its own into another ring, goes as one of several producers and leaves the mark
        // alone: it may wait for this ring to change hands, and a taker of this ring must then not
        // be waiting for the outer push. (A filling never pushes into the ring it fills: taking
        // that ring back from itself it would wait for its own outer push.)
        std::atomic<uint64_t>& mark = t_ringOwnerBusy->inRing;
        if (mark.load(std::memory_order_relaxed) != 0) [[unlikely]]
            return false;
        mark.store(ringMark(), std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (m_owner.load(std::memory_order_relaxed) == me) [[likely]]
            return true;
        leaveOwned();
        return false;
    }

    // What an owner's busy mark holds while it pushes here.
    uint64_t ringMark() const noexcept { return reinterpret_cast<uintptr_t>(this); }

    // Release: the push's stores, its plain store of the write index included, come before the
    // taker's first claim, which it makes after it has seen the mark down.
    static void leaveOwned() noexcept { t_ringOwnerBusy->inRing.store(0, std::memory_order_release); }

    // Makes the calling thread the owner; the caller has marked the ring changing hands. The
    // owner's mark is recorded before the owner, which a taker reads first.
    void becomeOwner(uint64_t me) noexcept {
        m_ownerBusy.store(t_ringOwnerBusy, std::memory_order_relaxed);
        m_owner.store(me, std::memory_order_release);
    }

    // A thread's first push here, or any push while the ring changes hands: takes the ring if it
    // has no owner yet, or takes it back from its owner for every producer. True when the caller
    // owns the ring, its busy mark up.
    [[gnu::cold, gnu::noinline]] bool settleProducer() noexcept {
        const uint64_t me = ringProducerToken();
        for (;;) {
            uint64_t owner = m_owner.load(std::memory_order_acquire);
            if (owner == me)
                return holdOwned(me);
            if (owner == kShared)
                return false;
            if (owner == kChanging) {
                // Until the ring is in one hand or shared: the index is the owner's alone till then.
                spinWhile([this] { return m_owner.load(std::memory_order_acquire) == kChanging; });
                continue;
            }
            if (owner == kUnowned) {
                if (m_owner.compare_exchange_strong(owner, kChanging, std::memory_order_acq_rel))
                    becomeOwner(me);
                continue;
            }
            if (m_owner.compare_exchange_strong(owner, kChanging, std::memory_order_acq_rel)) {
                shareFromOwner();
                return false;
            }
        }
    }

    // The caller has marked the ring changing hands while an owner held it: waits for the owner's
    // push in flight and shares the ring.
    void shareFromOwner() noexcept {
        processBarrier();
        // A push of the owner's that saw it still owned the ring stores the index plainly:
        // it must end before anybody claims by compare-and-swap.
        // The owner's mark as it took the ring: the acquire of the caller's compare-and-swap, which
        // read the owner, sees it.
        // The owner's mark may name another ring for a push there, which never waits for this one.
        const RingOwnerBusy* owner = m_ownerBusy.load(std::memory_order_relaxed);
        const uint64_t here = ringMark();
        spinWhile([owner, here] { return owner->inRing.load(std::memory_order_acquire) == here; });
        // Nobody else writes the index now: the owner is past its last push and every other
        // producer's compare-and-swap fails on the bit.
        m_enqueue.value.fetch_and(~kOwnedBit, std::memory_order_relaxed);
        m_enqueue.lastProducer.store(kShared, std::memory_order_relaxed);
        m_owner.store(kShared, std::memory_order_release);
    }

    // A shared push found the index's bit up: the ring got an owner after the push began. Takes it
    // back (or waits for the thread doing so) and returns the write index once the ring is shared.
    [[gnu::cold, gnu::noinline]] uint64_t takeBackMidPush() noexcept {
        for (;;) {
            uint64_t owner = m_owner.load(std::memory_order_acquire);
            if (owner == kChanging) {
                spinWhile([this] { return m_owner.load(std::memory_order_acquire) == kChanging; });
                continue;
            }
            if (owner == kShared) {
                // Acquire: a bit seen here was set after its setter marked the ring changing hands,
                // so the next look at the owner sees that or later.
                const uint64_t index = m_enqueue.value.load(std::memory_order_acquire);
                if ((index & kOwnedBit) == 0)
                    return index;
                continue;
            }
            // An owner: another thread, whose busy mark is down or comes down. Never this one: a
            // push of its own makes it owner only at its last claim (see noteSharedClaim), and a
            // filling never pushes into the ring it fills.
            if (m_owner.compare_exchange_strong(owner, kChanging, std::memory_order_acq_rel))
                shareFromOwner();
        }
    }

    // After each claim of a shared push, `to` the write index it left, `last` when the push claims
    // nothing more: a thread that has pushed alone for the ring's spell makes itself its owner. The
    // last pusher and where its spell ends are plain loads and stores on the write index's line,
    // which the claim has just taken: a race between two producers only misjudges a spell, and a
    // wrong guess costs a take-back, never a lost or doubled element. Only the push's last claim
    // makes the thread owner, and the push ends as one of several, having claimed all it needs and
    // reading the index no more. An earlier claim of a run push leaves it to the last: made owner
    // there, the run's next claim would fail on the bit and take the ring back from its own thread,
    // and the spell, doubled each time, would keep a producer of runs into a full ring (one claim an
    // element) shared for most of its pushes.
    [[gnu::always_inline]] void noteSharedClaim(uint64_t to, bool last) noexcept {
        const uint64_t me = t_ringProducer;
        if (m_enqueue.lastProducer.load(std::memory_order_relaxed) != me) [[unlikely]]
            beginSpell(to);
        else if (last && to >= m_enqueue.spellEnd.load(std::memory_order_relaxed)) [[unlikely]]
            ownAgain(me);
    }

    [[gnu::cold, gnu::noinline]] void beginSpell(uint64_t from) noexcept {
        const uint64_t spell = m_enqueue.spell.load(std::memory_order_relaxed);
        m_enqueue.spellEnd.store(spell >= kOwnedBit - from ? kShared : from + spell, std::memory_order_relaxed);
        m_enqueue.lastProducer.store(ringProducerToken(), std::memory_order_relaxed);
    }

    [[gnu::cold, gnu::noinline]] void ownAgain(uint64_t me) noexcept {
        uint64_t owner = kShared;
        if (!m_owner.compare_exchange_strong(owner, kChanging, std::memory_order_acq_rel))
            return;
        // From this read-modify-write on, every other producer's claim fails (see the top of the
        // file); one that succeeded before it holds a position below what this thread reads next,
        // and publishes its cell when done, as in a shared ring.
        m_enqueue.value.fetch_or(kOwnedBit, std::memory_order_relaxed);
        // The next spell is twice as long: a ring whose producers keep coming back soon stays shared.
        const uint64_t spell = m_enqueue.spell.load(std::memory_order_relaxed);
        m_enqueue.spell.store(spell < kLongestSpell ? 2 * spell : kShared, std::memory_order_relaxed);
        // What an earlier owner saw of the read side is not this thread's to go by.
        m_enqueue.releasedSeen.store(0, std::memory_order_relaxed);
        becomeOwner(me);
    }

    // The write index as a push of either kind reads it again: the owner's without the bit, which
    // its stores put back; a shared push's as it is, unless the ring has got an owner meanwhile.
    // Inlined: the check is a test and a branch, where a call would save the push's registers.
    template <bool kOwned>
    [[gnu::always_inline]] uint64_t writeIndex() noexcept {
        const uint64_t index = m_enqueue.value.load(std::memory_order_relaxed);
        if constexpr (kOwned) {
            return index & ~kOwnedBit;
        } else {
            if (index & kOwnedBit) [[unlikely]]
                return takeBackMidPush();
            return index;
        }
    }

    // The write index as a push first reads it: a shared push's unchecked, which saves it a test
    // and a branch. Read with the owned bit, the position matches no cell's word as vacant (words
    // stay below the bit), so the push either finds the ring full, where gotOwnerMidPush looks
    // for the bit before anything is given up, or reads the index again through writeIndex.
    template <bool kOwned>
    [[gnu::always_inline]] uint64_t firstWriteIndex() noexcept {
        if constexpr (kOwned)
            return writeIndex<true>();
        else
            return m_enqueue.value.load(std::memory_order_relaxed);
    }

    // Before a shared push takes the ring for full: whether `pos` came with the owned bit, and if so
    // the ring taken back and `pos` read anew.
    template <bool kOwned>
    [[gnu::always_inline]] bool gotOwnerMidPush(uint64_t& pos) noexcept {
        if constexpr (!kOwned) {
            if (pos & kOwnedBit) [[unlikely]] {
                pos = takeBackMidPush();
                return true;
            }
        }
        return false;
    }

    // How a push takes the positions up to `to` from `pos`: the owner by a plain store, since no
    // other producer moves the index while it holds the ring; one of several producers by
    // compare-and-swap, which fails and reloads `pos` when another producer got there first (or
    // the ring got an owner, which the shared push then takes it back from). `last`: the push
    // claims nothing after this, and reads the write index no more.
    template <bool kOwned>
    [[gnu::always_inline]] bool claim(uint64_t& pos, uint64_t to, bool last = true) noexcept {
        if constexpr (kOwned) {
            m_enqueue.value.store(to | kOwnedBit, std::memory_order_relaxed);
            return true;
        } else {
            if (m_enqueue.value.compare_exchange_weak(pos, to, std::memory_order_relaxed)) [[likely]] {
                noteSharedClaim(to, last);
                return true;
            }
            if (pos & kOwnedBit) [[unlikely]]
                pos = takeBackMidPush();
            return false;
        }
    }

    template <bool kOwned>
    bool tryPushAs(const T& value) noexcept {
        uint64_t pos = firstWriteIndex<kOwned>();
        for (;;) {
            const CellRef cell = cellAt(pos);
            const uint64_t seq = cell.seq.load();
            const int64_t diff = static_cast<int64_t>(seq - pos);
            if (diff == 0) {
                if (claim<kOwned>(pos, pos + 1))
                    break;
            } else if (diff < 0) {
                if (gotOwnerMidPush<kOwned>(pos))
                    continue;
                return false; // full
            } else {
                pos = writeIndex<kOwned>();
            }
        }
        const CellRef cell = cellAt(pos);
        copyIntoSlot(cell.value, value);
        cell.seq.store(pos + 1);
        if constexpr (kOwned)
            notePublished(pos, pos + 1);
        return true;
    }

    // `last`: the element's claim is its push's last (false for a run's element but its last).
    template <bool kOwned, typename Fill>
    uint64_t emplaceAs(Fill&& fill, bool last = true) noexcept {
        uint64_t lost = 0;
        bool madeRoom = false;
        const Seqs seqs{m_seqWords.get()};
        Value* const values = m_values.get();
        const uint64_t mask = m_mask;
        uint64_t pos = firstWriteIndex<kOwned>();
        for (;;) {
            const size_t i = indexIn(pos, mask, m_capacity);
            const uint64_t vacant = pos - i; // the cell's word while it is free for `pos`
            const uint64_t word = seqs.word(i);
            const int64_t diff = static_cast<int64_t>(word - vacant);
            if (diff == 0) {
                if (claim<kOwned>(pos, pos + 1, last)) {
                    fill(values[i].value);
                    seqs.setWord(i, vacant + 1);
                    if constexpr (kOwned)
                        notePublished(pos, pos + 1);
                    return lost;
                }
                continue;
            }
            if (diff > 0) {
                pos = writeIndex<kOwned>();
                continue;
            }
            if (gotOwnerMidPush<kOwned>(pos))
                continue;
            // Full: the slot still holds element pos - capacity.
            if (madeRoom)
                return lost + 1;
            const uint64_t oldest = pos - m_capacity;
            if (word != vacant - m_capacity + 1)
                return lost + 1; // its producer has not finished writing it
            uint64_t expected = oldest;
            if (m_dequeue.value.compare_exchange_strong(expected, oldest + 1, std::memory_order_relaxed)) {
                // Claimed through the consumer's own index, so it is handed out exactly once.
                seqs.setWord(i, vacant);
                ++lost;
                madeRoom = true;
                continue;
            }
            if (expected > oldest && seqs.word(i) != vacant)
                return lost + 1; // the consumer holds the slot mid-read
            pos = writeIndex<kOwned>();
        }
    }

    // Takes up to `max` of the positions `tryPop` claimed, in order, as far as they are
    // pushed; hands the claim back when the first of them is not.
    size_t popClaimed(T* out, size_t max) noexcept {
        Consumer& c = m_consumer;
        const uint64_t pos = c.next;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(c.claimEnd - pos, max));
        size_t ready = 0;
        while (ready < n && cellAt(pos + ready).seq.load() == pos + ready + 1)
            ++ready;
        if (ready == 0) {
            handBackClaim(pos);
            return 0;
        }
        for (size_t i = 0; i < ready; ++i)
            out[i] = cellAt(pos + i).value;
        for (size_t i = 0; i < ready; ++i)
            cellAt(pos + i).seq.store(pos + i + m_capacity);
        c.next = pos + ready;
        return ready;
    }

    // The run pushes: `fillStretch(cells, k, count)` writes elements k.. of the run into `count`
    // contiguous cells, `fillOne(cell, k)` writes element k alone.
    template <bool kOwned, typename FillStretch, typename FillOne>
    uint64_t claimRuns(size_t n, FillStretch&& fillStretch, FillOne&& fillOne) noexcept {
        const Seqs seqs{m_seqWords.get()};
        Value* const values = m_values.get();
        const uint64_t capacity = m_capacity;
        uint64_t lost = 0;
        size_t done = 0;
        uint64_t pos = firstWriteIndex<kOwned>();
        while (done < n) {
            // The cells free for the positions from `pos` on, in at most two contiguous stretches
            // so that neither scan masks or divides per cell. A cell is free for its position when
            // its sequence number is that position: the element a lap before has been released.
            const size_t want = static_cast<size_t>(std::min<uint64_t>(n - done, capacity));
            const size_t start = indexOf(pos);
            const size_t first = std::min<size_t>(want, static_cast<size_t>(capacity) - start);
            // The owner skips the cells the consumer has said it gave back (see knownFree).
            const uint64_t freeWord = pos - start;
            size_t free = 0;
            if constexpr (kOwned)
                free = knownFree(pos, want);
            free = seqs.sameFrom(start, free, first, freeWord);
            if (free >= first)
                free = first + seqs.sameFrom(0, free - first, want - first, pos + first);
            if (free == 0) {
                // Full, or other producers have moved on: one element the way a single push goes.
                auto one = [&fillOne, done](T& cell) noexcept { fillOne(cell, done); };
                lost += emplaceAs<kOwned>(one, done + 1 == n);
                // The run's last claim made, the index is not read again: its thread may own the
                // ring now, and a shared read would take it back from itself.
                if (++done < n)
                    pos = writeIndex<kOwned>();
                continue;
            }
            // Positions only grow, so a claim from `pos` that succeeds means no other producer
            // took any of the cells seen free; a failed one reloads `pos`.
            if (!claim<kOwned>(pos, pos + free, done + free == n))
                continue;
            const size_t head = std::min(free, first);
            fillStretch(values + start, done, head);
            if (free != head)
                fillStretch(values, done + head, free - head);
            // Published front first: a consumer that meets the run midway takes what it finds
            // published and the rest at a later pop.
            const uint64_t written = pos + 1 - start, writtenAtFront = pos + head + 1;
            seqs.setWords(start, head, written);
            seqs.setWords(0, free - head, writtenAtFront);
            if constexpr (kOwned)
                notePublished(pos, pos + free);
            done += free;
            pos += free;
        }
        return lost;
    }

    // Two marks spare the run paths a look at every cell's word, each a fact about all positions
    // below it that only one side stores: `published` (stored by owners) says every position below
    // it has been written and its cell published, `released` (stored by the consumer) that every
    // position below it has been read or discarded and its cell given back. Each is stored with
    // release after the cells' own words, and read with acquire, so a side that goes by a mark sees
    // the cells as their words would have shown them. The words are still written for every cell:
    // single pops, shared pushes and the discarding of the oldest go by them alone. A mark only
    // moves over positions its side has seen done in order; what lies between its last value and a
    // new run (positions claimed while the ring was shared, positions discarded by producers or
    // popped one at a time) is looked at word by word first (catchUpPublished, catchUpReleased).
    // The most words such a look reads in one push or pop; what it has checked is kept.
    static constexpr size_t kCatchUpWords = 1024;

    // How many cells from `pos` on, up to `max`, are written as far as owners have said: the
    // consumer's own copy of the mark, read again only when it does not reach the whole run.
    [[gnu::always_inline]] size_t knownWritten(uint64_t pos, size_t max) noexcept {
        Consumer& c = m_consumer;
        uint64_t end = c.publishedSeen;
        if (end < pos + max) {
            end = m_enqueue.published.load(std::memory_order_acquire);
            c.publishedSeen = end;
        }
        return end > pos ? static_cast<size_t>(std::min<uint64_t>(end - pos, max)) : 0;
    }

    // How many cells from `pos` on, up to `want`, the consumer has said it gave back for the owner's
    // positions: a cell is free for position p once p less the capacity is given back. The owner's
    // own copy of the mark is read again only when it does not reach the whole run.
    [[gnu::always_inline]] size_t knownFree(uint64_t pos, size_t want) noexcept {
        uint64_t end = m_enqueue.releasedSeen.load(std::memory_order_relaxed) + m_capacity;
        if (end < pos + want) {
            const uint64_t released = m_dequeue.released.load(std::memory_order_acquire);
            m_enqueue.releasedSeen.store(released, std::memory_order_relaxed);
            end = released + m_capacity;
        }
        return end > pos ? static_cast<size_t>(std::min<uint64_t>(end - pos, want)) : 0;
    }

    // After an owner published the cells of positions [from, to). Only owners store the mark, so it
    // stands at `from` unless the ring was shared meanwhile.
    [[gnu::always_inline]] void notePublished(uint64_t from, uint64_t to) noexcept {
        if (m_enqueue.published.load(std::memory_order_relaxed) != from) [[unlikely]] {
            if (catchUpPublished(from) != from)
                return;
        }
        m_enqueue.published.store(to, std::memory_order_release);
    }

    // The first position from `through` on, below `to`, whose cell's word has not yet reached
    // the word of position q plus `ahead` (1: written; the capacity: given back for the next lap),
    // looking at no more than kCatchUpWords words. A position a lap or more below `to` has reached
    // it: its cell has been claimed again since.
    uint64_t firstNotYet(uint64_t through, uint64_t to, uint64_t ahead) const noexcept {
        uint64_t q = to - through > m_capacity ? to - m_capacity : through;
        const Seqs seqs{m_seqWords.get()};
        for (size_t budget = kCatchUpWords; q < to && budget != 0; ++q, --budget) {
            const size_t i = indexOf(q);
            if (static_cast<int64_t>(seqs.word(i) - (q + ahead - i)) < 0)
                break;
        }
        return q;
    }

    // Moves `published` over the positions below `to` whose cells are written, up to the first one
    // a producer is still writing, and returns where it then stands. A position a lap or more below
    // `to` was written: its cell has been claimed again since, which needs it read or discarded, and
    // a discard takes only a written element.
    [[gnu::cold, gnu::noinline]] uint64_t catchUpPublished(uint64_t to) noexcept {
        const uint64_t through = m_enqueue.published.load(std::memory_order_relaxed);
        if (through >= to)
            return through;
        const uint64_t q = firstNotYet(through, to, 1);
        if (q != through)
            m_enqueue.published.store(q, std::memory_order_release);
        return q;
    }

    // After the consumer gave back the cells of positions [from, to). Only the consumer stores the
    // mark, so it stands at `from` unless positions were discarded or popped one at a time since.
    [[gnu::always_inline]] void noteReleased(uint64_t from, uint64_t to) noexcept {
        Consumer& c = m_consumer;
        if (c.releasedThrough != from) [[unlikely]] {
            if (catchUpReleased(from) != from)
                return;
        }
        c.releasedThrough = to;
        m_dequeue.released.store(to, std::memory_order_release);
    }

    // Moves `released` over the positions below `to` whose cells are given back, up to the first
    // one a discarding producer has not freed yet, and returns where it then stands. A position a
    // lap or more below `to` was given back: its cell has been claimed again since.
    [[gnu::cold, gnu::noinline]] uint64_t catchUpReleased(uint64_t to) noexcept {
        Consumer& c = m_consumer;
        const uint64_t through = c.releasedThrough;
        if (through >= to)
            return through;
        const uint64_t q = firstNotYet(through, to, m_capacity);
        if (q != through) {
            c.releasedThrough = q;
            m_dequeue.released.store(q, std::memory_order_release);
        }
        return q;
    }

    // Gives the claimed positions from `pos` on back, none of them read. No producer moves the
    // read index meanwhile: a producer discards only the element at its own position less the
    // capacity, and with `pos` not released no producer gets past `pos` plus the capacity, so
    // what it could discard lies below the claim's end, where the read index stands. A plain
    // store is therefore enough.
    void handBackClaim(uint64_t pos) noexcept {
        m_dequeue.value.store(pos, std::memory_order_relaxed);
        m_consumer.claimEnd = pos;
    }

    // The sequence numbers and the elements live in two arrays, so a push touches an
    // element's own line plus an eighth of a line of sequence numbers instead of a padded
    // cell twice the element's size.
    // A cell's sequence number is kept less the cell's index, so a fresh ring's words, all zero,
    // read as each cell free for its first position, and the words come untouched (see
    // ZeroedWords): a ring holds only the pages of those its elements have reached. It also gives
    // the cells of a contiguous stretch, free or written for consecutive positions, one and the
    // same word, so a scan compares each with one value. `word` and `setWord` take the stored
    // word itself, `operator[]` the sequence number. Loads acquire and stores release, the only
    // orders the scheme needs.
    struct Seq {
        uint64_t* word;
        uint64_t index;
        uint64_t load() const noexcept { return __atomic_load_n(word, __ATOMIC_ACQUIRE) + index; }
        void store(uint64_t seq) const noexcept { __atomic_store_n(word, seq - index, __ATOMIC_RELEASE); }
    };
    struct Seqs {
        uint64_t* words;
        Seq operator[](size_t i) const noexcept { return {words + i, i}; }
        uint64_t word(size_t i) const noexcept { return __atomic_load_n(words + i, __ATOMIC_ACQUIRE); }
        void setWord(size_t i, uint64_t w) const noexcept { __atomic_store_n(words + i, w, __ATOMIC_RELEASE); }
        // Where the words from `i + k` on first differ from `w`, `k` below `end` (`end` if none does
        // before it; `k` itself if it is not below `end`). Four words a round with one test: a scan
        // of a run's cells one word a round spends more on its tests and count than on the loads.
        // A round that finds a word other than `w` is looked at again word by word, so the stretch
        // found holds `w` throughout.
        [[gnu::always_inline]] size_t sameFrom(size_t i, size_t k, size_t end, uint64_t w) const noexcept {
            for (; k + 4 <= end; k += 4) {
                const uint64_t* const p = words + i + k;
                const uint64_t other = (__atomic_load_n(p, __ATOMIC_ACQUIRE) ^ w) |
                                       (__atomic_load_n(p + 1, __ATOMIC_ACQUIRE) ^ w) |
                                       (__atomic_load_n(p + 2, __ATOMIC_ACQUIRE) ^ w) |
                                       (__atomic_load_n(p + 3, __ATOMIC_ACQUIRE) ^ w);
                if (other != 0)
                    break;
            }
            while (k < end && word(i + k) == w)
                ++k;
            return k;
        }
        // The `n` words from `i` on, in order, four stores a round: a loop of one store a round
        // spends more on its count than on the store.
        [[gnu::always_inline]] void setWords(size_t i, size_t n, uint64_t w) const noexcept {
            uint64_t* p = words + i;
            uint64_t* const end = p + n;
            for (; end - p >= 4; p += 4) {
                __atomic_store_n(p, w, __ATOMIC_RELEASE);
                __atomic_store_n(p + 1, w, __ATOMIC_RELEASE);
                __atomic_store_n(p + 2, w, __ATOMIC_RELEASE);
                __atomic_store_n(p + 3, w, __ATOMIC_RELEASE);
            }
            for (; p != end; ++p)
                __atomic_store_n(p, w, __ATOMIC_RELEASE);
        }
    };
    struct CellRef {
        Seq seq;
        T& value;
    };
    static size_t indexIn(uint64_t pos, uint64_t mask, uint64_t capacity) noexcept {
        // Every capacity the application uses is a power of two and takes the mask; the
        // division is kept only so that any other capacity still holds exactly that many.
        return static_cast<size_t>(mask != 0 ? (pos & mask) : (pos % capacity));
    }
    size_t indexOf(uint64_t pos) const noexcept { return indexIn(pos, m_mask, m_capacity); }
    CellRef cellAt(uint64_t pos) const noexcept {
        const size_t i = indexOf(pos);
        return {Seqs{m_seqWords.get()}[i], m_values[i].value};
    }
    // An element of a whole number of cache lines starts on a line, so copying one in or out
    // touches only its own lines.
    struct alignas(sizeof(T) % 64 == 0 ? 64 : alignof(T)) Value {
        T value;
    };

    // A stretch of claimed cells copied out in one block copy (see copyRunBytes), which picks the
    // processor's widest moves at run time where a loop is held to the build's.
    static void copyRun(T* out, const Value* cells, size_t n) noexcept {
        if constexpr (std::is_trivially_copyable_v<T> && sizeof(Value) == sizeof(T)) {
            if (n != 0)
                copyRunBytes(static_cast<void*>(out), static_cast<const void*>(cells), n * sizeof(T));
        } else {
            for (size_t i = 0; i < n; ++i)
                out[i] = cells[i].value;
        }
    }

    // A stretch of claimed cells written from the caller's run in one block copy.
    static void copyRunIn(Value* cells, const T* values, size_t n) noexcept {
        if constexpr (std::is_trivially_copyable_v<T> && sizeof(Value) == sizeof(T)) {
            if (n != 0)
                copyRunBytes(static_cast<void*>(cells), static_cast<const void*>(values), n * sizeof(T));
        } else {
            for (size_t i = 0; i < n; ++i)
                cells[i].value = values[i];
        }
    }

    // The write index, and beside it the spell of the last thread to push into the ring while it is
    // shared (see noteSharedClaim), written only by shared pushes and while the ring changes hands.
    struct alignas(64) WriteIndex {
        // A ring shared from the start never gets an owner: its spell never ends.
        WriteIndex(bool owned, uint64_t firstSpell) noexcept
            : value(owned ? kOwnedBit : 0), spellEnd(kShared), spell(owned ? firstSpell : kShared) {}
        std::atomic<uint64_t> value;
        std::atomic<uint64_t> lastProducer{kShared};
        std::atomic<uint64_t> spellEnd;
        std::atomic<uint64_t> spell;
        // Every position below this has been written and its cell published (see notePublished);
        // stored only by owners, read by the consumer.
        std::atomic<uint64_t> published{0};
        // The owner's last look at the read side's `released`, so that its pushes read the
        // consumer's line only when what it last saw does not cover them; reset when a thread
        // becomes the owner.
        std::atomic<uint64_t> releasedSeen{0};
    };
    // The read index, and beside it how far the consumer has given cells back: every position below
    // `released` has been read or discarded and its cell freed for the next lap (see noteReleased),
    // stored only by the consumer, read by owners.
    struct alignas(64) ReadIndex {
        std::atomic<uint64_t> value{0};
        std::atomic<uint64_t> released{0};
    };

    const uint64_t m_capacity;
    const uint64_t m_mask; // capacity - 1 for a power of two, else 0
    const uint64_t m_claimAhead;
    ZeroedWords m_seqWords;
    RingSlots<Value> m_values;
    // Read by every push, written at most three times in the ring's life: on the line of the
    // members above, which nothing writes.
    std::atomic<uint64_t> m_owner;
    // The owner's busy mark (see holdOwned), written with the owner.
    std::atomic<RingOwnerBusy*> m_ownerBusy{nullptr};
    struct alignas(64) Consumer {
        uint64_t next = 0; // the next position the consumer reads while it holds a claim
        // End of the positions the consumer has claimed; it holds a claim while this is
        // above `next`.
        uint64_t claimEnd = 0;
        // The consumer's own copies: the last `published` it read, and how far its `released`
        // reaches (everything below it given back).
        uint64_t publishedSeen = 0;
        uint64_t releasedThrough = 0;
    };

    WriteIndex m_enqueue;
    ReadIndex m_dequeue;
    Consumer m_consumer;
};

} // namespace quorvane
