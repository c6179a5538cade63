// The interface frame (last error, texts, release functions) and the event channel.
#include "ffi_frame.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Checks the conventions that the exported calls share, then the event callback. The frame tests
// provoke failures to read the error text, and release engine blocks to ask released whether the
// memory went back. The event tests register capture with a Captured on the test's stack, raise
// events through the heartbeat or the store setters, and then read the recorded list without
// locking, which works because delivery runs on the raising thread before the call returns.
#define QUORVANE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_TEST_ASAN 1
#endif
#endif
#if QUORVANE_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace frame = quorvane_engine_ffi::frame;

namespace {

TEST(EngineFrame, LastErrorIsPerThreadAndNeverNull) {
    ASSERT_EQ(quorvane_ingest_bars(0, nullptr, 0), QUORVANE_INVALID_ARGUMENT);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_ingest_bars: seed 0 is reserved");
    // The starting text shows that the thread really stored something. It has had no failure of
    // its own, so it reads an empty text, not the one set above.
    std::string other = "unset";
    std::thread([&] { other = quorvane_last_error_message(); }).join();
    EXPECT_EQ(other, "");
}

TEST(EngineFrame, SuccessLeavesTheTextAndEachFailureReplacesIt) {
    ASSERT_EQ(quorvane_ingest_bars(0, nullptr, 0), QUORVANE_INVALID_ARGUMENT);
    QuorvaneBar b{};
    // One zero-filled bar is accepted, and the text of the refused call before it must survive.
    // Callers therefore have to look at the result code, not at the text, to learn whether a call
    // failed.
    ASSERT_EQ(quorvane_ingest_bars(77, &b, 1), QUORVANE_OK);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_ingest_bars: seed 0 is reserved");
    ASSERT_EQ(quorvane_get_recent_bars(70000, 77, nullptr, nullptr), QUORVANE_NULL_POINTER);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_get_recent_bars: null out-pointer");
}

TEST(EngineFrame, NulBytesBecomeQuestionMarks) {
    // The length is passed because a string built from the literal alone would end at the first
    // NUL. Replacing the NULs keeps what follows them visible to C callers.
    frame::set_last_error(std::string("a\0b\0", 4));
    EXPECT_STREQ(quorvane_last_error_message(), "a?b?");
    char* t = frame::hand_out_text(std::string("x\0y", 3));
    EXPECT_STREQ(t, "x?y");
    quorvane_free_string(t);
}

TEST(EngineFrame, FixedTextIsCutByBytesAndNulFilled) {
    char buf[6];
    // The Z fill exposes bytes left unwritten. Eight letters into six bytes keep five plus the
    // NUL, and the shorter AB must then also erase the C, D and E of the first copy.
    std::memset(buf, 'Z', sizeof buf);
    frame::copy_fixed_text(buf, sizeof buf, "ABCDEFGH");
    EXPECT_EQ(std::string(buf, 6), std::string("ABCDE\0", 6));
    frame::copy_fixed_text(buf, sizeof buf, "AB");
    EXPECT_EQ(std::string(buf, 6), std::string("AB\0\0\0\0", 6));
}

// Whether an engine block has been given back. Under AddressSanitizer a freed block is
// poisoned; otherwise the allocator hands a freed block out again to the next requests of its
// size, so it comes back within a bounded number of allocations, and a live one never does.
bool released(void* p, std::size_t bytes) {
#if QUORVANE_TEST_ASAN
    return __asan_address_is_poisoned(p);
#else
    // Blocks are held until the loop ends, since giving each back at once could yield the same one
    // over and over. If p turns up, it is given back with the others, so the probe leaves it free.
    std::vector<void*> taken;
    bool seen = false;
    for (int i = 0; i < 8192 && !seen; ++i) {
        taken.push_back(quorvane_engine_core::mem::allocate(bytes));
        seen = taken.back() == p;
    }
    for (void* q : taken)
        quorvane_engine_core::mem::deallocate(q);
    return seen;
#endif
}

TEST(EngineFrame, ReleaseFunctionsIgnoreNullAndZero) {
    // A null pointer is ignored whatever the count, and a zero count frees nothing: the block
    // stays the caller's (a caller that got no items must not lose a buffer it still owns).
    using Release = void (*)(void*, std::size_t);
    const std::pair<const char*, Release> releases[] = {
        {"bars", [](void* p, std::size_t n) { quorvane_free_bars(static_cast<QuorvaneBar*>(p), n); }},
        {"fix message", [](void* p, std::size_t n) { quorvane_fix_free_message(static_cast<std::uint8_t*>(p), n); }},
        {"tpo", quorvane_free_tpo},
        {"rsi", quorvane_free_rsi},
        {"bar delta", quorvane_free_bar_delta},
    };
    // Must equal the size of the array allocated below, because the probe relies on the allocator
    // reusing a freed block for requests of its size.
    constexpr std::size_t kBytes = 3 * sizeof(QuorvaneBar);
    for (const auto& [name, release] : releases) {
        release(nullptr, 0);
        release(nullptr, 3);
        void* kept = frame::alloc_array<QuorvaneBar>(3);
        // One block serves both checks: it has to survive the zero count and then go with its real
        // count of 3.
        release(kept, 0);
        EXPECT_FALSE(released(kept, kBytes)) << name << ": a zero count freed the block";
        release(kept, 3);
        EXPECT_TRUE(released(kept, kBytes)) << name << ": a real release did not free the block";
    }
    quorvane_free_string(nullptr);
    char* text = frame::hand_out_text("kept");
    quorvane_free_string(text);
    EXPECT_TRUE(released(text, 5));
}

TEST(EngineFrame, VersionsAndComputeGuard) {
    EXPECT_STREQ(quorvane_get_engine_version(), "6.OF.2.5l1020");
    EXPECT_EQ(quorvane_get_engine_version(), quorvane_get_engine_version());
    EXPECT_EQ(QUORVANE_FFI_ABI_VERSION, 1u);

    // An exception in the body becomes a null result and an error text of name, colon and message.
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void.
    int* r = frame::compute("probe_v2", [](frame::Failure&) -> int* { throw std::runtime_error("boom"); });
    EXPECT_EQ(r, nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "probe_v2: boom");

    struct Rec {
        double p = 0;
    };
    r = frame::compute("probe_v2", [](frame::Failure& fail) -> int* {
        std::vector<double> v;
        if (!fail.read_json("[1,2,", v))
            return nullptr;
        return nullptr;
    });
    EXPECT_EQ(std::string(quorvane_last_error_message()).rfind("probe_v2: JSON parse failed: ", 0), 0u);
}

// ---- events -----------------------------------------------------------------------------

struct Captured {
    std::mutex m;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> events;
};

void capture(const char* topic, const std::uint8_t* payload, std::size_t len, void* user) {
    auto* c = static_cast<Captured*>(user);
    std::lock_guard g(c->m);
    c->events.emplace_back(topic, std::vector<std::uint8_t>(payload, payload + len));
}

class EngineEvents : public ::testing::Test {
protected:
    // The registered user pointer may refer to a local of the test body, so it must not stay
    // registered for the tests that follow.
    void TearDown() override { quorvane_clear_event_callback(); }
};

TEST_F(EngineEvents, HeartbeatCarriesTheWallClockInMilliseconds) {
    Captured c;
    ASSERT_EQ(quorvane_set_event_callback(&capture, &c), QUORVANE_OK);
    const double before = quorvane_wall_clock_ms();
    ASSERT_EQ(quorvane_heartbeat(), QUORVANE_OK);
    const double after = quorvane_wall_clock_ms();
    ASSERT_EQ(c.events.size(), 1u);
    EXPECT_EQ(c.events[0].first, "heartbeat");
    ASSERT_EQ(c.events[0].second.size(), 8u);
    // The payload is the eight bytes of a double, and memcpy reads them without assuming
    // alignment. The value is in whole milliseconds and lies between two readings of the exported
    // clock.
    double ms;
    std::memcpy(&ms, c.events[0].second.data(), 8);
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
    EXPECT_EQ(ms, std::floor(ms));
}

TEST_F(EngineEvents, StoreSettersRaiseDataRefreshedWithTheirName) {
    Captured c;
    quorvane_set_event_callback(&capture, &c);
    struct Row {
        QuorvaneResult (*fn)(const char*, size_t);
        const char* name; // null: no event
    };
    const Row rows[] = {
        {quorvane_set_fundamentals_json, "fundamentals"},
        {quorvane_set_earnings_json, "earnings"},
        {quorvane_set_macro_indices_json, "macro_indices"},
        {quorvane_set_vol_surface_json, "vol_surface"},
        {quorvane_set_workspace_json, "workspace"},
        {quorvane_set_alerts_json, "alerts"},
        {quorvane_set_options_chain, nullptr},
        {quorvane_set_depth_snapshot, nullptr},
        {quorvane_set_gex_levels, nullptr},
    };
    for (const Row& r : rows) {
        c.events.clear();
        ASSERT_EQ(r.fn("{}", 2), QUORVANE_OK);
        if (r.name) {
            ASSERT_EQ(c.events.size(), 1u) << r.name;
            EXPECT_EQ(c.events[0].first, "data_refreshed");
            EXPECT_EQ(std::string(c.events[0].second.begin(), c.events[0].second.end()), r.name);
        } else {
            EXPECT_TRUE(c.events.empty());
        }
    }
}

TEST_F(EngineEvents, ClearedOrNullCallbackDeliversNothing) {
    Captured c;
    quorvane_set_event_callback(&capture, &c);
    EXPECT_EQ(quorvane_clear_event_callback(), QUORVANE_OK);
    EXPECT_EQ(quorvane_heartbeat(), QUORVANE_OK);
    EXPECT_EQ(quorvane_set_event_callback(nullptr, &c), QUORVANE_OK);
    EXPECT_EQ(quorvane_heartbeat(), QUORVANE_OK);
    EXPECT_TRUE(c.events.empty());
}

void reregister(const char*, const std::uint8_t*, std::size_t, void* user) {
    // The registration lock is not held during delivery, so this must not deadlock.
    quorvane_set_event_callback(&capture, user);
}

TEST_F(EngineEvents, CallbackMayChangeTheRegistration) {
    Captured c;
    // The first heartbeat reaches reregister, which records nothing and installs capture; the
    // second reaches capture. A count of one shows that the delivery under way was not repeated to
    // the new callback.
    quorvane_set_event_callback(&reregister, &c);
    quorvane_heartbeat();
    quorvane_heartbeat();
    EXPECT_EQ(c.events.size(), 1u);
}

TEST_F(EngineEvents, EventsArriveOnTheRaisingThread) {
    // Static because a lambda passed as a C function pointer cannot capture a local. If the
    // callback did not run, seen would still be the id of no thread and differ from worker.
    static std::thread::id seen;
    quorvane_set_event_callback(
        [](const char*, const std::uint8_t*, std::size_t, void*) { seen = std::this_thread::get_id(); }, nullptr);
    std::thread::id worker;
    std::thread t([&] {
        worker = std::this_thread::get_id();
        quorvane_heartbeat();
    });
    t.join();
    EXPECT_EQ(seen, worker);
}

} // namespace
