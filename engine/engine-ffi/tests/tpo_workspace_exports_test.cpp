// The exported TPO workspace: sessions across the US daylight-saving change, kept sessions,
// aggregation, value area, initial balance, the ABI version and record layout, and every
// failure text including the guard against bars with absurd ranges.
#include "engine_owned.h"
#include "quorvane_engine.h"
#include "workspace_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <atomic>

using wsjson::Bar;
using wsjson::Level;

namespace {

using TpoPtr = EngineOwned<QuorvaneTpoV2Workspace, quorvane_tpo_v2_free_workspace>;

// Owns the result, which is empty on failure. The defaults give no display height, so rows stay
// one tick high unless a test passes height and minRow. Session kind 0 follows US regular hours,
// as the daylight-saving tests show.
TpoPtr compute(const std::string& json, double tick = 0.25, std::uint32_t sessions = 8, float height = 0,
               float minRow = 0, std::uint32_t kind = 0, const char* symbol = "ESZ4") {
    return TpoPtr(
        quorvane_tpo_v2_compute_workspace_from_json(symbol, json.c_str(), tick, sessions, height, minRow, kind));
}

// Session days are whole days since the Unix epoch, so a UTC midnight divided by kDay gives the
// expected value: 1709856000 / 86400 = 19790.
constexpr std::int64_t kDay = 86400;
// The dates below are UTC midnights. Adding 48600 seconds gives 13:30 UTC and 52200 gives 14:30
// UTC, the US open in daylight and in standard time.
constexpr std::int64_t kMar08_2024 = 1709856000; // Friday, US standard time
constexpr std::int64_t kMar11_2024 = 1710115200; // Monday, US daylight time

// A regular session of 30-minute bars starting at `open` (UTC seconds), each with two levels.
void addSession(std::vector<Bar>& bars, std::int64_t open, int count, double base, bool levels = true) {
    // Each bar sits one 0.25 tick above the last and spans 1 point, so bar i covers base + i *
    // 0.25 up to 1 more. Thirteen bars fill 6.5 hours and reach base + 4.
    for (int i = 0; i < count; ++i) {
        const double lo = base + i * 0.25;
        Bar b{open + i * 1800, lo, lo + 1, lo, lo + 0.5, 20, 0, 0, {}};
        // The level volumes 6 + 4 and 5 + 5 add up to the bar's 20, so a session's total is 20 per
        // bar. Without levels the bar still has its volume but gives the profile nothing to build
        // from.
        if (levels)
            b.levels = {{lo, 6, 4, 3}, {lo + 0.5, 5, 5, 2}};
        bars.push_back(b);
    }
}

// The sizes and offsets are the binary contract with readers of these records. Adding or moving a
// field shifts them and breaks any caller built against the old layout. The function reports the
// built library's version and the macro the header's, and the two must agree.
TEST(TpoWorkspaceExport, AbiVersionAndLayout) {
    EXPECT_EQ(quorvane_tpo_v2_abi_version(), 3u);
    EXPECT_EQ(QUORVANE_TPO_V2_ABI_VERSION, 3u);
    EXPECT_EQ(sizeof(QuorvaneTpoV2Session), 192u);
    EXPECT_EQ(offsetof(QuorvaneTpoV2Session, total_volume), 128u);
    EXPECT_EQ(sizeof(QuorvaneTpoV2TpoRow), 32u);
    EXPECT_EQ(sizeof(QuorvaneTpoV2VapRow), 32u);
    EXPECT_EQ(offsetof(QuorvaneTpoV2Workspace, session_count), 48u);
}

TEST(TpoWorkspaceExport, SessionsAcrossTheDaylightSavingChange) {
    std::vector<Bar> bars;
    // Friday before the switch: 13:30 UTC is pre-market, the session opens at 14:30 UTC.
    addSession(bars, kMar08_2024 + 48600, 2, 5000);
    // Thirteen half-hour bars from 14:30 UTC end at 21:00 UTC, the whole regular session in
    // standard time.
    addSession(bars, kMar08_2024 + 52200, 13, 5000);
    // Monday after the switch: the session opens at 13:30 UTC.
    addSession(bars, kMar11_2024 + 48600, 13, 5010);
    const auto ws = compute(wsjson::chart(bars, "OTHER"), 0.25, 5);
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    // The chart is built with "OTHER", yet the workspace keeps the symbol argument. The
    // time-and-sales call does the opposite.
    EXPECT_STREQ(ws->symbol, "ESZ4");
    EXPECT_EQ(ws->aggregation, 1u); // no display size given
    EXPECT_EQ(ws->tick_size, 0.25);
    ASSERT_EQ(ws->session_count, 2u);
    const QuorvaneTpoV2Session& fri = ws->sessions[0];
    const QuorvaneTpoV2Session& mon = ws->sessions[1];
    EXPECT_EQ(fri.day, kMar08_2024 / kDay);
    EXPECT_EQ(mon.day, kMar11_2024 / kDay);
    // Friday's profile starts at the 14:30 UTC bar: the two pre-market bars are not in it.
    EXPECT_EQ(fri.ib_low, 5000);
    // The initial balance is the first hour. The second bar tops out at 5001.25; a third would
    // raise the high to 5001.5.
    EXPECT_EQ(fri.ib_high, 5001.25); // bars at +0 and +1800 only
    EXPECT_EQ(fri.active_period_count, 13u);
    EXPECT_EQ(fri.tpo_period_count, 13u);
    // This and the period counts are what prove the pre-market bars are left out: with them the
    // total would be 300, not 260. The initial balance cannot show it, because those two bars
    // cover the same prices as the session's first two.
    EXPECT_EQ(fri.total_volume, 13u * 20u);
    EXPECT_EQ(mon.ib_low, 5010);
    EXPECT_EQ(fri.value_area_fraction, 0.7);
    EXPECT_EQ(fri.reserved0 + fri.reserved1 + fri.reserved2, 0u);
    // The workspace range spans all kept sessions: Friday has the lowest low, 5000, and Monday the
    // highest high, 5014.
    EXPECT_EQ(ws->price_low, fri.low);
    EXPECT_EQ(ws->price_high, mon.high);
    // Rows ascending and prices on the row grid.
    for (std::size_t i = 1; i < mon.vap_row_count; ++i)
        EXPECT_LT(mon.vap_rows[i - 1].price_ticks, mon.vap_rows[i].price_ticks);
    // A row's price_ticks is its lower edge counted in ticks. The point of control is reported at
    // the middle of its row, the value area low at the lower edge and the high at the upper edge.
    // A row at 20040 ticks starts at 5010, has its middle at 5010.125 and ends at 5010.25.
    EXPECT_EQ(mon.poc_price, 0.25 * mon.vap_rows[mon.poc_index].price_ticks + 0.125);
    EXPECT_EQ(mon.val_price, 0.25 * mon.vap_rows[mon.val_index].price_ticks);
    EXPECT_EQ(mon.vah_price, 0.25 + 0.25 * mon.vap_rows[mon.vah_index].price_ticks);
    // Without rows the loop below would check nothing and still pass.
    ASSERT_GT(mon.tpo_row_count, 0u);
    EXPECT_FALSE(std::isnan(mon.tpo_poc_price));
    std::uint32_t maxCount = 0;
    for (std::size_t i = 0; i < mon.tpo_row_count; ++i) {
        // The count must equal the number of set bits in the mask, so a period that touches a row
        // more than once still counts once.
        EXPECT_EQ(static_cast<std::uint32_t>(__builtin_popcountll(mon.tpo_rows[i].period_mask)),
                  mon.tpo_rows[i].tpo_count);
        EXPECT_EQ(mon.tpo_rows[i].reserved0, 0u);
        maxCount = std::max(maxCount, mon.tpo_rows[i].tpo_count);
    }
    EXPECT_EQ(mon.max_tpo_count, maxCount);
}

TEST(TpoWorkspaceExport, SessionsAcrossTheAutumnChange) {
    constexpr std::int64_t kNov01_2024 = 1730419200; // Friday, still daylight time
    constexpr std::int64_t kNov04_2024 = 1730678400; // Monday, standard time
    std::vector<Bar> bars;
    addSession(bars, kNov01_2024 + 48600, 13, 5000); // 13:30 UTC opens the session
    // These two bars are priced below the session on purpose of the check: if they leaked in,
    // Monday's ib_low would read 4990 instead of 5005 and its volume 300 instead of 260.
    addSession(bars, kNov04_2024 + 48600, 2, 4990);  // 13:30 UTC is pre-market now
    addSession(bars, kNov04_2024 + 52200, 13, 5005); // 14:30 UTC opens it
    const auto ws = compute(wsjson::chart(bars), 0.25, 8);
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    ASSERT_EQ(ws->session_count, 2u);
    EXPECT_EQ(ws->sessions[0].ib_low, 5000);
    EXPECT_EQ(ws->sessions[1].day, kNov04_2024 / kDay);
    EXPECT_EQ(ws->sessions[1].ib_low, 5005);
    EXPECT_EQ(ws->sessions[1].total_volume, 13u * 20u);
}

TEST(TpoWorkspaceExport, ValueAreaOfKnownVolumes) {
    // Rows 10, 20, 50, 20, 10 at 100..104 with tick 1: value area rows 2 to 4.
    std::vector<Bar> bars = {Bar{
        1718631000, 100, 104, 100, 102, 110, 0, 0, {{100, 10}, {101, 10, 10}, {102, 25, 25}, {103, 0, 20}, {104, 10}}}};
    // The target is 70 % of 110, which is 77. The peak row holds 50. The two rows above add 20 +
    // 10 and the two below add the same, and the tie goes upwards: 50 + 30 = 80 passes 77, so the
    // area is rows 2 to 4 and nothing below the peak joins.
    const auto ws = compute(wsjson::chart(bars), 1.0, 1, 0, 0, 2);
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    const QuorvaneTpoV2Session& s = ws->sessions[0];
    EXPECT_EQ(s.poc_index, 2u);
    EXPECT_EQ(s.val_index, 2u);
    EXPECT_EQ(s.vah_index, 4u);
    // With 1-point rows the peak row runs from 102 to 103, so its middle is 102.5. The area's high
    // is the top edge of row 4, 105, not its start at 104.
    EXPECT_EQ(s.poc_price, 102.5);
    EXPECT_EQ(s.val_price, 102);
    EXPECT_EQ(s.vah_price, 105);
    EXPECT_EQ(s.total_volume, 110u);
    EXPECT_EQ(s.max_row_volume, 50u);
    EXPECT_EQ(s.vap_rows[1].buy_volume, 10u);
    EXPECT_EQ(s.vap_rows[1].sell_volume, 10u);
}

TEST(TpoWorkspaceExport, KeepsTheLastEightSessionsAndAggregates) {
    std::vector<Bar> bars;
    const std::int64_t start = 1717372800; // 2024-06-03, a Monday in EDT
    for (int d = 0; d < 30; ++d)
        addSession(bars, start + d * kDay + 48600, 13, 5000 + d * 2);
    // Twenty sessions are asked for, but the result is capped at eight, and the newest are kept.
    const auto ws = compute(wsjson::chart(bars), 0.25, 20, 468, 8);
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    ASSERT_EQ(ws->session_count, 8u);
    // Days 22 to 29 are kept without a gap. Days 26 and 27 are a Saturday and a Sunday, so weekend
    // bars form sessions like any others.
    EXPECT_EQ(ws->sessions[0].day, (start + 22 * kDay) / kDay);
    EXPECT_EQ(ws->sessions[7].day, (start + 29 * kDay) / kDay);
    // Range of the kept sessions ~ 5044..5062: 72 ticks of 6.5 px -> multiplier 2.
    EXPECT_EQ(ws->aggregation, 2u);
    // The reported tick is the row height, 0.25 * 2, not the tick passed in. Prices must be worked
    // out from price_ticks with this value.
    EXPECT_EQ(ws->tick_size, 0.5);
    for (std::size_t i = 0; i < ws->session_count; ++i)
        EXPECT_EQ(ws->sessions[i].tick_size, 0.5);
}

TEST(TpoWorkspaceExport, SessionsWithoutLevelsAreDropped) {
    std::vector<Bar> bars;
    const std::int64_t start = 1717372800;
    addSession(bars, start + 48600, 4, 5000);
    addSession(bars, start + kDay + 48600, 4, 5000, false);
    addSession(bars, start + 2 * kDay + 48600, 4, 5000);
    const auto ws = compute(wsjson::chart(bars), 0.25, 8, 0, 0, 5); // kind 5 acts as US hours
    ASSERT_TRUE(ws);
    // The middle day has bars but no levels and vanishes without failing the call. The remaining
    // days are two apart, so neighbouring sessions need not be neighbouring dates.
    ASSERT_EQ(ws->session_count, 2u);
    EXPECT_EQ(ws->sessions[0].day, start / kDay);
    EXPECT_EQ(ws->sessions[1].day, start / kDay + 2);
}

TEST(TpoWorkspaceExport, FractionalCryptoVolumes) {
    // 0.3 BTC rows would all round to zero level by level; summed, the profile exists and its
    // point of control is the busiest row.
    std::vector<Bar> bars = {Bar{1718582400,
                                 60000,
                                 60002,
                                 60000,
                                 60001,
                                 1.1,
                                 0,
                                 0,
                                 {{60000, 0.2, 0.1}, {60001, 0.3, 0.2}, {60001, 0.1, 0.05}, {60002, 0.1, 0.05}}}};
    // The bar starts at midnight UTC, far outside US regular hours, and session kind 2 still gives
    // it a session.
    const auto ws = compute(wsjson::chart(bars), 1.0, 1, 0, 0, 2);
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    const QuorvaneTpoV2Session& s = ws->sessions[0];
    // The two levels at 60001 merge into one row before rounding: 0.5 + 0.15 = 0.65, against 0.3
    // and 0.15 in the rows beside it.
    EXPECT_EQ(s.poc_index, 1u);
    // Rows that round to 0 are still written; only the duplicate price is folded away.
    EXPECT_EQ(s.vap_row_count, 3u);
    EXPECT_EQ(s.total_volume, 1u);       // 1.1 in whole units
    EXPECT_EQ(s.vap_rows[1].volume, 1u); // 0.65 rounds to 1
}

TEST(TpoWorkspaceExport, WrittenTotalsAgreeWithTheWrittenRows) {
    // Every row below half a unit used to give max_row_volume 0 beside a total of 1: a painter
    // scaling by the largest row divided by zero. Totals also differed from the rows' sum.
    struct Case {
        std::vector<Level> levels;
        // Expected whole-unit values. In the first case the rows hold 0.2, 0.4 and 0.3, all of
        // which round to 0, so the busiest is written as 1 and the total is 1. In the third, 0.6
        // and 0.6 each become 1, so the total is 2 although the raw volume is 1.2.
        std::uint64_t max_row, total;
    } cases[] = {
        {{{60000, 0.2}, {60001, 0.25, 0.15}, {60002, 0.1, 0.2}}, 1, 1},
        {{{60000, 0.45}}, 1, 1},
        {{{60000, 0.6}, {60001, 0.6}}, 1, 2},
        {{{60000, 10}, {60001, 20, 30}, {60002, 0.4}}, 50, 60},
    };
    for (const Case& c : cases) {
        const std::vector<Bar> bars = {Bar{1718582400, 60000, 60002, 60000, 60001, 1, 0, 0, c.levels}};
        const auto ws = compute(wsjson::chart(bars), 1.0, 1, 0, 0, 2);
        ASSERT_TRUE(ws) << quorvane_last_error_message();
        const QuorvaneTpoV2Session& s = ws->sessions[0];
        // Recomputed from the written rows, so the session's fields are compared with what a
        // reader would add up.
        std::uint64_t sum = 0, largest = 0;
        for (std::size_t i = 0; i < s.vap_row_count; ++i) {
            sum += s.vap_rows[i].volume;
            largest = std::max(largest, s.vap_rows[i].volume);
        }
        EXPECT_EQ(s.max_row_volume, c.max_row);
        EXPECT_EQ(s.max_row_volume, largest);
        // The point of control must still be a largest row after rounding, not only in the raw
        // volumes.
        EXPECT_EQ(s.vap_rows[s.poc_index].volume, largest);
        EXPECT_EQ(s.total_volume, c.total);
        EXPECT_EQ(s.total_volume, sum);
    }
}

// Has one bar with one level, so the rows below that use it reach neither the zero-bars nor the
// no-levels failure.
const std::string kOneBar =
    R"({"ohlc":[{"time":1718631000,"open":1,"high":2,"low":1,"close":2,"volume":1,"levels":[{"p":1,"bv":1}]}]})";

TEST(TpoWorkspaceExport, FailureTexts) {
    // These strings must outlive the table, because each row stores only the pointer from c_str().
    const std::string noLevels = R"({"ohlc":[{"time":1718631000,"open":1,"high":2,"low":1,"close":2,"volume":1}]})";
    const std::string absurd =
        R"({"ohlc":[{"time":1718631000,"open":1,"high":1e12,"low":0,"close":2,"volume":1,"levels":[{"p":1,"bv":1}]}]})";
    // The reader refuses 1e999; the largest doubles saturate the row index instead.
    const std::string huge =
        R"({"ohlc":[{"time":1718631000,"open":1,"high":1.7e308,"low":-1.7e308,"close":2,"volume":1,"levels":[{"p":1,"bv":1}]}]})";
    const std::string minTime =
        R"({"ohlc":[{"time":-9223372036854775808,"open":1,"high":2,"low":1,"close":2,"volume":1,"levels":[{"p":1,"bv":1}]}]})";
    // The table also fixes the order of the checks: with tick -1 and 0 sessions both wrong, the
    // tick is reported. NaN fails the "> 0" test, while infinity passes it and needs the separate
    // finite check.
    struct Row {
        const char* what;
        const char* symbol;
        const char* json;
        double tick;
        std::uint32_t sessions;
        const char* expected; // prefix
    } rows[] = {
        {"zero tick", "ES", kOneBar.c_str(), 0, 1, "tpo_v2: tick_size must be > 0"},
        {"NaN tick", "ES", kOneBar.c_str(), std::nan(""), 1, "tpo_v2: tick_size must be > 0"},
        {"infinite tick", "ES", kOneBar.c_str(), std::numeric_limits<double>::infinity(), 1,
         "tpo_v2: tick_size must be finite"},
        {"zero sessions", "ES", kOneBar.c_str(), 0.25, 0, "tpo_v2: num_sessions must be >= 1"},
        {"tick before sessions", "ES", kOneBar.c_str(), -1, 0, "tpo_v2: tick_size must be > 0"},
        {"null symbol", nullptr, kOneBar.c_str(), 0.25, 1, "tpo_v2: symbol pointer is null or not UTF-8"},
        {"null JSON", "ES", nullptr, 0.25, 1, "tpo_v2: chart_json pointer is null or not UTF-8"},
        {"bad UTF-8", "ES", "{\"ohlc\":\"\xe2\x82\"}", 0.25, 1, "tpo_v2: chart_json pointer is null or not UTF-8"},
        {"missing ohlc", "ES", "{\"symbol\":null}", 0.25, 1, "tpo_v2: JSON parse failed: missing field `ohlc`"},
        {"zero bars", "ES", "{\"ohlc\":[]}", 0.25, 1, "tpo_v2: chart response has zero bars"},
        {"no levels", "ES", noLevels.c_str(), 0.25, 1,
         "tpo_v2: no session window produced a valid SessionProfile (likely no footprint data)"},
        {"absurd bar range", "ES", absurd.c_str(), 0.25, 1, "tpo_v2: bar at time 1718631000 spans more than 100000"},
        {"saturating bar range", "ES", huge.c_str(), 0.25, 1, "tpo_v2: bar at time 1718631000 spans more than"},
        {"time at the 64-bit minimum", "ES", minTime.c_str(), 0.25, 1,
         "tpo_v2: bar at time -9223372036854775808 is outside the calendar range the workspace can represent"},
    };
    for (const Row& r : rows) {
        // Called directly because one row passes null JSON, which the std::string helper cannot
        // hold. Nothing needs freeing when the result is null as expected.
        EXPECT_EQ(quorvane_tpo_v2_compute_workspace_from_json(r.symbol, r.json, r.tick, r.sessions, 0, 0, 0), nullptr)
            << r.what;
        // Copied right after the call, since the next failing call on this thread replaces the
        // text.
        const std::string e = quorvane_last_error_message();
        EXPECT_EQ(e.rfind(r.expected, 0), 0u) << r.what << ": " << e;
    }
    // Freeing null must do nothing, so a caller can release the result of a failed call without
    // checking it.
    quorvane_tpo_v2_free_workspace(nullptr);
}

} // namespace

namespace {

// Workspaces are built on a pool: concurrent calls share nothing, and each thread reads its
// own last error.
TEST(TpoWorkspaceExport, ConcurrentComputationsAreIndependent) {
    std::vector<Bar> bars;
    for (int d = 0; d < 3; ++d)
        addSession(bars, 1717372800 + d * kDay + 48600, 13, 5000 + d);
    const std::string doc = wsjson::chart(bars);
    // Computed before any thread starts, so its volume is a single-threaded result to compare
    // against.
    const auto reference = compute(doc, 0.25, 8, 468, 8);
    ASSERT_TRUE(reference);
    const std::uint64_t expectedVolume = reference->sessions[2].total_volume;
    // Atomic because all four threads may add to it.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Threads 1 and 3 fail on purpose before each good call while the others only
                // succeed. An error text shared between threads could be overwritten here, and the
                // good call that follows shows a failure leaves nothing behind.
                if (t % 2) {
                    if (quorvane_tpo_v2_compute_workspace_from_json("ES", "{}", 0.25, 1, 0, 0, 0) ||
                        std::string(quorvane_last_error_message()).rfind("tpo_v2: JSON parse failed", 0) != 0)
                        ++mismatches;
                }
                const auto ws = compute(doc, 0.25, 8, 468, 8);
                // The order matters: the null test guards the reads, and the count of 3 guards
                // sessions[2].
                if (!ws || ws->session_count != 3 || ws->sessions[2].total_volume != expectedVolume)
                    ++mismatches;
                // The chart and footprint engines read the same document at the same time. Both
                // keep every bar, so each count must be 39, three days of 13.
                QuorvaneChartV2Workspace* c = quorvane_chart_v2_compute_workspace_from_json("ES", doc.c_str(), 0.25);
                QuorvaneFootprintV2Workspace* f =
                    quorvane_footprint_v2_compute_workspace_from_json("ES", doc.c_str(), 0.25);
                if (!c || !f || c->bar_count != bars.size() || f->bar_count != bars.size())
                    ++mismatches;
                // These two are raw pointers, so each goes back to its own free function on every
                // round, after its count has been read.
                quorvane_chart_v2_free_workspace(c);
                quorvane_footprint_v2_free_workspace(f);
            }
        });
    // The threads use doc, bars and mismatches by reference, so they must all be joined before the
    // counter is read and the locals go away.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
