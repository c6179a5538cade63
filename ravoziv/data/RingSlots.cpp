// Zeroed bookkeeping words for the rings, mapped when large so that untouched pages cost nothing;
// the numbers the rings know their producing threads by, and the barrier across the process.
#include "data/RingSlots.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#ifdef __linux__
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace quorvane {

namespace {

// Below this a zeroed heap block costs less than a mapping of its own, and holds little.
constexpr size_t kMapFromBytes = 64 * 1024;

std::atomic<uint64_t> g_nextRingProducer{1};

#ifdef __linux__
long membarrierCall(int command) { return ::syscall(__NR_membarrier, command, 0u, 0); }

// The expedited barrier interrupts only the CPUs running this process's threads, in microseconds;
// a process registers for it once. Queried first: a tool running the process (valgrind) may not
// pass the call on.
bool registerExpedited() noexcept {
    const long commands = membarrierCall(MEMBARRIER_CMD_QUERY);
    if (commands < 0 || !(commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED))
        return false;
    return membarrierCall(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}
#endif

} // namespace

constinit thread_local uint64_t t_ringProducer QUORVANE_RING_THREAD_STORAGE = 0;
constinit thread_local RingOwnerBusy* t_ringOwnerBusy QUORVANE_RING_THREAD_STORAGE = nullptr;

namespace {

// The busy words of threads that have ended, for the next threads to push. Never freed: a ring may
// still hold the word of an owner that has ended, and reads it when it is taken back.
struct IdleOwnerBusyWords {
    std::mutex lock;
    RingOwnerBusy* first = nullptr;
};

IdleOwnerBusyWords& idleOwnerBusyWords() noexcept {
    static IdleOwnerBusyWords* words = new IdleOwnerBusyWords;
    return *words;
}

// A pushing thread's hold on its busy word, given back when the thread ends. A thread that pushes
// again later in its ending (a destructor run after this one) gets a new number and a new word,
// which it keeps: the word it gave back may already be another thread's, and its old number's
// rings are taken back from it as from any owner that is gone.
struct OwnerBusyHold {
    ~OwnerBusyHold() {
        RingOwnerBusy* word = t_ringOwnerBusy;
        if (!word)
            return;
        t_ringOwnerBusy = nullptr;
        t_ringProducer = 0;
        IdleOwnerBusyWords& idle = idleOwnerBusyWords();
        const std::lock_guard<std::mutex> guard(idle.lock);
        word->next = idle.first;
        idle.first = word;
    }
};

RingOwnerBusy* takeOwnerBusyWord() {
    {
        IdleOwnerBusyWords& idle = idleOwnerBusyWords();
        const std::lock_guard<std::mutex> guard(idle.lock);
        if (RingOwnerBusy* word = idle.first) {
            idle.first = word->next;
            word->next = nullptr;
            return word;
        }
    }
    return new RingOwnerBusy;
}

} // namespace

uint64_t ringProducerToken() noexcept {
    if (t_ringProducer == 0) {
        // The word first: a thread with a number always has one (the rings' owned pushes use it).
        static thread_local OwnerBusyHold hold;
        (void)hold;
        if (!t_ringOwnerBusy)
            t_ringOwnerBusy = takeOwnerBusyWord();
        t_ringProducer = g_nextRingProducer.fetch_add(1, std::memory_order_relaxed);
    }
    return t_ringProducer;
}

bool processBarrierAvailable() noexcept {
#ifdef __linux__
    static const bool registered = registerExpedited();
    return registered;
#else
    return false;
#endif
}

void processBarrier() noexcept {
#ifdef __linux__
    // Registered, the expedited barrier fails only for want of memory; the global one, which
    // waits for every CPU of the machine to pass a quiet state, then gives the same guarantee.
    if (membarrierCall(MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0)
        membarrierCall(MEMBARRIER_CMD_GLOBAL);
#endif
}

ZeroedWords::ZeroedWords(size_t count) : m_bytes((count ? count : 1) * sizeof(uint64_t)) {
    if (m_bytes >= kMapFromBytes) {
        void* p = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            m_words = static_cast<uint64_t*>(p);
            m_mapped = true;
            return;
        }
    }
    m_words = static_cast<uint64_t*>(std::calloc(m_bytes / sizeof(uint64_t), sizeof(uint64_t)));
    if (!m_words)
        throw std::bad_alloc();
}

ZeroedWords::~ZeroedWords() {
    if (m_mapped)
        ::munmap(m_words, m_bytes);
    else
        std::free(m_words);
}

} // namespace quorvane
