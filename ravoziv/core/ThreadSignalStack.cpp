// pthread_create is wrapped where the process looks it up first (this executable), so threads
// that libraries start get the stack too; the real call is the next definition in line (the C
// library's, or a sanitizer's that wraps it in turn).
#include "core/ThreadSignalStack.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <new>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quorvane {
namespace {

// Room for the report the handler builds, the unwinder and the kernel's signal frame.
constexpr size_t kThreadAltStackBytes = 64 * 1024;

std::atomic<bool> g_tssWanted{false};

// The thread's own stack, made as it starts and given back as it ends.
struct OwnedSignalStack {
    void* base = nullptr;
    ~OwnedSignalStack() {
        if (!base)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(base, kThreadAltStackBytes);
    }
};

thread_local OwnedSignalStack t_ownedStack;

void tssGiveThisThreadOne() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return; // it has one (a sanitizer's, the report's own)
    void* base = ::mmap(nullptr, kThreadAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return;
    stack_t ss{};
    ss.ss_sp = base;
    ss.ss_size = kThreadAltStackBytes;
    if (::sigaltstack(&ss, nullptr) != 0) {
        ::munmap(base, kThreadAltStackBytes);
        return;
    }
    t_ownedStack.base = base;
}

struct TssStart {
    void* (*routine)(void*);
    void* argument;
};

void* tssTrampoline(void* raw) {
    const TssStart start = *static_cast<TssStart*>(raw);
    delete static_cast<TssStart*>(raw);
    tssGiveThisThreadOne();
    return start.routine(start.argument);
}

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

PthreadCreate tssRealCreate() {
    static const PthreadCreate real = reinterpret_cast<PthreadCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
    return real;
}

} // namespace

void giveEveryThreadASignalStack() {
    if (g_tssWanted.exchange(true))
        return;
    tssRealCreate(); // looked up now, not first inside a thread start
    tssGiveThisThreadOne();
}

bool threadHasSignalStack() {
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
}

} // namespace quorvane

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* argument) {
    const quorvane::PthreadCreate real = quorvane::tssRealCreate();
    if (!real)
        return EAGAIN;
    if (!quorvane::g_tssWanted.load(std::memory_order_relaxed))
        return real(thread, attr, routine, argument);
    auto* start = new (std::nothrow) quorvane::TssStart{routine, argument};
    if (!start)
        return real(thread, attr, routine, argument);
    const int rc = real(thread, attr, &quorvane::tssTrampoline, start);
    if (rc != 0)
        delete start;
    return rc;
}
