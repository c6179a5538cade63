// Tests whose subject runs Qt's own threads skip under the thread sanitizer. Qt here is not
// built with it: its queues, locks and atomics order the hand-offs between its threads (the
// network access thread, the desktop bus thread, a whole terminal started as a child) in
// code the sanitizer cannot see, so each hand-off is reported as a race. The rings and
// workers of our own that cross threads are covered under the sanitizer by their own tests.
#pragma once

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#define QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS() GTEST_SKIP() << "uninstrumented Qt thread hand-offs"
#else
#define QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS() static_cast<void>(0)
#endif
