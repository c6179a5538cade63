// A chart workspace read from the tail of a document whose head an earlier workspace read: over
// a table of documents and tails, the result is the whole document's, byte for byte, and a tail
// the whole document would not read as is refused.
#include "engine_owned.h"
#include "quorvane_engine.h"
#include "workspace_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using wsjson::Bar;
using wsjson::Level;

namespace {

using ChartPtr = EngineOwned<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace>;

ChartPtr whole(const std::string& json, double tick = 0.25) {
    return ChartPtr(quorvane_chart_v2_compute_workspace_from_json("ES", json.c_str(), tick));
}
ChartPtr fromTail(const QuorvaneChartV2Workspace* base, const std::string& tail, double tick = 0.25) {
    return ChartPtr(quorvane_chart_v2_compute_workspace_from_json_tail(base, "ES", tail.c_str(), tick));
}

// 60 bars that climb, fall and climb: climax tiers from bar 30 on, swings on both sides, and
// levels on two bars of three, some with equal totals.
std::vector<Bar> tailSeries(std::size_t n = 60) {
    std::vector<Bar> bars;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i);
        const double mid = 5000 + 12 * std::sin(x * 0.21) + 0.25 * double(i % 7);
        const double buy = 40 + double((i * 37) % 23) + (i > 34 ? 30 : 0), sell = 40 + double((i * 11) % 19);
        Bar b{int64_t(1700000040 + 60 * i), mid - 0.5, mid + 1.25, mid - 1.5, mid + 0.25, buy + sell, buy, sell, {}};
        b.levels = {{mid, buy / 2, sell / 2, 4}, {mid + 0.25, sell / 2, buy / 2, 3}, {mid - 0.25, 5, 1, 1}};
        if (i % 3 == 0)
            b.levels.clear();
        bars.push_back(b);
    }
    // A spike fifteen bars before the last: a swing high while no bar after it reaches it, with
    // two levels of equal totals (the later one is the cluster's).
    if (n == 60) {
        bars[44].high += 30;
        bars[44].levels = {{bars[44].high, 60, 5, 1}, {bars[44].high - 0.25, 5, 60, 2}};
    }
    return bars;
}

std::string tailJoined(const std::vector<Bar>& bars, std::size_t from, std::size_t to, const char* sep = ",") {
    std::string s;
    for (std::size_t i = from; i < to; ++i)
        s += (i > from ? sep : "") + wsjson::bar(bars[i]);
    return s;
}

Bar tailRevised(Bar b, double by) {
    b.close += by;
    b.high = std::max(b.high, b.close);
    b.low = std::min(b.low, b.close);
    b.volume += 7;
    b.buy += 5;
    b.sell += 2;
    return b;
}

::testing::AssertionResult sameWorkspace(const QuorvaneChartV2Workspace* a, const QuorvaneChartV2Workspace* b) {
    if (!a || !b)
        return ::testing::AssertionFailure() << "a workspace is missing";
    if (std::strcmp(a->symbol, b->symbol) != 0 || std::memcmp(&a->tick_size, &b->tick_size, 8) != 0 ||
        std::memcmp(&a->price_min, &b->price_min, 8) != 0 || std::memcmp(&a->price_max, &b->price_max, 8) != 0)
        return ::testing::AssertionFailure() << "symbol, tick or range differ";
    if (a->bar_count != b->bar_count || std::memcmp(a->bars, b->bars, a->bar_count * sizeof(QuorvaneChartV2HaBar)) != 0)
        return ::testing::AssertionFailure() << "bars differ (" << a->bar_count << " and " << b->bar_count << ")";
    if (a->cluster_count != b->cluster_count ||
        (a->cluster_count &&
         std::memcmp(a->clusters, b->clusters, a->cluster_count * sizeof(QuorvaneChartV2Cluster)) != 0))
        return ::testing::AssertionFailure()
               << "clusters differ (" << a->cluster_count << " and " << b->cluster_count << ")";
    if (quorvane_chart_v2_workspace_last_bar_at(a) != quorvane_chart_v2_workspace_last_bar_at(b))
        return ::testing::AssertionFailure() << "last bars begin at " << quorvane_chart_v2_workspace_last_bar_at(a)
                                             << " and " << quorvane_chart_v2_workspace_last_bar_at(b);
    return ::testing::AssertionSuccess();
}

// A document as its head (everything before its last bar) and the rest; `tails` go on from the
// same head, each in turn from the workspace the one before it gave, as the polls of a quiet
// chart do.
struct Case {
    const char* name;
    std::string head;
    std::string rest;
    std::vector<std::string> tails;
};

TEST(ChartWorkspaceTail, ATailReadOnAHeadReadBeforeIsTheWholeDocument) {
    const std::vector<Bar> bars = tailSeries();
    const std::size_t n = bars.size();
    const std::string open = "{\"symbol\":\"ES\",\"ohlc\":[";
    const std::string head = open + tailJoined(bars, 0, n - 1) + ",";
    const std::string last = wsjson::bar(bars[n - 1]);
    const Bar late{bars[n - 1].time + 7 * 86400, 4990, 4999, 4985, 4998, 400, 300, 100, {{4990, 200, 10, 9}}};
    Bar high = tailRevised(bars[n - 1], 40);
    high.levels = {{5040, 90, 10, 2}};
    const std::vector<Bar> one = {bars[0]};
    const std::string sortedOpen = "{\"delayed\":false,\"ohlc\":[";
    const std::string sortedClose = "],\"provenance\":{\"first_hand\":true},\"symbol\":\"ES\"}";
    const std::vector<Case> cases = {
        {"the forming bar revised, again and again",
         head,
         last + "]}",
         {wsjson::bar(tailRevised(bars[n - 1], 1.5)) + "]}", wsjson::bar(tailRevised(bars[n - 1], -3)) + "]}",
          wsjson::bar(tailRevised(bars[n - 1], 0.25)) + "]}"}},
        {"a bar opened after the forming one",
         head,
         last + "]}",
         {wsjson::bar(tailRevised(bars[n - 1], 1)) + "," +
          wsjson::bar(Bar{bars[n - 1].time + 60, 5001, 5002, 5000, 5001, 9, 9, 0, {}}) + "]}"}},
        {"a gap of a week before the new bar",
         head,
         last + "]}",
         {wsjson::bar(bars[n - 1]) + "," + wsjson::bar(late) + "]}"}},
        {"a forming bar that takes a swing from the bar fifteen before it and brings levels",
         head,
         last + "]}",
         {wsjson::bar(high) + "]}", wsjson::bar(bars[n - 1]) + "]}"}},
        {"the first bar is the last", open, wsjson::bar(one[0]) + "]}", {wsjson::bar(tailRevised(one[0], 2)) + "]}"}},
        {"members after the bars, the symbol among them",
         sortedOpen + tailJoined(bars, 0, n - 1) + ",",
         last + sortedClose,
         {wsjson::bar(tailRevised(bars[n - 1], 2)) + sortedClose,
          wsjson::bar(tailRevised(bars[n - 1], 2)) + "],\"x\":[1,{\"y\":null}]}"}},
        {"white space between the bars and around the members",
         "{ \"symbol\" : null ,\n  \"ohlc\" : [\n    " + tailJoined(bars, 0, n - 1, " ,\n    ") + " ,\n    ",
         last + "\n  ]\n}\n",
         {wsjson::bar(tailRevised(bars[n - 1], 1)) + " ] } ", wsjson::bar(tailRevised(bars[n - 1], 1)) + "]}\t\r\n"}},
        // Tails the whole document does not read as: each is refused as the whole one is.
        {"refused: the symbol named again after the bars", head, last + "]}", {last + "],\"symbol\":\"NQ\"}"}},
        {"refused: the bars given twice", head, last + "]}", {last + "],\"ohlc\":[" + last + "]}"}},
        {"refused: no bar after the head's comma", head, last + "]}", {"]}"}},
        {"refused: the document not closed", head, last + "]}", {last + "]"}},
        {"refused: text after the document", head, last + "]}", {last + "]} {}"}},
        {"refused: a bar that is no record", head, last + "]}", {"5]}"}},
        {"refused: a bar missing its close",
         head,
         last + "]}",
         {"{\"time\":1,\"open\":1,\"high\":1,\"low\":1,\"volume\":1}]}"}},
        {"refused: a time outside the calendar",
         head,
         last + "]}",
         {"{\"time\":9223372036854775807,\"open\":1,\"high\":1,\"low\":1,\"close\":1,\"volume\":1}]}"}},
        {"refused: a text that is not UTF-8", head, last + "]}", {last + "],\"x\":\"\xff\"}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr base = whole(c.head + c.rest);
        ASSERT_TRUE(base) << quorvane_last_error_message();
        ASSERT_EQ(quorvane_chart_v2_workspace_last_bar_at(base.get()), c.head.size());
        std::string headNow = c.head;
        for (const std::string& tail : c.tails) {
            const std::string doc = headNow + tail;
            ChartPtr expected = whole(doc);
            ChartPtr got = fromTail(base.get(), tail);
            if (!expected) {
                EXPECT_FALSE(got) << "the tail read where the whole document fails: " << doc.substr(headNow.size());
                break;
            }
            ASSERT_TRUE(got) << quorvane_last_error_message();
            EXPECT_TRUE(sameWorkspace(got.get(), expected.get())) << tail;
            headNow = doc.substr(0, quorvane_chart_v2_workspace_last_bar_at(got.get()));
            base = std::move(got);
        }
    }
}

TEST(ChartWorkspaceTail, AWorkspaceWithoutAPlaceToGoOnFromIsNoBase) {
    const std::vector<Bar> bars = tailSeries(40);
    const std::string tail = wsjson::bar(bars.back()) + "]}";
    // The positional form of the root: its bars are no member.
    const std::string positional = "[null,[" + tailJoined(bars, 0, bars.size()) + "]]";
    ChartPtr array = whole(positional);
    ASSERT_TRUE(array) << quorvane_last_error_message();
    EXPECT_EQ(quorvane_chart_v2_workspace_last_bar_at(array.get()), 0u);
    EXPECT_FALSE(fromTail(array.get(), tail));
    EXPECT_NE(std::string(quorvane_last_error_message()).find("chart_v2: "), std::string::npos);
    // Another tick size, or no base.
    ChartPtr base = whole(wsjson::chart(bars));
    ASSERT_TRUE(base);
    EXPECT_FALSE(fromTail(base.get(), tail, 0.5));
    EXPECT_FALSE(fromTail(nullptr, tail));
    EXPECT_FALSE(fromTail(base.get(), tail, 0.0));
    EXPECT_EQ(quorvane_chart_v2_workspace_last_bar_at(nullptr), 0u);
    // The base is left as it was.
    ChartPtr again = whole(wsjson::chart(bars));
    EXPECT_TRUE(sameWorkspace(base.get(), again.get()));
}

} // namespace
