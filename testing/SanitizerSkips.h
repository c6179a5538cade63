// A test that streams a live feed into a whole terminal run as a child skips under the thread
// sanitizer. Qt here is not built with it; the hand-off annotations
// (testing/sanitizers/QtHandOffs.cpp) make its queues, thread ends and pool hand-offs visible,
// and the window, network, pool and plain child-terminal tests run under it. A terminal that
// paints a streaming ladder and chart under the sanitizer's slowdown falls behind its feed
// (its quit request then waits past the test's deadline), and the paint passes it hands to
// Qt's pool are reported in a way not yet explained.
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
