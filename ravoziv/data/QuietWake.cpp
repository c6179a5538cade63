// The pipe behind a quiet queue's wake.
#include "data/QuietWake.h"

#include "data/RingSlots.h"

#include <QObject>
#include <QSocketNotifier>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quorvane {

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
    // Before the owner's own children go: the notifier must not outlive its descriptor.
    delete m_notifier;
#ifdef Q_OS_UNIX
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
#endif
}

bool QuietWake::open(QObject* owner, std::function<void()> onWake) {
#ifdef Q_OS_UNIX
    if (isOpen())
        return true;
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    m_read = fds[0];
    m_write = fds[1];
    m_notifier = new QSocketNotifier(qintptr(m_read), QSocketNotifier::Read, owner);
    QObject::connect(m_notifier, &QSocketNotifier::activated, owner, [this, onWake = std::move(onWake)] {
        char sink[64];
        while (::read(m_read, sink, sizeof(sink)) > 0) {
        }
        onWake();
    });
    return true;
#else
    (void)owner;
    (void)onWake;
    return false;
#endif
}

// Producer side, once per quiet spell: the flag is taken so that only one push writes.
void QuietWake::wake() noexcept {
#ifdef Q_OS_UNIX
    if (m_write >= 0 && m_quiet.exchange(false, std::memory_order_acq_rel)) {
        const char one = 1;
        [[maybe_unused]] const auto written = ::write(m_write, &one, 1);
    }
#endif
}

} // namespace quorvane
