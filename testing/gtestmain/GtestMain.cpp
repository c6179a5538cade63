// GoogleTest entry for the test executables that run without Qt (the engine and its clients).
#include "PrivateHome.h"
#include "SkipMarker.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Before anything reads HOME or a standard location; removed when main returns.
    const quorvane::testkit::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    quorvane::testkit::installSkipMarker();
    return home.verdict(RUN_ALL_TESTS());
}
