// One source for every test library: the variant macro picks what the library does wrong (or
// right). v1 draws a simple moving average of the close, v2 twice that, so a hot swap is
// visible in the numbers.
#include "quorvane_study_sdk.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef PLUGIN_SPIN_ENTERS_LIBC
#include <unistd.h>
#endif
#if PLUGIN_VARIANT == 13
#include <csignal>
#include <ctime>
#include <pthread.h>
#endif

#ifndef PLUGIN_VARIANT
#define PLUGIN_VARIANT 1
#endif
// 1 v1, 2 v2, 3 crash in describe, 4 crash in create, 5 crash in compute, 6 spin in compute,
// 7 write past the buffer, 8 wrong interface version, 9 claims the built-in "sma", 10 reads the
// tape, 11 divides by zero in compute (SIGFPE), 12 never returns from inputs, 13 never returns from
// describe with every signal blocked (nothing can interrupt it), 14 spins in compute when its length is 1,
// 15 spins in destroy

#ifndef PLUGIN_TYPE_ID
#define PLUGIN_TYPE_ID "test_plugin_sma"
#endif

namespace {
volatile int* volatile gNowhere = nullptr;
volatile int gZero = 0;
volatile int gSeven = 7;
struct Instance {
    int calls = 0;
};

[[maybe_unused]] void spinForever() {
    for (;;) {
        gZero = gZero;
#ifdef PLUGIN_SPIN_ENTERS_LIBC
        // The thread sanitizer holds an asynchronous signal until the thread next enters the
        // C library, which a bare loop never does; the loop stays wedged either way.
        usleep(1000);
#endif
    }
}
} // namespace

QUORVANE_STUDY_API int quorvane_study_v1_abi_version(void) {
#if PLUGIN_VARIANT == 8
    return 2;
#else
    return QUORVANE_STUDY_ABI_VERSION;
#endif
}

QUORVANE_STUDY_API void quorvane_study_v1_describe(XqStudyDesc* desc) {
#if PLUGIN_VARIANT == 3
    *gNowhere = 1;
#elif PLUGIN_VARIANT == 13
    // Sleeps rather than spins: it stays stuck for the life of the process without taking a core.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        timespec nap{1, 0};
        nanosleep(&nap, nullptr);
    }
#endif
#if PLUGIN_VARIANT == 9
    desc->type_id = "sma";
#else
    desc->type_id = PLUGIN_TYPE_ID;
#endif
    desc->display_name = "Test Plugin SMA";
    desc->category = nullptr;
    desc->target = XQ_TARGET_OVERLAY;
}

QUORVANE_STUDY_API int quorvane_study_v1_inputs(XqInputSpec* out, int max) {
#if PLUGIN_VARIANT == 12
    spinForever();
#endif
    if (max < 2)
        return 0;
    out[0].type = XQ_IN_INT;
    out[0].key = "length";
    out[0].label = "Length";
    out[0].def_i = 14;
    out[0].min = 1;
    out[0].max = 500;
    out[0].step = 1;
    static const char* const kChoices[] = {"Close", "Open"};
    out[1].type = XQ_IN_CHOICE;
    out[1].key = "field";
    out[1].label = "Field";
    out[1].def_i = 0;
    out[1].choices = kChoices;
    out[1].choice_count = 2;
    return 2;
}

QUORVANE_STUDY_API void* quorvane_study_v1_create(void) {
#if PLUGIN_VARIANT == 4
    *gNowhere = 1;
#endif
    return new Instance;
}

QUORVANE_STUDY_API void quorvane_study_v1_destroy(void* instance) {
#if PLUGIN_VARIANT == 15
    spinForever();
#endif
    delete static_cast<Instance*>(instance);
}

QUORVANE_STUDY_API void quorvane_study_v1_compute(void* instance, const XqSeries* series, uint64_t,
                                                  const XqInput* inputs, int count, XqSink* sink,
                                                  const XqSinkApi* api) {
    static_cast<Instance*>(instance)->calls++;
#if PLUGIN_VARIANT == 5
    *gNowhere = 1;
#elif PLUGIN_VARIANT == 6
    spinForever();
#elif PLUGIN_VARIANT == 11
    volatile int x = gSeven / gZero;
    (void)x;
#endif
    int64_t length = 14;
    int64_t field = 0;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(inputs[i].key, "length") == 0)
            length = inputs[i].ival;
        if (std::strcmp(inputs[i].key, "field") == 0)
            field = inputs[i].ival;
    }
#if PLUGIN_VARIANT == 14
    if (length == 1)
        spinForever();
#endif
    if (length < 1)
        length = 1;
    XqBuf out = api->subgraph(sink, "SMA", XQ_STYLE_LINE, 0xFF2196F3u, 1.5f);
    if (!out.ptr)
        return;
#if PLUGIN_VARIANT == 10
    XqTape tape{};
    tape.size = sizeof tape;
    const int status = api->tape(sink, &tape, 0);
    for (uint64_t i = 0; i < out.len; ++i)
        out.ptr[i] = status == XQ_OK ? static_cast<double>(tape.count) : -static_cast<double>(status);
    if (status == XQ_OK && tape.count > 0)
        api->level(sink, tape.prints[tape.count - 1].price, 0xFFFFFFFFu, 0, tape.symbol);
    return;
#endif
    double sum = 0;
    for (uint64_t i = 0; i < out.len; ++i) {
        const double v = field == 1 ? series->bars[i].open : series->bars[i].close;
        sum += v;
        if (i >= static_cast<uint64_t>(length))
            sum -= field == 1 ? series->bars[i - length].open : series->bars[i - length].close;
        double value = i + 1 >= static_cast<uint64_t>(length) ? sum / static_cast<double>(length) : XQ_NOVALUE;
#if PLUGIN_VARIANT == 2
        value *= 2.0;
#endif
        out.ptr[i] = value;
    }
#if PLUGIN_VARIANT == 7
    out.ptr[out.len] = 1.0;
#endif
}
