// Tests that run a whole terminal as a child process skip under the thread sanitizer. Qt here
// is not built with it; the hand-off annotations (testing/sanitizers/QtHandOffs.cpp) make its
// queues, thread ends and pool hand-offs visible to the tests' own processes, and the windows,
// network and pool tests run under it. A child terminal has many more threads crossing inside
// Qt than those cover, so its reports are not yet a reliable sign of a race of ours.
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
