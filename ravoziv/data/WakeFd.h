// The descriptor a quiet queue's wake is written to and its draining thread watches: an eventfd
// where the system has one (one descriptor, one 8-byte counter in the kernel), a pipe elsewhere
// (macOS, the BSDs).
#pragma once

namespace quorvane {

class WakeFd {
public:
    enum class Kind { Pipe, EventFd };
    // The cheaper kind this system offers: an eventfd's write and read each cost less than a
    // pipe's, which goes through the pipe's buffer pages (bench_stream's BM_WakeRingDrain rows).
    static Kind best() noexcept;
    static bool available(Kind kind) noexcept;

    // Opens one of `kind`, non-blocking and closed on exec; isOpen() stays false where the system
    // refuses (out of descriptors, or no such kind here).
    explicit WakeFd(Kind kind) noexcept;
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;

    bool isOpen() const noexcept { return m_read >= 0; }
    Kind kind() const noexcept { return m_kind; }
    // The end the draining thread's notifier watches.
    int readFd() const noexcept { return m_read; }

    // Producer side: the read end turns readable.
    void ring() const noexcept;
    // Reader side: one read, which takes every ring since the last; true when there was one.
    bool drain() const noexcept;

private:
    Kind m_kind;
    int m_read = -1;
    int m_write = -1;
};

} // namespace quorvane
