// The wake of a quiet queue drained on the GUI thread by a timer. While the queue is quiet its
// drain raises a flag; the first push after that rings a descriptor the GUI thread watches (an
// eventfd, or a pipe where the system has none; data/WakeFd.h), so the item is handed on as it comes and the drain timer can sleep instead of ticking every
// period. A push that finds the queue busy only reads the flag.
//
// The queues drained on one thread share one pipe: a print goes into the trade bus and the tick
// coalescer at once, and one byte wakes both, where a pipe each cost the stream thread a second
// write and the draining thread a second read and notifier turn for every quiet print.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace quorvane {

class WakeLine;

// On a cache line of its own: producers read the flag on every push, and the owner's other
// members (counters, indices) are written far more often.
class alignas(64) QuietWake {
public:
    // How seldom a quiet queue's timer ticks where the flag cannot be made to reach every producer
    // at once (see raiseForEveryProducer): it only catches an item pushed in the instant the queue
    // went quiet, which missed the flag.
    static constexpr int kQuietTickMs = 100;

    QuietWake() = default;
    ~QuietWake();
    QuietWake(const QuietWake&) = delete;
    QuietWake& operator=(const QuietWake&) = delete;

    // GUI side, once: joins the pipe of `owner`'s thread (opening it for the thread's first queue)
    // and runs `onWake` on that thread after each wake of this queue. Without a pipe (not a Unix,
    // or out of descriptors) the queue keeps draining on its timer alone and `isOpen` stays false.
    bool open(QObject* owner, std::function<void()> onWake);
    bool isOpen() const { return m_line != nullptr; }

    // Producer side, after an item was queued. Any number of producers: only the one that takes
    // the flag down writes to the pipe.
    void pushed() noexcept {
        // The item's publication stays before this read: raiseForEveryProducer's barrier may reach
        // this thread between any two of its instructions, but not between two the compiler swapped.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (m_quiet.load(std::memory_order_relaxed)) [[unlikely]]
            wake();
    }

    // GUI side. The queue was left empty by a batch small enough that the next item should be
    // handed on as it comes.
    void markQuiet() noexcept { m_quiet.store(true, std::memory_order_release); }
    // GUI side, a drain that found nothing: raises the flag. True once it had already been up
    // (a whole drain period, when every push sees it) and the pipe serves, so the timer may slow:
    // an item pushed while the flag goes up may not see it and not wake the queue, and the timer
    // keeping its period one more tick catches that one a period later at most.
    bool quietForAWholePeriod() noexcept { return m_quiet.exchange(true, std::memory_order_acq_rel) && isOpen(); }

    // GUI side: raises the flag and makes it reach every producing thread before that thread's
    // next look at it (one barrier across the process's threads, the producers paying nothing),
    // so that a push from here on is sure to wake the queue. The caller then looks at its queue
    // once more, since an item pushed just before may have missed the flag, and finding it empty
    // lets its timer sleep until the wake. False where the system has no such barrier or the
    // pipe does not serve: the timer then keeps ticking, seldom.
    bool raiseForEveryProducer() noexcept;
    // Whether raiseForEveryProducer can succeed in this process.
    static bool reachesEveryProducer() noexcept;

    // Producer side: while one lives on a thread, the wakes that thread's pushes take are written
    // when the outermost one ends, one byte a pipe. The stream thread holds one over the frames of
    // a socket read: they came together, and woken at the first of them the draining thread would
    // hand that one on alone, raise its flag again (a barrier across the process) and be woken
    // once more by the next frame of the same read. The items are queued, and the queues' flags
    // taken down, as the pushes come; only the pipe's byte waits.
    class HeldWakes {
    public:
        HeldWakes() noexcept;
        ~HeldWakes();
        HeldWakes(const HeldWakes&) = delete;
        HeldWakes& operator=(const HeldWakes&) = delete;
    };

    // Tests: `step` runs once on the next wake's turn, after the pipe was read and before the
    // thread's pipe takes bytes again.
    static void runOnceBetweenReadAndFlagForTest(std::function<void()> step);

private:
    friend class WakeLine;
    [[gnu::cold]] void wake() noexcept;

    std::atomic<bool> m_quiet{true};
    // Taken down by the push that woke this queue, looked at by the pipe's reader: the pipe's
    // byte says only that some queue of its thread was woken.
    std::atomic<bool> m_woken{false};
    WakeLine* m_line = nullptr;
    std::shared_ptr<WakeLine> m_lineHold;
    QObject* m_owner = nullptr;
    std::function<void()> m_onWake;
};

} // namespace quorvane
