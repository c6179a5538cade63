// Engine state store: document limits, text getters, flags, chrome state, tag price, clock.
#include "quorvane/engine/chrome_state.h"
#include "quorvane_engine.h"
#include "quorvane/engine/state_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace store = quorvane_engine_core::store;

namespace {

// Copies the engine's string and then releases it with the engine's own free function, so callers
// never hold the raw pointer. A null result becomes "<null>", which keeps it distinct from an
// empty string in a failed comparison.
std::string take(char* t) {
    std::string s = t ? t : "<null>";
    quorvane_free_string(t);
    return s;
}

// Shared by the tests that register count_event. It keeps its value between tests, so each of them
// sets it to 0 before registering.
int g_events = 0;
void count_event(const char*, const std::uint8_t*, std::size_t, void*) { ++g_events; }

TEST(StateStore, OptionsChainLimitIsTwoMillionBytes) {
    ASSERT_EQ(quorvane_set_options_chain("{\"a\":1}", 7), QUORVANE_OK);
    // The limit is inclusive: exactly 2,000,000 bytes pass and one more fails. A run of blanks is
    // not a JSON document, yet it is accepted, so this setter checks size without parsing.
    const std::string exact(2'000'000, ' ');
    EXPECT_EQ(quorvane_set_options_chain(exact.data(), exact.size()), QUORVANE_OK);
    EXPECT_EQ(store::document(store::Document::OptionsChain)->size(), 2'000'000u);
    const std::string over(2'000'001, ' ');
    EXPECT_EQ(quorvane_set_options_chain(over.data(), over.size()), QUORVANE_INVALID_ARGUMENT);
    EXPECT_STREQ(quorvane_last_error_message(),
                 "quorvane_set_options_chain: document of 2000001 bytes exceeds the 2000000-byte limit");
    // The refused document must not touch the stored one, so the size is still that of the last
    // accepted text.
    EXPECT_EQ(store::document(store::Document::OptionsChain)->size(), 2'000'000u);
}

TEST(StateStore, OversizedWorkspaceFailsWithoutAnEvent) {
    g_events = 0;
    quorvane_set_event_callback(&count_event, nullptr);
    const std::string over(32'000'001, ' ');
    EXPECT_EQ(quorvane_set_workspace_json(over.data(), over.size()), QUORVANE_INVALID_ARGUMENT);
    // The count is read straight after the call with no waiting, so the setter has to deliver its
    // event before it returns. Only the accepted document may raise it.
    EXPECT_EQ(g_events, 0);
    EXPECT_EQ(quorvane_set_workspace_json("{}", 2), QUORVANE_OK);
    EXPECT_EQ(g_events, 1);
    // The callback is process-wide; left registered, it would go on counting events raised by
    // later tests.
    quorvane_clear_event_callback();
}

TEST(StateStore, ArgumentErrorsCarryTheirOwnText) {
    // Null with length 0 is a valid way to pass an empty document. The store then holds an empty
    // text, which is not the same as holding no document.
    EXPECT_EQ(quorvane_set_fundamentals_json(nullptr, 0), QUORVANE_OK);
    EXPECT_EQ(store::document(store::Document::Fundamentals), std::optional<std::string>(""));
    EXPECT_EQ(quorvane_set_fundamentals_json(nullptr, 5), QUORVANE_NULL_POINTER);
    EXPECT_STREQ(quorvane_last_error_message(),
                 "quorvane_set_fundamentals_json: null text pointer with non-zero length");
    g_events = 0;
    quorvane_set_event_callback(&count_event, nullptr);
    // The bytes FF and FE cannot occur in UTF-8. The check comes before the event, so a refused
    // text leaves listeners uninformed.
    EXPECT_EQ(quorvane_set_earnings_json("\xff\xfe", 2), QUORVANE_INVALID_UTF8);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_set_earnings_json: text is not valid UTF-8");
    EXPECT_EQ(g_events, 0);
    quorvane_clear_event_callback();
}

TEST(StateStore, GettersAndFlagsStartAsDocumented) {
    // These are start values of process-wide state, so a test that sets one of them earlier in the
    // same process would make this one fail.
    EXPECT_EQ(take(quorvane_get_frame_profile()), "{}");
    EXPECT_EQ(take(quorvane_get_render_backend()), "unknown");
    EXPECT_EQ(take(quorvane_get_drawings_json()), "");
    EXPECT_EQ(take(quorvane_get_replay_status()), "");
    EXPECT_TRUE(quorvane_get_chart_gpu_candles());
    EXPECT_FALSE(quorvane_get_live_trading_armed());
    // The mode is read first instead of being assumed, and toggled twice, so the test holds for
    // either start value and leaves the mode as it found it.
    const bool oi = quorvane_get_heatmap_oi_mode();
    EXPECT_EQ(quorvane_toggle_heatmap_oi_mode(), QUORVANE_OK);
    EXPECT_NE(quorvane_get_heatmap_oi_mode(), oi);
    EXPECT_EQ(quorvane_toggle_heatmap_oi_mode(), QUORVANE_OK);
    EXPECT_EQ(quorvane_get_heatmap_oi_mode(), oi);
    EXPECT_EQ(quorvane_toggle_help_panel(), QUORVANE_OK);
    EXPECT_EQ(quorvane_clear_chart_data(), QUORVANE_OK);
    // The export only raises a request flag in the store; reading it here shows the call reached
    // the store.
    EXPECT_TRUE(store::chart_clear_requested());
    EXPECT_EQ(quorvane_request_all_charts_refetch(), QUORVANE_OK);
    EXPECT_TRUE(store::refetch_all_charts());
    EXPECT_EQ(quorvane_reset_candle_render_stats(), QUORVANE_OK);
}

TEST(StateStore, DemoSourceNoMatchLeavesNoStaleText) {
    quorvane_ingest_bars(0, nullptr, 0); // leaves an earlier failure text
    // Null is returned both for an unknown name and for a bad argument. The caller tells them
    // apart by the last error, so a plain miss has to clear the older text.
    EXPECT_EQ(quorvane_get_demo_source("absent", 6), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "");
    EXPECT_EQ(quorvane_get_demo_source(nullptr, 3), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_get_demo_source: null text pointer with non-zero length");
}

TEST(StateStore, LiveTagPriceUsesTheMidOrTheFallback) {
    // With no quote stored for the symbol, the third argument comes back unchanged. Text that is
    // not UTF-8 and a null symbol take the same path instead of reporting an error.
    EXPECT_EQ(quorvane_live_tag_price("NQ", 2, 5827.25), 5827.25);
    EXPECT_EQ(quorvane_live_tag_price("\xff", 1, 5827.25), 5827.25);
    EXPECT_EQ(quorvane_live_tag_price(nullptr, 0, 1.5), 1.5);
    store::set_bbo("mesz5", 100.0, 100.5);
    // The quote was stored under a lower-case name and is found whatever the case. The mid is
    // (100.0 + 100.5) / 2 = 100.25, and the fallback of 0.0 cannot be mistaken for it.
    EXPECT_EQ(quorvane_live_tag_price("MesZ5", 5, 0.0), 100.25);
}

TEST(StateStore, WallClockIsWholeMillisecondsNow) {
    const double ms = quorvane_wall_clock_ms();
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // A double holds present-day epoch milliseconds exactly, so a fractional part could only come
    // from the clock function itself.
    EXPECT_EQ(ms, std::floor(ms));
    EXPECT_NEAR(ms, static_cast<double>(now), 1000.0);
}

// ---- chrome state -----------------------------------------------------------------------

std::size_t restore(const std::string& text, QuorvaneResult expect) {
    // 99 is a value that no case here expects, so a count of 0 after a failure proves that the
    // call wrote it.
    std::size_t count = 99;
    EXPECT_EQ(quorvane_restore_chrome_state(text.data(), text.size(), &count), expect) << text;
    return count;
}

TEST(ChromeState, SnapshotIsCompactAndRoundTrips) {
    // Restoring replaces the whole state, so an empty object clears whatever an earlier test left
    // behind.
    EXPECT_EQ(restore("{}", QUORVANE_OK), 0u);
    EXPECT_EQ(take(quorvane_get_chrome_state_json()), "{}");
    quorvane_engine_core::chrome_state::set_overlay("depth", {12.5f, -3.25f, false});
    EXPECT_EQ(take(quorvane_get_chrome_state_json()), R"({"depth":{"dx":12.5,"dy":-3.25,"hidden":false}})");
    // The offsets are floats and must be written with the fewest digits that read back the same:
    // 0.1, not the longer decimal that widening to double would show.
    quorvane_engine_core::chrome_state::set_overlay("depth", {0.1f, 1e-7f, true});
    const std::string snap = take(quorvane_get_chrome_state_json());
    EXPECT_EQ(snap, R"({"depth":{"dx":0.1,"dy":1e-07,"hidden":true}})");
    EXPECT_EQ(restore(snap, QUORVANE_OK), 1u);
    EXPECT_EQ(take(quorvane_get_chrome_state_json()), snap);
}

TEST(ChromeState, ObjectAndArrayFormsRestore) {
    // The array form is read as dx, dy, hidden. In the object form an absent hidden means false.
    EXPECT_EQ(restore(R"({"a":{"dx":1,"dy":2},"b":[3,4,true]})", QUORVANE_OK), 2u);
    const std::string snap = take(quorvane_get_chrome_state_json());
    EXPECT_NE(snap.find(R"("a":{"dx":1,"dy":2,"hidden":false})"), std::string::npos) << snap;
    EXPECT_NE(snap.find(R"("b":{"dx":3,"dy":4,"hidden":true})"), std::string::npos) << snap;
    // When a name occurs twice the later entry wins whole: dx goes back to 0 instead of keeping
    // the 1 from the first, and the count is 1. The unknown member is skipped, nested values
    // included.
    EXPECT_EQ(restore(R"({"a":[1],"a":{"hidden":true,"other":[1,{"x":null}]}})", QUORVANE_OK), 1u);
    EXPECT_EQ(take(quorvane_get_chrome_state_json()), R"({"a":{"dx":0,"dy":0,"hidden":true}})");
}

TEST(ChromeState, MalformedSnapshotFailsAndKeepsTheState) {
    restore(R"({"keep":{"dx":5}})", QUORVANE_OK);
    const std::string before = take(quorvane_get_chrome_state_json());
    // In turn: a field repeated inside one overlay, text after the document, a root that is not an
    // object, a fourth array value, a number for a flag, a string for a number, and an empty text.
    const char* bad[] = {R"({"a":{"dx":1,"dx":2}})", R"({"a":{}} x)",       R"([])", R"({"a":[1,2,true,4]})",
                         R"({"a":{"hidden":1}})",    R"({"a":{"dx":"1"}})", ""};
    for (const char* t : bad) {
        EXPECT_EQ(restore(t, QUORVANE_DESERIALIZE_ERROR), 0u) << t;
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind("quorvane_restore_chrome_state: ", 0), 0u);
        // Nothing may be applied until the whole text has parsed. The second case holds a complete
        // overlay before its stray x, and even that one must not appear.
        EXPECT_EQ(take(quorvane_get_chrome_state_json()), before) << t;
    }
    EXPECT_EQ(quorvane_restore_chrome_state(nullptr, 4, nullptr), QUORVANE_NULL_POINTER);
    // C3 opens a two-byte sequence whose second byte is absent. The count pointer may be null on
    // these failures.
    EXPECT_EQ(quorvane_restore_chrome_state("\xc3", 1, nullptr), QUORVANE_INVALID_UTF8);
}

} // namespace
