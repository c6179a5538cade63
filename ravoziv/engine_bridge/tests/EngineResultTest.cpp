// The shared result-handle shape: ownership moves, release frees exactly once, and the
// factory failure texts carry the class prefix and the engine's last error.
#include "engine_bridge/EngineResult.h"

#include "quorvane_engine.h"

#include <gtest/gtest.h>

namespace {

struct FakeRecord {
    int value;
};
// freeFake is a template argument and cannot carry state, so the count is a global that the
// ownership test resets before use.
int g_freed = 0;
void freeFake(FakeRecord* r) {
    ++g_freed;
    delete r;
}

class FakeHandle : public quorvane::EngineResult<FakeRecord, freeFake> {
public:
    static FakeHandle make(FakeRecord* r) {
        FakeHandle h;
        h.adopt(r, "FakeHandle::computeFromJson");
        return h;
    }
    // Gives -1 for an empty handle, which no record made in these tests holds.
    int value() const { return record() ? record()->value : -1; }
};

TEST(EngineResult, OwnershipMovesAndIsFreedOnce) {
    g_freed = 0;
    {
        FakeHandle a = FakeHandle::make(new FakeRecord{7});
        // The move hands record 7 over without freeing it, so the count is still 0 here.
        FakeHandle b = std::move(a);
        EXPECT_TRUE(a.isEmpty());
        EXPECT_EQ(b.value(), 7);
        // Assigning over b frees record 7, and the emptied temporary frees nothing: count 1.
        b = FakeHandle::make(new FakeRecord{8});
        EXPECT_EQ(g_freed, 1);
        b.release();
        // The first release freed record 8; this one finds the handle empty and adds nothing.
        b.release();
        EXPECT_EQ(g_freed, 2);
        FakeHandle c = FakeHandle::make(new FakeRecord{9});
    }
    // Only c still owned a record at the end of the scope, so its destructor brings the count to
    // 3.
    EXPECT_EQ(g_freed, 3);
}

TEST(EngineResult, NullResultThrowsWithTheEngineText) {
    // Fails on purpose to set the engine's last error, the text that adopt puts into its exception
    // below.
    ASSERT_EQ(quorvane_ingest_bars(0, nullptr, 0), QUORVANE_INVALID_ARGUMENT);
    try {
        FakeHandle::make(nullptr);
        FAIL();
    } catch (const quorvane::EngineError& e) {
        // The factory reports its own code; only the text of the earlier InvalidArgument failure
        // is carried over.
        EXPECT_EQ(e.code, QUORVANE_INTERNAL_ERROR);
        EXPECT_EQ(e.message, "FakeHandle::computeFromJson: quorvane_ingest_bars: seed 0 is reserved");
    }
    const auto in = quorvane::engineInputError("ChartV2Workspace::computeFromJson", "empty symbol");
    EXPECT_EQ(in.message, "ChartV2Workspace::computeFromJson: empty symbol");
}

TEST(EngineResult, FixedTextAndBytes) {
    // The bytes after the NUL must not show up in the text. The second field has no NUL, so there
    // the size alone ends it.
    const char field[8] = {'E', 'S', 'Z', '5', 0, 'x', 'x', 'x'};
    EXPECT_EQ(quorvane::fixedText(field, 8), "ESZ5");
    const char full[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(quorvane::fixedText(full, 4), "ABCD");
    EXPECT_TRUE(quorvane::engineBytes(nullptr, 5).isEmpty());
    EXPECT_TRUE(quorvane::engineBytes("x", 0).isEmpty());
    EXPECT_EQ(quorvane::engineBytes("abc", 3), QByteArray("abc"));
}

} // namespace
