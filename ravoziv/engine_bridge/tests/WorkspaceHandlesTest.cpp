// The chart, footprint, scanner and TPO handles over the real engine: input checks before the
// engine, engine failures with the class prefix, ownership through moves and releases, and
// the TPO version check and session views.
#include "EngineErrorOf.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/FootprintV2Workspace.h"
#include "engine_bridge/ScannerV2Workspace.h"
#include "engine_bridge/TpoV2Workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace quorvane;

namespace {

// Runs the chart, footprint, scanner and TPO workspaces on small documents with results that can
// be worked out by hand. One two-bar chart serves as the valid document wherever another argument
// is under test, so a refusal can only come from that argument. The table test covers the order of
// the checks and the error texts, and the later tests cover the computed rows, totals and
// ownership. A moved-from or released handle must be empty and give empty views. The TPO test adds
// session views that point into the engine's own memory.
const QByteArray kChart = R"({"symbol":"X","ohlc":[
    {"time":1718631000,"open":100,"high":101,"low":99.5,"close":100.5,"volume":20,"levels":[{"p":100,"bv":6,"sv":4},{"p":100.5,"bv":5,"sv":5}]},
    {"time":1718632800,"open":100.5,"high":102,"low":100,"close":101.5,"volume":30,"levels":[{"p":101,"bv":10,"sv":5,"tc":4}]}]})";

// Every comparison with NaN is false, so a check written as tickSize <= 0 would let it through.
// The table expects NaN to get the same message as zero.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity passes the test for greater than zero, so it needs the separate finite check and has
// its own message.
const double kInf = std::numeric_limits<double>::infinity();

TEST(WorkspaceHandles, InputChecksComeBeforeTheEngine) {
    // The field what only labels a failing row in the test output. The engine failure rows pass
    // valid arguments with a document the engine refuses, so their messages carry the engine's
    // part after the class prefix.
    struct Row {
        const char* what;
        std::function<void()> call;
        QString message;
    } rows[] = {
        {"chart zero tick", [] { ChartV2Workspace::computeFromJson("ES", kChart, 0); },
         "ChartV2Workspace::computeFromJson: tickSize must be > 0"},
        {"chart negative tick", [] { ChartV2Workspace::computeFromJson("ES", kChart, -0.25); },
         "ChartV2Workspace::computeFromJson: tickSize must be > 0"},
        {"chart NaN tick", [] { ChartV2Workspace::computeFromJson("ES", kChart, kNaN); },
         "ChartV2Workspace::computeFromJson: tickSize must be > 0"},
        {"chart infinite tick", [] { ChartV2Workspace::computeFromJson("ES", kChart, kInf); },
         "ChartV2Workspace::computeFromJson: tickSize must be finite"},
        {"chart empty symbol", [] { ChartV2Workspace::computeFromJson("", kChart, 0.25); },
         "ChartV2Workspace::computeFromJson: empty symbol"},
        {"chart empty JSON", [] { ChartV2Workspace::computeFromJson("ES", {}, 0.25); },
         "ChartV2Workspace::computeFromJson: empty chart JSON"},
        {"chart engine failure", [] { ChartV2Workspace::computeFromJson("ES", R"({"ohlc":[]})", 0.25); },
         "ChartV2Workspace::computeFromJson: chart_v2: chart response has zero bars"},
        {"footprint zero tick", [] { FootprintV2Workspace::computeFromJson("ES", kChart, 0); },
         "FootprintV2Workspace::computeFromJson: tickSize must be > 0"},
        {"footprint empty symbol", [] { FootprintV2Workspace::computeFromJson("", kChart, 0.25); },
         "FootprintV2Workspace::computeFromJson: empty symbol"},
        {"footprint empty JSON", [] { FootprintV2Workspace::computeFromJson("ES", {}, 0.25); },
         "FootprintV2Workspace::computeFromJson: empty chart JSON"},
        {"footprint engine failure",
         [] { FootprintV2Workspace::computeFromJson("ES", R"({"ohlc":[[1,1,1,1,1,1]]})", 0.25); },
         QString::fromUtf8("FootprintV2Workspace::computeFromJson: footprint_v2: no bar had any per-level VAP rows "
                           "\xE2\x80\x94 feed lacks footprint data")},
        {"scanner empty", [] { ScannerV2Workspace::computeFromJson({}); },
         "ScannerV2Workspace::computeFromJson: empty scanner JSON"},
        {"scanner engine failure", [] { ScannerV2Workspace::computeFromJson(R"({"scanner":[{"last":1,"last":2}]})"); },
         "ScannerV2Workspace::computeFromJson: scanner_v2: JSON parse failed: duplicate field `last`"},
        {"tpo zero tick", [] { TpoV2Workspace::computeFromJson("ES", kChart, 0, 1, 468, 8, 0); },
         "TpoV2Workspace::computeFromJson: tickSize must be > 0"},
        {"tpo infinite tick", [] { TpoV2Workspace::computeFromJson("ES", kChart, kInf, 1, 468, 8, 0); },
         "TpoV2Workspace::computeFromJson: tickSize must be finite"},
        {"tpo zero sessions", [] { TpoV2Workspace::computeFromJson("ES", kChart, 0.25, 0, 468, 8, 0); },
         "TpoV2Workspace::computeFromJson: numSessions must be >= 1"},
        {"tpo empty symbol", [] { TpoV2Workspace::computeFromJson("", kChart, 0.25, 1, 468, 8, 0); },
         "TpoV2Workspace::computeFromJson: empty symbol"},
        {"tpo empty JSON", [] { TpoV2Workspace::computeFromJson("ES", {}, 0.25, 1, 468, 8, 0); },
         "TpoV2Workspace::computeFromJson: empty chart JSON"},
        {"tpo engine failure", [] { TpoV2Workspace::computeFromJson("ES", R"({"ohlc":[]})", 0.25, 1, 468, 8, 0); },
         "TpoV2Workspace::computeFromJson: tpo_v2: chart response has zero bars"},
    };
    for (const Row& r : rows) {
        // All rows expect the same code, so a caller can tell these failures apart only by the
        // message.
        const EngineError e = errorOf(r.call);
        EXPECT_EQ(e.code, QUORVANE_INTERNAL_ERROR) << r.what;
        // Engine texts of the JSON reader continue with the position of the fault.
        EXPECT_TRUE(e.message == r.message ||
                    (r.message.contains("JSON parse failed") && e.message.startsWith(r.message)))
            << r.what << ": " << e.message.toStdString();
    }
}

TEST(WorkspaceHandles, ScannerDuplicateKeyNamesTheKey) {
    // A repeated key is an error, not a case where the last value wins, and the message names the
    // key.
    const EngineError e =
        errorOf([] { ScannerV2Workspace::computeFromJson(R"({"scanner":[{"symbol":"A","symbol":"B"}]})"); });
    EXPECT_TRUE(e.message.startsWith(
        "ScannerV2Workspace::computeFromJson: scanner_v2: JSON parse failed: duplicate field `symbol`"))
        << e.message.toStdString();
}

TEST(WorkspaceHandles, ChartAndFootprintRowsAndOwnership) {
    // The first letter takes two bytes in UTF-8, so the symbol returns intact only if both
    // directions use the same encoding.
    ChartV2Workspace chart = ChartV2Workspace::computeFromJson(QStringLiteral("ÉSZ4"), kChart, 0.25);
    ASSERT_FALSE(chart.isEmpty());
    EXPECT_EQ(chart.symbol(), QStringLiteral("ÉSZ4"));
    EXPECT_EQ(chart.bars().size(), 2u);
    // The Heikin-Ashi open is the mean of the previous bar's Heikin-Ashi open and close. The first
    // bar starts from its plain open, 100, and its close is 401 / 4 = 100.25, so the second opens
    // at 100.125. These values are exact in binary, which is why plain equality works.
    EXPECT_EQ(chart.bars()[1].ha_open, (100 + (100 + 101 + 99.5 + 100.5) / 4) / 2);
    EXPECT_TRUE(chart.clusters().empty());

    ChartV2Workspace moved(std::move(chart));
    // Reading the moved-from handle is deliberate: being empty after a move is part of what the
    // class promises.
    EXPECT_TRUE(chart.isEmpty());
    EXPECT_EQ(moved.bars().size(), 2u);
    chart.release(); // nothing to free
    moved.release();
    moved.release();
    EXPECT_TRUE(moved.isEmpty());
    // The view must be empty after release, since the bars it would show are gone.
    EXPECT_TRUE(moved.bars().empty());

    FootprintV2Workspace fp = FootprintV2Workspace::computeFromJson("ES", kChart, 0.25);
    ASSERT_EQ(fp.bars().size(), 2u);
    // The per-price rows are reached through a bar, not through the workspace. The first bar has
    // two levels in the document and so two rows.
    const auto rows = FootprintV2Workspace::rows(fp.bars()[0]);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].price, 100.5);
    // The total adds the bars' own volume fields, 20 + 30. The levels would give only 35, because
    // those of the second bar sum to 15.
    EXPECT_EQ(fp.totalVolume(), 50);
    // Delta comes from the levels, bv minus sv: 2 for the first bar and 5 for the second, 7 in
    // all.
    EXPECT_EQ(fp.totalDelta(), (11 - 9) + (10 - 5));
    FootprintV2Workspace other;
    // Assigning into an empty handle must hand over the result and leave the source empty, just as
    // move construction does.
    other = std::move(fp);
    EXPECT_TRUE(fp.isEmpty());
    EXPECT_EQ(other.bars().size(), 2u);
}

TEST(WorkspaceHandles, ScannerTexts) {
    const ScannerV2Workspace ws = ScannerV2Workspace::computeFromJson(
        R"({"scanner":[{"symbol":"ABCDEFGHIJKLMNOPQRST","sector":"Energy","change_pct":-1,"rsi":25}]})");
    ASSERT_EQ(ws.rows().size(), 1u);
    // The symbol has 20 letters and only the first 15 come back, so this text cannot serve as a
    // key for long symbols.
    EXPECT_EQ(ScannerV2Workspace::symbolOf(ws.rows()[0]), QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(ScannerV2Workspace::sectorOf(ws.rows()[0]), QStringLiteral("Energy"));
    // The single row counts in both tallies: a change of -1 makes it down and an RSI of 25 makes
    // it oversold.
    EXPECT_EQ(ws.downCount(), 1u);
    EXPECT_EQ(ws.oversoldCount(), 1u);
}

TEST(WorkspaceHandles, TpoViewsAndVersion) {
    QByteArray doc = R"({"ohlc":[)";
    const qint64 start = 1717372800; // 2024-06-03
    // One bar a day for three days, each 48600 seconds after midnight UTC. That is 13:30 UTC, or
    // 9:30 in New York in June, so each bar falls inside US hours.
    for (int d = 0; d < 3; ++d) {
        if (d)
            doc += ',';
        doc +=
            QByteArray(
                R"({"time":%1,"open":100,"high":101,"low":100,"close":101,"volume":3,"levels":[{"p":100,"bv":2,"sv":1}]})")
                .replace("%1", QByteArray::number(start + d * 86400 + 48600));
    }
    doc += "]}";
    // Eight sessions are asked for and the document holds three, so the request is an upper limit
    // and not an error.
    TpoV2Workspace ws = TpoV2Workspace::computeFromJson("ES", doc, 0.25, 8, 468, 8, -1); // -1 acts as US hours
    ASSERT_EQ(ws.sessions().size(), 3u);
    EXPECT_FALSE(ws.sessions()[0].isLive);
    EXPECT_FALSE(ws.sessions()[1].isLive);
    // Only the newest session is live, and the order runs from oldest to newest.
    EXPECT_TRUE(ws.sessions()[2].isLive);
    // The view holds the address of the engine's session, not a copy. It must not be used once the
    // workspace that owns it has been released.
    EXPECT_EQ(ws.sessions()[2].session, &ws.raw()->sessions[2]);
    EXPECT_EQ(TpoV2Workspace::vapRows(*ws.sessions()[0].session).size(), 1u);
    // The price rows cover the whole range of the bar: 100, 100.25, 100.5, 100.75 and 101. The
    // volume rows cover only the one level given.
    EXPECT_EQ(TpoV2Workspace::tpoRows(*ws.sessions()[0].session).size(), 5u); // 100..101 on a 0.25 grid

    TpoV2Workspace moved = std::move(ws);
    EXPECT_TRUE(ws.isEmpty());
    // The session list has to be cleared along with the pointer, or the old handle would still
    // offer views into memory that the new one now owns and may free.
    EXPECT_TRUE(ws.sessions().empty());
    EXPECT_EQ(moved.sessions().size(), 3u);
    moved.release();
    moved.release();
    EXPECT_TRUE(moved.sessions().empty());
    // A handle built from a null pointer must behave like a released one, in its views and in
    // release.
    TpoV2Workspace none(nullptr);
    EXPECT_TRUE(none.sessions().empty());
    none.release();

    // The check takes the version as an argument, so a mismatch can be tested without a second
    // engine. Its message names computeFromJson even when the check is called directly.
    EXPECT_NO_THROW(TpoV2Workspace::checkAbiVersion(3));
    const EngineError e = errorOf([] { TpoV2Workspace::checkAbiVersion(4); });
    EXPECT_EQ(e.code, QUORVANE_INTERNAL_ERROR);
    EXPECT_TRUE(
        e.message.startsWith("TpoV2Workspace::computeFromJson: engine-ffi TPO V2 ABI mismatch (header v3, binary v4)"))
        << e.message.toStdString();
}

} // namespace
