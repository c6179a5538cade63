// The seed every caller derives from a key text.
#include "quorvane/engine/bar_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace bars = quorvane_engine_core::bars;

namespace {

std::uint64_t seed_of(const std::string& key) { return bars::fnv1a64(key.data(), key.size()); }

TEST(BarRegistry, SeedIsFnv1aOfTheKey) {
    EXPECT_EQ(seed_of(""), 14695981039346656037ULL);
    EXPECT_EQ(seed_of("a"), 0xaf63dc4c8601ec8cULL);
}

} // namespace
