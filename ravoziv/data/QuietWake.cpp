// The descriptor behind a quiet queue's wake, one for every queue drained on a thread.
#include "data/QuietWake.h"

#include "data/RingSlots.h"
#include "data/WakeFd.h"

#include <QMutex>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace quorvane {

// One wake descriptor and its notifier on a draining thread, and the queues that drain there.
// Producers touch only `m_pending` and the descriptor's write; the member list is the draining
// thread's alone.
class WakeLine : public std::enable_shared_from_this<WakeLine> {
public:
    WakeLine(QThread* thread, WakeFd::Kind kind) : m_thread(thread), m_fd(kind) {}
    ~WakeLine();
    WakeLine(const WakeLine&) = delete;
    WakeLine& operator=(const WakeLine&) = delete;

    // The line of `owner`'s thread, made for its first queue; null without a descriptor.
    static std::shared_ptr<WakeLine> forThreadOf(QObject* owner);

    QThread* thread() const { return m_thread; }
    void join(QuietWake* member) { m_members.push_back(member); }
    void leave(QuietWake* member) {
        m_members.erase(std::remove(m_members.begin(), m_members.end(), member), m_members.end());
    }

    // Producer side, after taking a queue's flag down: one byte for every turn of the reader,
    // however many of the thread's queues were woken before it came.
    void ring() noexcept {
        if (!m_pending.exchange(true, std::memory_order_seq_cst))
            m_fd.ring();
    }

private:
    void listen();
    void onReadable();

    QThread* const m_thread;
    const WakeFd m_fd;
    // Up from the first push that rings until the reader's next turn: later pushes of the same
    // moment find the byte already on its way and write nothing.
    std::atomic<bool> m_pending{false};
    QSocketNotifier* m_notifier = nullptr;
    std::vector<QuietWake*> m_members;
};

namespace {

// The lines whose bytes wait for the end of this thread's held wakes. A thread's pushes reach
// the queues of one or two draining threads; past the room here a line rings at once.
struct HeldLines {
    int depth = 0;
    int count = 0;
    WakeLine* lines[4] = {};
};
constinit thread_local HeldLines t_held;

// Runs once on the reader's next turn, between its read and the flag going down.
std::function<void()>& betweenReadAndFlag() {
    static std::function<void()> hook;
    return hook;
}

struct Lines {
    QBasicMutex lock;
    std::vector<std::weak_ptr<WakeLine>> all;
};

Lines& lines() {
    static Lines kept;
    return kept;
}

} // namespace

std::shared_ptr<WakeLine> WakeLine::forThreadOf(QObject* owner) {
#ifdef Q_OS_UNIX
    QThread* const thread = owner->thread();
    Lines& reg = lines();
    QMutexLocker guard(&reg.lock);
    reg.all.erase(std::remove_if(reg.all.begin(), reg.all.end(), [](const auto& w) { return w.expired(); }),
                  reg.all.end());
    for (const auto& w : reg.all)
        if (auto line = w.lock(); line && line->thread() == thread)
            return line;
    auto line = std::make_shared<WakeLine>(thread, WakeFd::best());
    if (!line->m_fd.isOpen())
        return nullptr;
    line->listen();
    reg.all.push_back(line);
    return line;
#else
    (void)owner;
    return nullptr;
#endif
}

void WakeLine::listen() {
    m_notifier = new QSocketNotifier(qintptr(m_fd.readFd()), QSocketNotifier::Read);
    if (m_notifier->thread() != m_thread)
        m_notifier->moveToThread(m_thread);
    // The line outlives its notifier's calls: a call that lets go of the line's last queue hands
    // the notifier to the event loop instead of deleting it under its own signal.
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [self = weak_from_this()] {
        if (const std::shared_ptr<WakeLine> line = self.lock()) {
            line->onReadable();
            if (line.use_count() == 1) {
                line->m_notifier->setEnabled(false);
                std::exchange(line->m_notifier, nullptr)->deleteLater();
            }
        }
    });
}

WakeLine::~WakeLine() {
    // Before the descriptor closes (after this body): the notifier must not outlive it.
    delete m_notifier;
}

void WakeLine::onReadable() {
    // One read, before the flag goes down: while it is up no push writes, so the descriptor holds
    // the one ring that brought this turn and the read takes it. Reading on until it refuses
    // cost a second call every wake.
    m_fd.drain();
    if (std::function<void()>& hook = betweenReadAndFlag())
        std::exchange(hook, nullptr)();
    // Down after the read and before the flags are read: a push that rings after this writes a
    // ring the next turn reads, and one that rang before it took its queue's flag down first, so
    // its queue is seen below. Taken down before the read, a push between the two would write a
    // ring the read swallows and leave the flag up over an empty descriptor: no push of this thread's
    // queues would write again, and their prints would wait for good.
    m_pending.store(false, std::memory_order_seq_cst);
    // A queue's drain may make or end queues of this thread (its receivers run inside it).
    const std::vector<QuietWake*> now = m_members;
    for (QuietWake* member : now) {
        if (std::find(m_members.begin(), m_members.end(), member) == m_members.end())
            continue;
        if (!member->m_woken.exchange(false, std::memory_order_seq_cst))
            continue;
        if (member->m_owner->thread() == QThread::currentThread())
            member->m_onWake();
        else // the queue's owner went to another thread since: its drain runs there
            QMetaObject::invokeMethod(member->m_owner, member->m_onWake, Qt::QueuedConnection);
    }
}

QuietWake::HeldWakes::HeldWakes() noexcept { ++t_held.depth; }

QuietWake::HeldWakes::~HeldWakes() {
    HeldLines& held = t_held;
    if (--held.depth > 0)
        return;
    // A queue ends only after its producers stopped (the stream thread ends before the bus and
    // the coalescer), so a line named here is still there when its byte is written.
    const int count = std::exchange(held.count, 0);
    for (int i = 0; i < count; ++i)
        std::exchange(held.lines[i], nullptr)->ring();
}

void QuietWake::runOnceBetweenReadAndFlagForTest(std::function<void()> step) { betweenReadAndFlag() = std::move(step); }

bool QuietWake::reachesEveryProducer() noexcept { return processBarrierAvailable(); }

bool QuietWake::raiseForEveryProducer() noexcept {
    // Without the barrier the flag is left alone: the caller's timer keeps the rules of
    // quietForAWholePeriod.
    if (!isOpen() || !processBarrierAvailable())
        return false;
    m_quiet.store(true, std::memory_order_seq_cst);
    // Each thread of the process passes a full barrier while this runs: a producer's push that
    // read the flag before it had published its item before the flag went up, and the caller's
    // next look at the queue sees that item; any later push reads the raised flag.
    processBarrier();
    return true;
}

QuietWake::~QuietWake() {
    if (m_line)
        m_line->leave(this);
}

bool QuietWake::open(QObject* owner, std::function<void()> onWake) {
    if (isOpen())
        return true;
    m_lineHold = WakeLine::forThreadOf(owner);
    if (!m_lineHold)
        return false;
    m_owner = owner;
    m_onWake = std::move(onWake);
    m_lineHold->join(this);
    m_line = m_lineHold.get();
    return true;
}

// Producer side, once per quiet spell: the flag is taken so that only one push wakes this queue,
// and the line writes only for the first queue of its thread woken before the reader's turn.
void QuietWake::wake() noexcept {
    if (m_line && m_quiet.exchange(false, std::memory_order_acq_rel)) {
        m_woken.store(true, std::memory_order_seq_cst);
        HeldLines& held = t_held;
        if (held.depth > 0) {
            for (int i = 0; i < held.count; ++i)
                if (held.lines[i] == m_line)
                    return;
            if (held.count < int(std::size(held.lines))) {
                held.lines[held.count++] = m_line;
                return;
            }
        }
        m_line->ring();
    }
}

} // namespace quorvane
