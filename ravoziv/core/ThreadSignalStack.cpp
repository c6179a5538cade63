// pthread_create is wrapped where the process looks it up first (this executable), so threads
// that libraries start get the stack too; the real call is a sanitizer's wrapper where one is
// linked in, else the next definition in line (the C library's, or a sanitizer library's).
#include "core/ThreadSignalStack.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <new>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

// The sanitizers' own pthread_create, under the names their runtimes give it (older and newer
// compiler runtimes); absent, and so null, in a build without one.
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    __attribute__((weak));
extern "C" int ___interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    __attribute__((weak));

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

// A sanitizer linked into this executable (clang links its runtime statically) defines its
// pthread_create here, not in a library after it: the definition below replaces it and the
// next one in line is the C library's. Threads started past the sanitizer are unknown to it,
// so their stacks go unscanned (whatever only they point at reads as leaked) and their memory
// goes unchecked. Its wrapper is reached by its own name instead, where it exists.
PthreadCreate tssNextCreate() {
    if (&__interceptor_pthread_create)
        return &__interceptor_pthread_create;
    if (&___interceptor_pthread_create)
        return &___interceptor_pthread_create;
    return reinterpret_cast<PthreadCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
}

PthreadCreate tssRealCreate() {
    static const PthreadCreate real = tssNextCreate();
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
