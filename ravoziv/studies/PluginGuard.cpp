// One frame per thread that ever ran a guarded call: its jump point, its alternate signal
// stack and the state the watchdog reads. Frames are never freed, only handed back to a free
// list when their thread ends, so the watchdog can never touch freed memory; the list's mutex
// also serialises an interrupt against the end of the thread it targets.
#include "studies/PluginGuard.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace quorvane::studies::guard {
namespace {

constexpr int kGuardSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int kGuardInterruptSignal = SIGURG; // ignored by default, so a late delivery is harmless
constexpr size_t kGuardAltStackBytes = 128 * 1024;

struct GuardFrame {
    sigjmp_buf* volatile jump = nullptr;
    volatile sig_atomic_t depth = 0;
    volatile uint64_t code = 0;
    std::atomic<const void*> tag{nullptr};
    std::atomic<const void*> activeTag{nullptr};
    std::atomic<bool> interruptRequested{false};
    pthread_t thread{};
    bool inUse = false;
    void* altStack = nullptr;
    bool ownsAltStack = false;
};

std::mutex& guardFramesLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::vector<GuardFrame*>& guardFreeFrames() {
    static auto* v = new std::vector<GuardFrame*>;
    return *v;
}

struct sigaction guardPrevious[NSIG];
std::atomic<int> guardHasSeh{1};

struct GuardFrameOwner {
    GuardFrame* frame = nullptr;
    ~GuardFrameOwner() {
        if (!frame)
            return;
        if (frame->ownsAltStack) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            frame->ownsAltStack = false;
        }
        std::lock_guard lock(guardFramesLock());
        frame->inUse = false;
        frame->activeTag.store(nullptr);
        frame->tag.store(nullptr);
        guardFreeFrames().push_back(frame);
    }
};

thread_local GuardFrameOwner tGuardOwner;
// Read by the signal handler: a plain pointer in initial-exec storage is safe there. Of the default
// kind, position-independent code reads it through a call into the C library, which may allocate
// the thread's storage on first use and is not safe in a handler.
#if defined(__ELF__)
thread_local GuardFrame* tGuardFrame [[gnu::tls_model("initial-exec")]] = nullptr;
#else
thread_local GuardFrame* tGuardFrame = nullptr;
#endif

GuardFrame* guardThisThread() {
    if (tGuardFrame)
        return tGuardFrame;
    install();
    GuardFrame* f = nullptr;
    {
        std::lock_guard lock(guardFramesLock());
        if (!guardFreeFrames().empty()) {
            f = guardFreeFrames().back();
            guardFreeFrames().pop_back();
        } else {
            f = new GuardFrame;
        }
        f->thread = pthread_self();
        f->inUse = true;
    }
    // A thread that already has an alternate stack (the crash logger's, on the main thread)
    // keeps it; the guard only needs one to exist.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        if (!f->altStack)
            f->altStack = std::malloc(kGuardAltStackBytes);
        stack_t ss{};
        ss.ss_sp = f->altStack;
        ss.ss_size = kGuardAltStackBytes;
        if (f->altStack && sigaltstack(&ss, nullptr) == 0)
            f->ownsAltStack = true;
    }
    tGuardFrame = f;
    tGuardOwner.frame = f;
    return f;
}

void guardChain(int sig, siginfo_t* info, void* context) {
    const struct sigaction& prev = guardPrevious[sig];
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
        prev.sa_sigaction(sig, info, context);
        return;
    }
    if (prev.sa_handler == SIG_IGN)
        return;
    if (prev.sa_handler == SIG_DFL) {
        if (sig == kGuardInterruptSignal)
            return; // the default action of SIGURG is to ignore it
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    prev.sa_handler(sig);
}

void guardHandler(int sig, siginfo_t* info, void* context) {
    GuardFrame* f = tGuardFrame;
    const bool inCall = f && f->depth > 0 && f->jump;
    if (sig == kGuardInterruptSignal) {
        if (inCall && f->interruptRequested.load()) {
            f->interruptRequested.store(false);
            f->code = kGuardInterrupted;
            siglongjmp(*f->jump, 1);
        }
        guardChain(sig, info, context);
        return;
    }
    if (inCall) {
        f->code = faultCodeForSignal(sig, info ? info->si_code : 0);
        siglongjmp(*f->jump, 1);
    }
    guardChain(sig, info, context);
}

template <class Call>
int guardRun(uint64_t* fault, Call&& call) {
    GuardFrame* f = guardThisThread();
    sigjmp_buf jb;
    sigjmp_buf* volatile saved = f->jump;
    const void* volatile savedTag = f->activeTag.load();
    if (sigsetjmp(jb, 1) != 0) {
        GuardFrame* g = tGuardFrame;
        g->jump = saved;
        g->depth = g->depth - 1;
        g->activeTag.store(savedTag);
        if (fault)
            *fault = g->code;
        return 1;
    }
    f->activeTag.store(f->tag.load());
    f->jump = &jb;
    f->depth = f->depth + 1;
    call();
    f->jump = saved;
    f->depth = f->depth - 1;
    f->activeTag.store(savedTag);
    f->interruptRequested.store(false);
    if (fault)
        *fault = 0;
    return 0;
}

} // namespace

uint64_t faultCodeForSignal(int signal, int code) {
    return 0xC0000000u | (static_cast<uint64_t>(signal & 0xff) << 16) | static_cast<uint64_t>(code & 0xffff);
}

void setHasSehForTest(int value) { guardHasSeh.store(value); }

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = guardHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int sig : kGuardSignals)
            ::sigaction(sig, &action, &guardPrevious[sig]);
        struct sigaction wake = action;
        wake.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
        ::sigaction(kGuardInterruptSignal, &wake, &guardPrevious[kGuardInterruptSignal]);
    });
}

void* currentFrame() { return guardThisThread(); }

void setCallTag(const void* tag) { guardThisThread()->tag.store(tag); }

bool interrupt(void* frame, const void* tag) {
    auto* f = static_cast<GuardFrame*>(frame);
    if (!f || !tag)
        return false;
    std::lock_guard lock(guardFramesLock());
    if (!f->inUse || f->activeTag.load() != tag)
        return false;
    f->interruptRequested.store(true);
    return pthread_kill(f->thread, kGuardInterruptSignal) == 0;
}

} // namespace quorvane::studies::guard

using namespace quorvane::studies;

extern "C" {

int xq_guard_has_seh(void) { return guard::guardHasSeh.load(); }

int xq_guard_abi_version(XqAbiVersionFn fn, int* version, uint64_t* fault) {
    return guard::guardRun(fault, [&] { *version = fn(); });
}

int xq_guard_describe(XqDescribeFn fn, XqStudyDesc* desc, uint64_t* fault) {
    return guard::guardRun(fault, [&] { fn(desc); });
}

int xq_guard_inputs(XqInputsFn fn, XqInputSpec* specs, int max, int* count, uint64_t* fault) {
    return guard::guardRun(fault, [&] { *count = fn(specs, max); });
}

int xq_guard_create(XqCreateFn fn, void** instance, uint64_t* fault) {
    return guard::guardRun(fault, [&] { *instance = fn(); });
}

int xq_guard_destroy(XqDestroyFn fn, void* instance, uint64_t* fault) {
    return guard::guardRun(fault, [&] {
        if (fn)
            fn(instance);
    });
}

int xq_guard_compute(XqComputeFn fn, void* instance, const XqSeries* series, uint64_t index, const XqInput* inputs,
                     int inputCount, XqSink* sink, const XqSinkApi* api, uint64_t* fault) {
    return guard::guardRun(fault, [&] { fn(instance, series, index, inputs, inputCount, sink, api); });
}

} // extern "C"
