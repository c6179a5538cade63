// See WakeFd.h.
#include "data/WakeFd.h"

#include <QtGlobal>

#include <cstdint>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/eventfd.h>
#endif

namespace quorvane {

bool WakeFd::available(Kind kind) noexcept {
#ifdef Q_OS_LINUX
    return true;
#elif defined(Q_OS_UNIX)
    return kind == Kind::Pipe;
#else
    (void)kind;
    return false;
#endif
}

WakeFd::Kind WakeFd::best() noexcept { return available(Kind::EventFd) ? Kind::EventFd : Kind::Pipe; }

WakeFd::WakeFd(Kind kind) noexcept : m_kind(kind) {
    if (!available(kind))
        return;
#ifdef Q_OS_LINUX
    if (kind == Kind::EventFd) {
        const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_read = m_write = fd < 0 ? -1 : fd;
        return;
    }
#endif
#ifdef Q_OS_UNIX
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    m_read = fds[0];
    m_write = fds[1];
#endif
}

WakeFd::~WakeFd() {
#ifdef Q_OS_UNIX
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0 && m_write != m_read)
        ::close(m_write);
#endif
}

void WakeFd::ring() const noexcept {
#ifdef Q_OS_UNIX
    if (m_kind == Kind::EventFd) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_write, &one, sizeof(one));
    } else {
        const char one = 1;
        [[maybe_unused]] const auto written = ::write(m_write, &one, 1);
    }
#endif
}

bool WakeFd::drain() const noexcept {
#ifdef Q_OS_UNIX
    // An eventfd's read takes its whole count and wants the 8 bytes of it; a pipe's takes what
    // its buffer holds up to the sink's size, more than the rings a reader lets wait.
    uint64_t sink[8];
    const auto size = m_kind == Kind::EventFd ? sizeof(uint64_t) : sizeof(sink);
    return ::read(m_read, sink, size) > 0;
#else
    return false;
#endif
}

} // namespace quorvane
