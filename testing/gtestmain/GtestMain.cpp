// GoogleTest entry for the test executables that run without Qt (the engine and its clients).
#include "SkipMarker.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    quorvane::testkit::installSkipMarker();
    return RUN_ALL_TESTS();
}
