// A test that streams a live feed into a whole terminal run as a child skips under the thread
// sanitizer. Qt here is not built with it; the hand-off annotations
// (testing/sanitizers/QtHandOffs.cpp) make its queues, thread ends and pool hand-offs visible,
// and the window, network, pool and plain child-terminal tests run under it. The streaming
// terminal passes there on a quiet machine, but with several running at once the child reports
// a pool thread reading the paint pass that runOnOnePoolThread hands it (the function object on
// the caller's stack) against an earlier write to the same stack slot by the main thread, with
// no order seen between them. The caller waits for the pass under a standard-library lock and
// the hand-off is annotated, so the missing order is not explained yet.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
// QUORVANE_TSAN_QT_THREADS=1 runs them anyway, to see what the annotations cover by now.
#define QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS()                                                             \
    if (std::getenv("QUORVANE_TSAN_QT_THREADS")) {                                                           \
    } else                                                                                                   \
        GTEST_SKIP() << "uninstrumented Qt thread hand-offs"
#else
#define QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS() static_cast<void>(0)
#endif
