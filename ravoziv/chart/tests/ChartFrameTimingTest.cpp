// The chart's frame timing: the percentile table, the frame rate window, the switch of the
// heads-up box, its pixels, the counters a painted chart keeps, the summary line of a scenario,
// and the scenario script itself (run once per process; its figures are not judged).
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartTheme.h"
#include "chart/ChartLiveBar.h"
#include "chart/ChartFramePacing.h"
#include "ChartTestBars.h"
#include "TerminalWorld.h"
#include "chart/OwnedChart.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "chart/perf/ChartFrameStats.h"
#include "chart/perf/ChartPerfHud.h"
#include "chart/perf/ChartPerfScenarios.h"
#include "market/LevelObject.h"
#include "data/SnapshotStore.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"
#include "KeptPictures.h"
#include "PostedAfter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace quorvane;
using namespace quorvane::charttest;

namespace {

// Runs the event loop in slices of at most 20 ms until the condition holds or the time is up. The
// condition is tried before the first slice, so one that already holds returns without delivering
// an event. It is asked once more at the end, so a change made by the last slice still counts. It
// is called many times and should only read state.
bool timingWaitUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The snapshot store is one instance for the whole process, so it is emptied both before and after
// each test; bars left by one test would otherwise be there for the next chart.
class ChartFrameTimingTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        SnapshotStore::instance().clear();
    }
    void TearDown() override { SnapshotStore::instance().clear(); }

    // A shown chart with bars, painted at least once.
    OwnedChart paintedChart() {
        // Integer division drops the seconds into the current minute: 125 / 60 * 60 gives 120. The
        // result is in seconds, so a caller that needs milliseconds multiplies it by 1000.
        const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
        SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(150, lastStart));
        OwnedChart chart(&engine);
        chart->setTimeframe("1m");
        chart.widget()->resize(900, 520);
        chart.widget()->show();
        // An EXPECT, since an ASSERT returns without a value and does not compile in a function
        // that returns one. A chart that never painted is therefore still handed back, and a test
        // that depends on the paint has to assert it for itself.
        EXPECT_TRUE(timingWaitUntil([&] { return chart->framePacing().perfReady(); }));
        return chart;
    }
};

} // namespace

// Each row feeds its frame times to fresh stats in the order given, so the unsorted five also show
// that the percentile goes by size and not by arrival.
TEST(ChartFrameStatsTable, PercentilesOverTheHeldFrames) {
    struct Case {
        const char* name;
        std::vector<double> frames;
        double p;
        double expected;
    };
    // The values run from 1 to 300 while 256 are held. The first 44 are pushed out, which leaves
    // 45 as the smallest and 300 as the largest.
    std::vector<double> three;
    for (int i = 1; i <= 300; ++i)
        three.push_back(i);
    const Case cases[] = {
        {"no samples", {}, 95, 0.0},
        {"no samples, median", {}, 50, 0.0},
        {"five, p95 takes the largest", {5, 1, 4, 2, 3}, 95, 5.0},
        {"five, p50 takes index 2", {5, 1, 4, 2, 3}, 50, 3.0},
        {"300 frames keep the last 256: smallest", three, 0, 45.0},
        {"300 frames keep the last 256: largest", three, 100, 300.0},
        {"one frame", {7.5}, 95, 7.5},
    };
    for (const Case& c : cases) {
        ChartFrameStats s;
        int64_t now = 1000;
        for (double f : c.frames)
            s.recordFrame(f, now += 10);
        EXPECT_DOUBLE_EQ(s.percentile(c.p), c.expected) << c.name;
        // The count stops at the ring's size: 5 frames give 5, 300 frames give 256.
        EXPECT_EQ(s.frameTimeCount, std::min<uint32_t>(uint32_t(c.frames.size()), 256u)) << c.name;
    }
}

// Times are passed in by hand, so the rate window is checked without waiting. The frames at 10000,
// 10500 and 11000 span exactly 1000 ms, and the one that closes the window counts too: 3 frames in
// 1 s is 3.0. The frame count then goes back to 0 for the next window.
TEST(ChartFrameStatsTable, FrameRateWaitsForAWholeSecondAndJitterForTwentyFrames) {
    ChartFrameStats s;
    s.recordFrame(4, 10000);
    EXPECT_EQ(s.fps, 0.0) << "a chart painted once stays at 0";
    s.recordFrame(4, 10500);
    EXPECT_EQ(s.fps, 0.0);
    s.recordFrame(4, 11000);
    EXPECT_DOUBLE_EQ(s.fps, 3.0);
    EXPECT_EQ(s.fpsFrames, 0);
    EXPECT_DOUBLE_EQ(s.lastFrameMs, 4.0);

    // Three frames are too few for a jitter figure, and -1 says so; 0 could not, because it is the
    // true result for evenly spaced frames.
    EXPECT_EQ(s.jitterMs(), -1.0);
    // 300 frames overrun the 256 held, so the oldest and the newest become neighbours in the ring.
    // Taking the step between those two as a frame interval would bring in 255 * 16 = 4080 ms and
    // spoil the 0.
    ChartFrameStats even;
    for (int i = 0; i < 300; ++i)
        even.recordFrame(1, 1000 + 16 * i);
    EXPECT_NEAR(even.jitterMs(), 0.0, 1e-9) << "evenly spaced frames, the ring wrapped";
    s.reset();
    EXPECT_EQ(s.frameTimeCount, 0u);
    EXPECT_EQ(s.fps, 0.0);
}

// The switch compares the whole value with "1": a leading space, another number or a word leaves
// the box off.
TEST(ChartFrameStatsTable, OnlyOneSwitchesTheBoxOn) {
    const struct {
        const char* value;
        bool on;
    } rows[] = {{"1", true}, {"true", false}, {"2", false}, {"", false}, {" 1", false}, {"yes", false}};
    for (const auto& r : rows)
        EXPECT_EQ(perfHudSwitchedOnBy(QByteArray(r.value)), r.on) << r.value;
    // The renderer's name has 40 characters and the title keeps the first 28. Without GL the name
    // is left out of the title altogether.
    const QString renderer = QStringLiteral("0123456789012345678901234567890123456789");
    EXPECT_EQ(perfHudTitle(true, renderer), QStringLiteral("PERF \u00B7 GL ") + renderer.left(28));
    EXPECT_EQ(perfHudTitle(false, renderer), QStringLiteral("PERF \u00B7 RASTER"));
    // Stats that never saw a frame must still format as plain zeros. The size is asserted first
    // because the lines are then read by index.
    const QStringList lines = perfHudLines(ChartFrameStats{}, perfHudTitle(false, {}));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral("paint 0.00/0.00/0.00 ms"));
    EXPECT_EQ(lines[2], QStringLiteral("fps 0  draw 0 skip 0"));
    EXPECT_EQ(lines[4], QStringLiteral("chrm 0/0"));
}

// Fields set here have values that differ from one another, so a figure printed under the wrong
// name shows up. The last argument fills updates and idleTicks in that order, and 2500000 ns is
// printed as 2.5 ms.
TEST(ChartFrameStatsTable, ScenarioLinesCarryEveryFigure) {
    ChartFrameStats s;
    s.paints = 150;
    s.draws = 40;
    s.chromeHit = 7;
    s.geometryNs = 2500000;
    for (int i = 0; i < 5; ++i)
        s.recordFrame(i + 1, 1000 + 16 * i);
    const QString line = perfScenarioLine("wheel_zoom", 2400, 16, s, {30, 120});
    EXPECT_TRUE(line.startsWith(QStringLiteral(
        "QUORVANE_PERF scenario=wheel_zoom dur=2400ms events=16 paints=150 draws=40 blits=0 layerRec=0 imgRaster=0 "
        "studyCompute=0 updates=30 idleTicks=120 chromeHit=7 chromeMiss=0 geomMs=2.5 ")))
        << line.toStdString();
    // Frame times 1 to 5 give a median of 3 and a p95 of 5, and five frames are too few for
    // jitter. The rate is not s.fps, which is still 0 after 64 ms of frames; 150 paints in 2400 ms
    // and a spacing of 16 ms both come to 62.5.
    EXPECT_TRUE(line.endsWith(QStringLiteral("p50=3.00ms p95=5.00ms jitter=-1.00ms fps=62.5"))) << line.toStdString();
    // A name longer than the whole line may be must be cut, leaving at most 767 characters.
    const std::string longName(900, 'x');
    EXPECT_LE(perfScenarioLine(longName.c_str(), 1, 0, s, {}).size(), 767);
    // The same setting both switches the scenarios on and names their output: "1" gives no file,
    // while a value with a slash or a backslash in it is returned as the path.
    EXPECT_TRUE(perfScenarioOutputPath(QStringLiteral("1")).isEmpty());
    EXPECT_EQ(perfScenarioOutputPath(QStringLiteral("/tmp/perf.txt")), QStringLiteral("/tmp/perf.txt"));
    EXPECT_EQ(perfScenarioOutputPath(QStringLiteral("C:\\perf.txt")), QStringLiteral("C:\\perf.txt"));
}

// The counters are checked as lower bounds because the number of paints before the chart reports
// ready is not fixed. Nothing runs the event loop between the reset and the zero checks, so no
// paint event can be delivered in between.
TEST_F(ChartFrameTimingTest, APaintedChartCountsItsFramesAndResets) {
    auto chart = paintedChart();
    ASSERT_TRUE(chart->framePacing().perfReady());
    const ChartFrameStats& s = chart->framePacing().perfStats();
    EXPECT_GE(s.paints, 1u);
    EXPECT_GE(s.draws, 1u);
    EXPECT_GE(s.blits, 1u);
    EXPECT_GE(s.layerRec, 1u);
    EXPECT_GE(s.frameTimeCount, 1u);
    EXPECT_GT(chart->framePacing().perfPercentile(100), 0.0);
    EXPECT_GE(s.chromeHit + s.chromeMiss, 1u);
    chart->framePacing().resetPerfStats();
    EXPECT_EQ(chart->framePacing().perfStats().paints, 0u);
    EXPECT_EQ(chart->framePacing().perfStats().frameTimeCount, 0u);
    EXPECT_FALSE(chart->framePacing().perfReady()) << "ready again only after the next paint";
}

// A lone print asks for its frame at once, or at the end of a short gap after the last frame,
// never at the pacing timer's next tick: with the timer's interval made a minute long, every
// lone print still paints. Prints that outrun their frames are a flood, which the timer paces
// until an interval passes without a print.
TEST_F(ChartFrameTimingTest, ALonePrintPaintsWithoutWaitingForThePacingTickAndAFloodWaitsForIt) {
    auto chart = paintedChart();
    ChartFramePacing& pacing = chart->framePacing();
    ASSERT_TRUE(pacing.started());
    // The real interval is kept because the flood part below has to give it back to the timer. A
    // minute is far longer than the 8 s a wait may take, so a frame that arrives within a wait
    // cannot come from a tick.
    const int interval = pacing.frameIntervalMs();
    pacing.setFrameIntervalForTest(60'000);
    double price = chart->series().liveBar().formingBar().realClose;
    // Raises the shared price by 0.25 on every call, through both loops, so no batch repeats the
    // price before it.
    const auto batch = [&] {
        price += 0.25;
        chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
    };
    const auto paints = [&] { return pacing.perfStats().paints; };

    struct Case {
        const char* what;
        double sinceLastFrameMs;
        bool askedAtOnce;
    };
    const Case cases[] = {
        {"after a quiet spell", 100'000, true},
        {"just past the gap after the last frame", ChartFramePacing::kPrintGapMs + 0.5, true},
        {"right after a frame", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves the last frame back on the pacing's own clock, which puts the print at a chosen
        // distance from it without sleeping.
        const double asked = ChartFramePacing::clockMs() - c.sinceLastFrameMs;
        pacing.setLastFrameAskedAtForTest(asked);
        const uint64_t framesBefore = pacing.framesRequested(), paintsBefore = paints();
        batch();
        // A loaded machine may have let the gap pass before the batch came: then it is asked at once.
        if (c.askedAtOnce || ChartFramePacing::clockMs() - asked < ChartFramePacing::kPrintGapMs)
            EXPECT_EQ(pacing.framesRequested(), framesBefore + (c.askedAtOnce ? 1 : 0));
        // For a print asked at once this already holds and the loop is not run; for the one inside
        // the gap it becomes true when the gap ends. The test is for exactly one more frame, so a
        // jump past that count would time out.
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.framesRequested() == framesBefore + 1; }))
            << "the print's frame is asked for without the pacing tick";
        ASSERT_TRUE(timingWaitUntil([&] { return paints() > paintsBefore; })) << "and painted";
    }

    // Prints that outrun their frames: a second batch while the first waits for the gap, or a
    // steady stream of frames each close after the last. The flood waits for the timer, even
    // for a print after a spell, until an interval passes without a print.
    struct Flood {
        const char* what;
        std::vector<double> sinceLastFrameMs;
    };
    const double pastGap = ChartFramePacing::kPrintGapMs + 0.5;
    // The first row asks at once, then waits for the gap, then has a third batch arrive during
    // that wait. In the second row each batch is past the gap and none waits, so only the length
    // of the run makes it a flood. The round brackets matter there: they mean kFloodRun copies of
    // pastGap, where braces would make a list of two values.
    const Flood floods[] = {
        {"two batches within the gap", {100'000, 0, 0}},
        {"a steady stream", std::vector<double>(ChartFramePacing::kFloodRun, pastGap)},
    };
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.what);
        for (const double since : f.sinceLastFrameMs) {
            pacing.setLastFrameAskedAtForTest(ChartFramePacing::clockMs() - since);
            batch();
        }
        // The flood takes over from the gap: the wait that the second batch started must be gone,
        // or its frame would come outside the timer's pace.
        EXPECT_TRUE(pacing.printsFlooding());
        EXPECT_FALSE(pacing.printWaitsForGap());
        const uint64_t framesBefore = pacing.framesRequested();
        pacing.setLastFrameAskedAtForTest(ChartFramePacing::clockMs() - 100'000);
        batch();
        EXPECT_EQ(pacing.framesRequested(), framesBefore) << "a flood's print waits for the timer";

        // With the minute-long interval still set, neither the flood's frame nor its end would
        // come within the wait. No batch is sent meanwhile, so an interval without a print can
        // pass.
        pacing.setFrameIntervalForTest(interval);
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.framesRequested() > framesBefore; }))
            << "the timer paints the flood";
        ASSERT_TRUE(timingWaitUntil([&] { return !pacing.printsFlooding(); })) << "an interval without a print ends it";
        // Back to a minute, so that the frame after the flood can only be the print's own request
        // and not a tick.
        pacing.setFrameIntervalForTest(60'000);
        pacing.setLastFrameAskedAtForTest(ChartFramePacing::clockMs() - 100'000);
        const uint64_t afterFlood = pacing.framesRequested();
        batch();
        EXPECT_EQ(pacing.framesRequested(), afterFlood + 1) << "a lone print after the flood is asked for at once";
    }
}

// A chart with nothing new to show stops its display-rate tick: one wake a second keeps the
// countdown and the feed's flags, and whatever changes the picture (a print, the pointer, a new
// theme, the wheel's zoom animation) starts it again until the picture is still, the animation
// carried to its end.
TEST_F(ChartFrameTimingTest, TheTickStopsWhileNothingChangesAndStartsAgainForWhatDoes) {
    auto chart = paintedChart();
    ChartFramePacing& pacing = chart->framePacing();
    ASSERT_TRUE(timingWaitUntil([&] { return pacing.parked(); })) << "a still chart parks its tick";

    // The clock's second still brings the countdown's frame, without a tick at display rate.
    if (chart->series().liveBar().foldGate()) {
        const uint64_t ticks = pacing.ticks(), frames = pacing.framesRequested();
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.framesRequested() > frames; }, 4000))
            << "the countdown's frame";
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.parked(); }));
        EXPECT_LE(pacing.ticks() - ticks, 12u) << "about a second went by; at display rate it is 60 ticks";
    }

    double price = chart->series().liveBar().formingBar().realClose;
    QWidget* widget = chart.widget();
    // The event goes straight to the widget with no button held and is handled before sendEvent
    // returns, which is why it can live on the stack.
    const auto moveTo = [widget](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &e);
    };
    // Each action has to alter the picture: the print raises the price, the two pointer moves end
    // at different points, and an angle delta of 120 is one notch of a usual wheel. The zoom's
    // animation is checked inside the action, before any frame can carry it on.
    const struct {
        const char* what;
        std::function<void()> act;
    } wakers[] = {
        {"a print",
         [&] {
             price += 0.25;
             chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
         }},
        {"the pointer",
         [&] {
             moveTo({300, 200});
         }},
        {"the pointer moving on",
         [&] {
             moveTo({420, 260});
         }},
        {"a theme", [&] { chart->setChartTheme(*ChartTheme::preset("classic")); }},
        {"the wheel's zoom",
         [&] {
             QWheelEvent e(QPointF(400, 300), QPointF(widget->mapToGlobal(QPoint(400, 300))), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(widget, &e);
             EXPECT_TRUE(chart->navigation().isZoomAnimating());
         }},
    };
    for (const auto& w : wakers) {
        SCOPED_TRACE(w.what);
        // The tick must be at rest before the frames are counted, or a frame still due from the
        // previous row would pass for this row's answer.
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.parked(); }));
        const uint64_t frames = pacing.framesRequested();
        w.act();
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.framesRequested() > frames; })) << "a frame is asked for";
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.parked(); })) << "and the tick parks again";
        // Read straight after the wait with no event delivered in between, so this is the state in
        // which the tick parked.
        EXPECT_FALSE(chart->navigation().isZoomAnimating()) << "never with an animation under way";
        EXPECT_FALSE(pacing.isDirty());
    }
    EXPECT_NEAR(chart->view().layout().viewport.barWidth, chart->navigation().zoomTargetWidth(), 1e-3)
        << "the zoom landed on its step";
}

// The tick that asks for the last frame due parks the timer there: a lone print, the pointer and
// an easing each bring their frames and no timer run after them that finds the chart clean and
// only then stops. The easing still runs to its end, a frame for every timer run.
TEST_F(ChartFrameTimingTest, TheLastFrameDueParksTheTickWithoutACleanRunAfterIt) {
    auto chart = paintedChart();
    ChartFramePacing& pacing = chart->framePacing();
    double price = chart->series().liveBar().formingBar().realClose;
    QWidget* widget = chart.widget();
    // The prints are set 100 s after the last frame so that each is asked for within the call
    // itself, which is why the tick must already be parked when the call returns. The second print
    // needs this again, because the first has just brought a frame.
    const struct {
        const char* what;
        bool parksAtOnce;
        std::function<void()> act;
    } cases[] = {
        {"a lone print", true,
         [&] {
             pacing.setLastFrameAskedAtForTest(ChartFramePacing::clockMs() - 100'000);
             price += 0.25;
             chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
         }},
        {"another lone print", true,
         [&] {
             pacing.setLastFrameAskedAtForTest(ChartFramePacing::clockMs() - 100'000);
             price += 0.25;
             chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
         }},
        {"the pointer", false,
         [&] {
             QMouseEvent e(QEvent::MouseMove, QPointF(320, 210), QPointF(widget->mapToGlobal(QPoint(320, 210))),
                           Qt::NoButton, Qt::NoButton, Qt::NoModifier);
             QCoreApplication::sendEvent(widget, &e);
         }},
        {"the wheel's zoom easing", false,
         [&] {
             QWheelEvent e(QPointF(400, 300), QPointF(widget->mapToGlobal(QPoint(400, 300))), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(widget, &e);
             EXPECT_TRUE(chart->navigation().isZoomAnimating());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.parked(); }));
        const uint64_t frames = pacing.framesRequested(), ticks = pacing.ticks(), skipped = pacing.ticksSkipped();
        const uint64_t paints = pacing.perfStats().paints;
        c.act();
        if (c.parksAtOnce)
            EXPECT_TRUE(pacing.parked()) << "the print's own tick parks";
        // Being parked is not enough here, since the tick was parked before the action too; only
        // together with a new frame does it mean that the action has been dealt with.
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.framesRequested() > frames && pacing.parked(); }));
        ASSERT_TRUE(timingWaitUntil([&] { return pacing.perfStats().paints > paints; })) << "the frame is painted";
        EXPECT_EQ(pacing.ticksSkipped(), skipped) << "no timer run found the chart clean";
        // Frames may outnumber ticks because a print can ask without the timer: 0 ticks and 1
        // frame pass. More ticks than frames would mean that a run asked for nothing.
        EXPECT_LE(pacing.ticks() - ticks, pacing.framesRequested() - frames) << "every timer run asked for a frame";
        EXPECT_FALSE(chart->navigation().isZoomAnimating());
    }
    EXPECT_NEAR(chart->view().layout().viewport.barWidth, chart->navigation().zoomTargetWidth(), 1e-3)
        << "the easing ran to its end";
}

TEST_F(ChartFrameTimingTest, TheBoxSitsInThePlotsTopRightCorner) {
    auto chart = paintedChart();
    QImage img = chart->scene().renderSceneToImage();
    const QImage before = img.copy();
    // The surface draws directly into the image's memory and does not own it. It is therefore
    // ended and released before the image is saved or read, and the untouched picture is kept as a
    // separate copy.
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(img.width(), img.height()),
                                                      img.bits(), size_t(img.bytesPerLine()));
    ASSERT_TRUE(surface);
    chart->framePacing().drawPerfHud(surface->getCanvas());
    surface->endPainting();
    surface.reset();
    testkit::keepPicture(img, QStringLiteral("chart_perf_hud.png"));

    const ChartTheme& t = chart->chartTheme();
    const int right = int(chart->view().layout().plotLeft + chart->view().layout().plotWidth) - 6;
    const int top = int(chart->view().layout().plotTop) + 4;
    // The outline's right edge and a corner inside the box; the plot left of the box is untouched.
    const auto near = [](QRgb a, uint32_t b) {
        return std::abs(qRed(a) - int((b >> 16) & 0xFF)) <= 8 && std::abs(qGreen(a) - int((b >> 8) & 0xFF)) <= 8 &&
               std::abs(qBlue(a) - int(b & 0xFF)) <= 8;
    };
    // Looks at 66 rows and accepts the outline in either of two neighbouring columns, since its
    // stroke may fall on either. More than 50 hits are needed, which leaves room for the corners.
    int edge = 0;
    for (int y = top + 2; y < top + 68; ++y)
        edge += near(img.pixel(right - 1, y), t.borderStrong) || near(img.pixel(right, y), t.borderStrong);
    EXPECT_GT(edge, 50) << "the box is outlined in the theme's strong border";
    // A few hits in the title's band are enough, because smoothed glyph edges blend with the
    // background and most of their pixels miss the plain accent colour.
    int accent = 0;
    for (int y = top + 4; y < top + 16; ++y)
        for (int x = right - 200; x < right; ++x)
            accent += near(img.pixel(x, y), t.accent);
    EXPECT_GT(accent, 5) << "the title is drawn in the accent colour";
    EXPECT_EQ(img.pixel(int(chart->view().layout().plotLeft) + 5, top + 30),
              before.pixel(int(chart->view().layout().plotLeft) + 5, top + 30));
    EXPECT_EQ(img.pixel(right - 2, top + 90), before.pixel(right - 2, top + 90)) << "the box is 70 px high";
}

TEST_F(ChartFrameTimingTest, ScreenshotHooksPutTheChartIntoAKnownState) {
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(30, lastStart));
    OwnedChart chart(&engine);
    chart->setTimeframe("1m");
    chart.widget()->resize(900, 520);
    chart.widget()->show();
    ASSERT_TRUE(timingWaitUntil([&] { return chart->framePacing().perfReady(); }));

    // Asks for 50 bars where 30 exist. The view settles on 29 starting at index 1, so it ends with
    // the last row, index 29.
    chart->framePacing().setShotVisibleBars(50);
    chart->scene().prepareFrame();
    EXPECT_EQ(chart->view().layout().viewport.visibleBars, 29u) << "at most one bar fewer than the rows";
    EXPECT_EQ(chart->view().layout().viewport.first, 1u);
    EXPECT_TRUE(chart->framePacing().liveEdgeInViewForTest());
    chart->framePacing().setShotVisibleBars(0);
    EXPECT_EQ(chart->view().layout().viewport.visibleBars, 29u) << "a count of 0 is ignored";

    // One reversed window, one with too many parts, one that is not a number and one with a single
    // part: none of them may start a jump.
    for (const char* bad : {"200,100", "1,2,3", "x,5", "5"}) {
        chart->framePacing().setShotFrameWindow(QLatin1String(bad));
        EXPECT_FALSE(chart->navigation().isJumpPending()) << bad;
    }

    // The text is split at semicolons and the empty piece is dropped, so five pieces give four
    // levels. Spaces around the equals sign are trimmed. A piece without a price, or with one that
    // is not a number, becomes a Text level and is not lost.
    chart->framePacing().setShotAlertLines(QStringLiteral("Call wall=5010.5;;Put wall = 4990;broken;nolabel=abc"));
    const QList<LevelObject>& levels = chart->drawings().levels();
    ASSERT_EQ(levels.size(), 4);
    const int64_t ids[] = {-900000, -900001, -900002, -900003};
    const LevelKind kinds[] = {LevelKind::Horizontal, LevelKind::Text, LevelKind::Horizontal, LevelKind::Text};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(levels[i].id, ids[i]) << i;
        EXPECT_EQ(levels[i].kind, kinds[i]) << i;
        EXPECT_FALSE(levels[i].alertArmed) << i;
        EXPECT_EQ(levels[i].lineWidth, 2) << i;
        EXPECT_EQ(levels[i].lineStyle, 1) << i;
        EXPECT_GT(levels[i].t1Ms, 0) << i;
    }
    EXPECT_EQ(levels[0].note, QStringLiteral("Call wall"));
    EXPECT_DOUBLE_EQ(levels[0].price1, 5010.5);
    EXPECT_EQ(levels[0].colorIndex, 1);
    EXPECT_EQ(levels[2].note, QStringLiteral("Put wall"));
    EXPECT_EQ(levels[2].colorIndex, 4) << "a put line takes the put colour";

    // lastStart is in seconds and the crosshair takes milliseconds, so this is the start of the
    // minute before the last bar.
    chart->framePacing().setShotCrosshairTime(lastStart * 1000 - 60000);
    EXPECT_EQ(chart->view().externalCrosshairMs(), lastStart * 1000 - 60000);
}

TEST_F(ChartFrameTimingTest, TheScenariosRunOncePerProcessAndWriteEveryLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("perf.txt"));
    // Must be set before the chart is built, because the constructor is what queues the run.
    sandbox.setEnv("QUORVANE_PERF_SCENARIO", out.toUtf8());
    auto chart = paintedChart();
    // Reads the file afresh on each call and gives an empty list while it cannot be opened, so the
    // wait can poll before the first line is written.
    const auto lines = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    // The constructor queued the run; it pumps the event loop itself until it is done.
    ASSERT_TRUE(timingWaitUntil([&] { return lines().contains(QStringLiteral("QUORVANE_PERF_SCENARIO: complete")); },
                                90000));
    const QStringList all = lines();
    QStringList scenarios;
    // The second word of such a line is "scenario=wheel_zoom", and dropping its first 9 characters
    // leaves the name. The names are compared as a list, so their order counts as well.
    for (const QString& l : all)
        if (l.startsWith(QStringLiteral("QUORVANE_PERF scenario=")))
            scenarios.append(l.section(' ', 1, 1).mid(9));
    QStringList expected;
    for (const char* n : kPerfScenarioNames)
        expected.append(QLatin1String(n));
    EXPECT_EQ(scenarios, expected);
    EXPECT_TRUE(all.first().startsWith(QStringLiteral("QUORVANE_PERF calib="))) << all.first().toStdString();
    EXPECT_TRUE(all.at(1).startsWith(QStringLiteral("QUORVANE_PERF chromeclip identical="))) << all.at(1).toStdString();
    // The total takes in the calibration line, the chromeclip line and the closing "complete" line
    // as well as the scenarios, so a change to kPerfScenarioNames changes this number too.
    EXPECT_EQ(all.size(), 12);
    for (const QString& l : all)
        if (l.startsWith(QStringLiteral("QUORVANE_PERF scenario=")))
            EXPECT_TRUE(l.contains(QStringLiteral(" p95=")) && l.contains(QStringLiteral(" fps="))) << l.toStdString();

    // Another chart of the same process does not run them again: not on the run its constructor
    // queued, which has been delivered once a call posted after it has, nor when asked directly
    // (a run pumps the loop itself until it is done, inside the call). The second chart is drawn
    // with bars as the first was: a chart with no data writes no line at all, so a second run
    // from it could not show here.
    auto second = paintedChart();
    ASSERT_TRUE(testkit::ranPostedAfter());
    EXPECT_EQ(lines(), all);
    second->framePacing().runPerfScenarios();
    EXPECT_EQ(lines(), all);
}
