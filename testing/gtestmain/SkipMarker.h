// Marks a run in which every selected test was skipped, so CTest can report it as skipped: a
// CTest test runs a whole suite, and one skipped case among passing ones must not hide them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

namespace quorvane::testkit {

class SkipMarker : public ::testing::EmptyTestEventListener {
public:
    static constexpr const char* kLine = "quorvane-tests: every selected test was skipped";

    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        const int selected = unit.test_to_run_count();
        if (selected > 0 && unit.skipped_test_count() == selected && unit.failed_test_count() == 0) {
            std::printf("%s\n", kLine);
            std::fflush(stdout);
        }
    }
};

// Call after InitGoogleTest; the listener list owns the marker.
inline void installSkipMarker() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipMarker);
}

} // namespace quorvane::testkit
