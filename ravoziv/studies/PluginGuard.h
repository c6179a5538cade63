// The crash guards every call into plug-in code goes through. A guarded call runs with a
// per-thread jump point and an alternate signal stack: SIGSEGV, SIGBUS, SIGILL or SIGFPE
// raised inside it on its own thread ends the call with a fault code instead of the process.
// Signals outside a guarded call go on to the handler that was installed before (the crash
// logger). The watchdog can interrupt a guarded call wedged on another thread, which then
// ends with `kGuardInterrupted`.
#pragma once

#include "quorvane_study_sdk.h"

#include <cstdint>

extern "C" {
int xq_guard_has_seh(void);
int xq_guard_abi_version(XqAbiVersionFn fn, int* version, uint64_t* fault);
int xq_guard_describe(XqDescribeFn fn, XqStudyDesc* desc, uint64_t* fault);
int xq_guard_inputs(XqInputsFn fn, XqInputSpec* specs, int max, int* count, uint64_t* fault);
int xq_guard_create(XqCreateFn fn, void** instance, uint64_t* fault);
int xq_guard_destroy(XqDestroyFn fn, void* instance, uint64_t* fault);
int xq_guard_compute(XqComputeFn fn, void* instance, const XqSeries* series, uint64_t index, const XqInput* inputs,
                     int inputCount, XqSink* sink, const XqSinkApi* api, uint64_t* fault);
}

namespace quorvane::studies::guard {

// Fault code of a call the watchdog interrupted.
inline constexpr uint64_t kGuardInterrupted = 0xC00000FFu;
// Fault code of a hardware signal: 0xC0000000 | signal << 16 | the signal's own code.
uint64_t faultCodeForSignal(int signal, int code);

// Test seam: makes `xq_guard_has_seh` answer `value` (1 normally).
void setHasSehForTest(int value);

// The calling thread's guard frame, as an opaque handle another thread may hand to
// `interrupt`. The frame outlives its thread (it returns to a free list), so a stale handle
// is harmless.
void* currentFrame();
// Marks the next guarded calls of this thread with `tag` (null clears it); the watchdog
// interrupts only a call carrying the tag it names.
void setCallTag(const void* tag);
// Interrupts the guarded call now running on `frame` when it carries `tag`; false when no
// such call runs.
bool interrupt(void* frame, const void* tag);

// Installs the signal handlers once; the loader calls it before the first guarded call, after
// the crash logger took its place.
void install();

} // namespace quorvane::studies::guard
