// EngineHandle and EngineError over the real engine: codes, texts, copies and releases.
#include "EngineErrorOf.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>

using quorvane::EngineError;
using quorvane::EngineHandle;
using quorvane::errorOf;

namespace {

// Besides the named codes, the table probes both edges of the gap between 9 and 100 and a negative
// value; an unnamed code keeps its number in the text.
TEST(EngineError, CodeNamesAndUnknownValues) {
    const std::pair<QuorvaneResult, const char*> rows[] = {
        {0, "Ok"},
        {1, "NullPointer"},
        {2, "InvalidUtf8"},
        {3, "InvalidArgument"},
        {4, "NotInitialized"},
        {5, "AlreadyExists"},
        {6, "NotFound"},
        {7, "IoError"},
        {8, "NetworkError"},
        {9, "DeserializeError"},
        {100, "InternalError"},
        {10, "Unknown(10)"},
        {99, "Unknown(99)"},
        {-1, "Unknown(-1)"},
    };
    for (const auto& [code, name] : rows)
        EXPECT_EQ(quorvane::resultToString(code), QString::fromLatin1(name));
}

TEST(EngineHandle, FailureCarriesCodeCallNameAndEngineText) {
    EngineHandle h;
    // Seed 0 is refused whatever the bars hold. The message puts the handle's method name first
    // and the engine's own text after it.
    const EngineError e = errorOf([&] { h.ingestBars(0, {QuorvaneBar{}}); });
    EXPECT_EQ(e.code, QUORVANE_INVALID_ARGUMENT);
    EXPECT_EQ(e.toString(), "EngineError(InvalidArgument): ingestBars: quorvane_ingest_bars: seed 0 is reserved");
    const EngineError cap = errorOf([&] { h.getRecentBars(70000, 1); });
    EXPECT_EQ(cap.message, "getRecentBars: quorvane_get_recent_bars: requested 70000 bars > 65536 cap");
}

TEST(EngineHandle, BarsRoundTripThroughTheRegistry) {
    EngineHandle h;
    const auto seed = EngineHandle::seedForKey(QStringLiteral("bridge-ESZ5"));
    // Pins one key to an exact seed, so a change in how keys are turned into seeds fails here.
    EXPECT_EQ(EngineHandle::seedForKey(QStringLiteral("a")), 0xaf63dc4c8601ec8cULL);
    std::vector<QuorvaneBar> bars;
    // Bar i has time 1700000000 + 60 * i and volume 10; the checks below rely on these numbers.
    for (int i = 0; i < 10; ++i)
        bars.push_back(QuorvaneBar{1700000000 + i * 60, 1.0 * i, 2.0 * i, 0.5 * i, 1.5 * i, 10, 0, 0});
    h.ingestBars(seed, bars);
    const auto recent = h.getRecentBars(3, seed);
    ASSERT_EQ(recent.size(), 3u);
    // The last three of ten bars are 7, 8 and 9, returned oldest first, so the front one is bar 7.
    EXPECT_EQ(recent.front().time, bars[7].time);
    const auto dec = h.getDecimatedBars(3, seed);
    ASSERT_EQ(dec.size(), 3u);
    // A volume of 40 is four bars of 10 added up: decimation merges bars and does not just pick
    // some of them.
    EXPECT_EQ(dec[2].volume, 40.0);
    // Ingesting an empty list replaces the stored bars with none, as the next line shows.
    h.ingestBars(seed, {});
    EXPECT_TRUE(h.getRecentBars(3, seed).empty());
    // A seed that was never ingested gives an empty list, not an EngineError.
    EXPECT_TRUE(h.getDecimatedBars(0, EngineHandle::seedForKey(QStringLiteral("never-ingested"))).empty());
}

TEST(EngineHandle, VersionsTextsAndFlags) {
    EngineHandle h;
    EXPECT_EQ(h.engineVersion(), "6.OF.2.5l1020");
    EXPECT_EQ(h.abiVersion(), 1u);
    EXPECT_EQ(h.getFrameProfile(), "{}");
    EXPECT_EQ(h.getRenderBackend(), "unknown");
    EXPECT_EQ(h.getDrawingsJson(), "");
    EXPECT_EQ(h.getReplayStatus(), "");
    EXPECT_TRUE(h.isChartGpuCandles());
    EXPECT_FALSE(h.isLiveTradingArmed());
    // The starting value is read, not assumed, and two toggles must lead back to it, which also
    // leaves the mode as it was found.
    const bool oi = h.isHeatmapOiMode();
    h.toggleHeatmapOiMode();
    h.toggleHeatmapOiMode();
    EXPECT_EQ(h.isHeatmapOiMode(), oi);
    // The calls from here to the heartbeat have no expectation of their own; they pass by
    // returning without an exception.
    h.clearChartData();
    h.toggleHelpPanel();
    h.toggleHelpPanel();
    h.resetCandleRenderStats();
    h.requestAllChartsRefetch();
    h.heartbeat();
    // With an empty symbol the price handed in comes back unchanged.
    EXPECT_EQ(h.liveTagPrice(QString(), 5827.25), 5827.25);
    // The bound tells milliseconds from seconds: a present-day clock in seconds is near 1.7e9 and
    // would fail.
    EXPECT_GT(h.wallClockMs(), 1.6e12);
}

TEST(EngineHandle, DocumentsAndChromeState) {
    EngineHandle h;
    h.setFundamentalsJson("{}");
    h.setGexLevels(QByteArray());
    // The refusal is about size, not content: the code is InvalidArgument and the text gives the
    // byte count.
    const EngineError big = errorOf([&] { h.setOptionsChain(QByteArray(2'000'001, ' ')); });
    EXPECT_EQ(big.code, QUORVANE_INVALID_ARGUMENT);
    EXPECT_TRUE(big.message.startsWith("setOptionsChain: quorvane_set_options_chain: document of 2000001 bytes"));

    // An entry may be an object or an array of dx, dy and hidden. The return value counts the
    // entries restored, here two, and the array form is written back as an object.
    EXPECT_EQ(h.restoreChromeState(R"({"a":{"dx":1,"dy":2},"b":[3,4,true]})"), 2);
    EXPECT_TRUE(h.getChromeStateJson().contains(R"("b":{"dx":3,"dy":4,"hidden":true})"));
    // A repeated key is an error; the later value does not silently win.
    const EngineError bad = errorOf([&] { h.restoreChromeState(R"({"a":{"dx":1,"dx":2}})"); });
    EXPECT_EQ(bad.code, QUORVANE_DESERIALIZE_ERROR);
    EXPECT_TRUE(bad.message.contains("duplicate field `dx`")) << bad.message.toStdString();
    EXPECT_EQ(h.restoreChromeState("{}"), 0);
}

TEST(EngineHandle, DemoSourceWithoutEntryIsEmptyEvenAfterAnEarlierFailure) {
    EngineHandle h;
    // Leaves an error text behind in the engine on purpose. The missing entry below must still
    // read as empty and not pick up this old failure.
    errorOf([&] { h.ingestBars(0, {}); });
    EXPECT_TRUE(h.getDemoSource(QStringLiteral("missing")).isEmpty());
}

TEST(EngineHandle, OptionFormulas) {
    EngineHandle h;
    const QuorvaneGreeks g = h.computeGreeks(100, 100, 1, 0.3, 0.05, true);
    // A round trip: the price computed from volatility 0.3 must lead the solver back to 0.3.
    EXPECT_NEAR(h.solveIv(100, 100, 1, 0.05, true, g.price), 0.3, 1e-9);
    const EngineError nf = errorOf([&] { h.computeGreeks(NAN, 100, 1, 0.3, 0.05, true); });
    EXPECT_EQ(nf.message, "computeGreeks: quorvane_compute_greeks: non-finite input");
    // No volatility fits a price of 50: the strike discounted over 30 days at 5% is about 5776.21,
    // so the call is worth at least 5827.25 - 5776.21 = 51.04.
    const EngineError iv = errorOf([&] { h.solveIv(5827.25, 5800, 30.0 / 365, 0.05, true, 50); });
    EXPECT_EQ(iv.code, QUORVANE_NOT_FOUND);
}

} // namespace
