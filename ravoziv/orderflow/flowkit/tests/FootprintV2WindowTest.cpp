// The footprint window: the cluster rule, imbalances and stacks, the session cumulative delta,
// per-symbol thresholds (loaded for the first symbol too), the build cycle on the pool, live
// prints, the clipped cells under a header whose chips stay clickable, and the wheel, drag,
// chips and menu.
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/footprint/FootprintLiveBar.h"

#include <QCoreApplication>

#include "data/WorkspaceBuildService.h"

#include "data/SnapshotStore.h"
#include "engine_bridge/FootprintV2Workspace.h"
#include "orderflow/flowkit/TpoFixture.h"

#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "core/Translation.h"
#include "market/GexLevel.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/skia_text.h"
#include "KeptPictures.h"
#include "CrudePrints.h"
#include "QuietBars.h"

#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

// Pictures of the windows land in QUORVANE_TEST_SHOT_DIR (else QUORVANE_TEST_PNG_DIR) for a look
// after a run; with neither set they are not saved.
QString flowShotPath(const char* name) {
    if (!qEnvironmentVariableIsSet("QUORVANE_TEST_SHOT_DIR"))
        return testkit::keptPicturePath(QLatin1String(name));
    const QString dir = qEnvironmentVariable("QUORVANE_TEST_SHOT_DIR");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
}

class FootprintWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SnapshotStore::instance().clear(); }
    void TearDown() override { SnapshotStore::instance().clear(); }
    static std::unique_ptr<FootprintV2Window> makeWindow(int w = 1100, int h = 700) {
        auto win = std::make_unique<FootprintV2Window>(nullptr);
        win->setLivePollEnabled(false);
        win->resize(w, h);
        win->show();
        return win;
    }
    static bool waitBuilt(FootprintV2Window& w) {
        return QTest::qWaitFor([&] { return w.pendingJobId() == 0 && w.hasWorkspace(); }, 5000);
    }
    Sandbox sandbox;
};

int fpCount(const QImage& img, const QRect& r, const std::function<bool(QRgb)>& pred) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

bool fpNear(QRgb p, QRgb want, int tol) {
    return std::abs(qRed(p) - qRed(want)) <= tol && std::abs(qGreen(p) - qGreen(want)) <= tol &&
           std::abs(qBlue(p) - qBlue(want)) <= tol;
}

void sendWheel(QWidget* w, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWheelEvent e(QPointF(300, 200), w->mapToGlobal(QPointF(300, 200)), {}, QPoint(0, dy), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(FootprintRules, ClusterMatchesTable) {
    const struct {
        double buy, sell, size, ratio;
        bool want;
    } cases[] = {{60, 50, 100, 1, true}, {30, 20, 100, 1, false}, {90, 10, 0, 3, true},    {55, 45, 0, 3, false},
                 {80, 0, 0, 3, true},    {0, 0, 0, 3, false},     {120, 10, 100, 3, true}, {120, 60, 100, 3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(FootprintV2Window::clusterMatches(c.buy, c.sell, c.size, c.ratio), c.want)
            << c.buy << "/" << c.sell << " size " << c.size << " ratio " << c.ratio;
}

TEST(FootprintRules, DiagonalImbalancesNeedTheirNeighbourRow) {
    using R = FootprintV2VapRowView;
    const struct {
        std::vector<R> rows;
        std::vector<int> want;
    } cases[] = {
        // 100.00 buys 300 against 90 sold one tick up: buy side; 100.25 is neither.
        {{R{100.00, 300, 10, 1}, R{100.25, 5, 90, 1}}, {1, 0}},
        // No row one tick above: no buy imbalance however large the buying.
        {{R{100.00, 900, 0, 1}, R{100.50, 0, 0, 1}}, {0, 0}},
        // The row above sold nothing: a one-sided diagonal counts.
        {{R{100.00, 60, 0, 1}, R{100.25, 0, 0, 1}}, {1, 0}},
        // Below the size floor of 50: no mark.
        {{R{100.00, 49, 0, 1}, R{100.25, 0, 1, 1}}, {0, 0}},
        // Sell side: 200 sold at 100.25 against 10 bought one tick below.
        {{R{100.00, 10, 0, 1}, R{100.25, 0, 200, 1}}, {0, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FootprintV2Window::imbalanceSides(c.rows, 0.25, 3, 50), c.want);
    EXPECT_EQ(FootprintV2Window::imbalanceSides(cases[0].rows, 0, 3, 50), (std::vector<int>{0, 0}));
}

TEST(FootprintRules, StacksNeedThreeAdjacentRowsOfOneSide) {
    using Runs = std::vector<std::pair<int, int>>;
    const struct {
        std::vector<int> sides;
        Runs want;
    } cases[] = {{{1, 1, 1}, {{0, 2}}},
                 {{1, 1}, {}},
                 {{1, 1, -1, 1, 1}, {}},
                 {{0, -1, -1, -1, -1, 0, 1, 1, 1}, {{1, 4}, {6, 8}}},
                 {{1, 1, 1, -1, -1, -1}, {{0, 2}, {3, 5}}},
                 {{}, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(FootprintV2Window::stackedRuns(c.sides), c.want);
}

// Bar times in milliseconds (above 1e12) and in seconds, as histories bring either.
TEST(FootprintRules, CumulativeDeltaResetsAfterAGapAboveThirtyMinutes) {
    constexpr int64_t ms = 1768401000000, s = 1768401000; // 2026-01-14 14:30 UTC
    const struct {
        std::vector<int64_t> times;
        std::vector<double> deltas;
        std::vector<double> want;
    } cases[] = {
        {{ms, ms + 1800000, ms + 3600000}, {1, 2, 3}, {1, 3, 6}},
        {{ms, ms + 1800001, ms + 1800002}, {1, 2, 3}, {1, 2, 5}},
        {{ms, ms + 60000, ms + 2000000, ms + 2060000}, {5, -2, 4, 1}, {5, 3, 4, 5}},
        {{s, s + 1800, s + 3600}, {1, 2, 3}, {1, 3, 6}},
        {{s, s + 1801, s + 1802}, {1, 2, 3}, {1, 2, 5}},
        {{s, s + 300, s + 86400, s + 86700}, {205, -80, 60, 4}, {205, 125, 60, 64}},
        {{}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FootprintV2Window::sessionCumulativeDelta(c.times, c.deltas), c.want);
}

// The forming bar between builds: a print at a tick the engine has a row for grows that row, a
// print elsewhere (bought, sold or both) adds a row of its own, and the rows stay ascending.
TEST(FootprintRules, LivePrintsGrowTheFormingBarsRowsAndRange) {
    const double tick = 0.25;
    const QuorvaneFootprintV2VapRow engine[] = {{100.00, 10, 4, 3, 0}, {100.25, 6, 8, 2, 0}};
    const struct {
        double price, size;
        bool buy;
    } prints[] = {{100.25, 2, true}, {99.75, 3, false}, {100.50, 1, true}, {100.50, 1, false}, {100.00, 5, false}};
    FootprintLiveBar live;
    EXPECT_FALSE(live.active());
    for (const auto& p : prints)
        live.add(std::llround(p.price / tick), p.price, p.size, p.buy);
    ASSERT_TRUE(live.active());
    EXPECT_EQ(live.high(), 100.50);
    EXPECT_EQ(live.low(), 99.75);
    EXPECT_EQ(live.volume(), 12);
    EXPECT_EQ(live.delta(), 3 - 9);
    EXPECT_EQ(live.tickDeltaFrom(10), 10 + 3 - 9);
    EXPECT_EQ(live.buyAt(401), 2);
    EXPECT_EQ(live.sellAt(400), 5);
    EXPECT_EQ(live.countAt(402), 2);

    const std::vector<FootprintV2VapRowView> rows = live.formingRows(engine, tick);
    const struct {
        double price, buy, sell;
        uint32_t trades;
    } want[] = {{99.75, 0, 3, 1}, {100.00, 10, 9, 4}, {100.25, 8, 8, 3}, {100.50, 1, 1, 2}};
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].price, want[i].price) << i;
        EXPECT_EQ(rows[i].buyVolume, want[i].buy) << want[i].price;
        EXPECT_EQ(rows[i].sellVolume, want[i].sell) << want[i].price;
        EXPECT_EQ(rows[i].tradeCount, want[i].trades) << want[i].price;
    }

    live.clear();
    EXPECT_FALSE(live.active());
    EXPECT_EQ(live.volume(), 0);
    EXPECT_EQ(live.formingRows(engine, tick).size(), std::size(engine));
}

TEST_F(FootprintWindowTest, ThresholdsArePerSymbolAndLoadedForTheFirstSymbol) {
    QSettings().setValue(FootprintV2Window::imbRatioKey("ES"), 4.5);
    QSettings().setValue(FootprintV2Window::imbMinVolKey("ES"), 120);
    FootprintV2Window win(nullptr);
    win.setLivePollEnabled(false);
    EXPECT_EQ(win.imbRatio(), 4.5) << "the first symbol's stored thresholds were not loaded";
    EXPECT_EQ(win.imbMinVolume(), 120);

    win.setSymbol("NQ");
    EXPECT_EQ(win.imbRatio(), 3);
    EXPECT_EQ(win.imbMinVolume(), 50);
    win.setImbalanceThresholds(5, 200);
    win.setSymbol("CL");
    EXPECT_EQ(win.imbRatio(), 3);
    win.setSymbol("NQ");
    EXPECT_EQ(win.imbRatio(), 5);
    EXPECT_EQ(win.imbMinVolume(), 200);

    QSettings().setValue(FootprintV2Window::imbRatioKey("YM"), 0);
    QSettings().setValue(FootprintV2Window::imbMinVolKey("YM"), -5);
    win.setSymbol("YM");
    EXPECT_EQ(win.imbRatio(), 3);
    EXPECT_EQ(win.imbMinVolume(), 50);
    win.setImbalanceThresholds(std::nan(""), -1);
    EXPECT_EQ(win.imbRatio(), 3);
    EXPECT_EQ(win.imbMinVolume(), 50);
}

TEST_F(FootprintWindowTest, BuildsOnThePoolKeepsOnlyTheLatestJobAndGrowsTheFormingBar) {
    auto win = makeWindow();
    SnapshotStore& store = SnapshotStore::instance();
    store.ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(2, 30, 5000));
    store.ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(2, 30, 6000));
    ASSERT_TRUE(waitBuilt(*win));
    WorkspaceBuildService::instance().waitForDone(); // every job handed in has run
    QCoreApplication::sendPostedEvents();             // and its result has gone out
    EXPECT_GT(win->workspace()->priceMin(), 5500);

    // Unchanged JSON: the job in flight is dropped and nothing is rebuilt.
    win->rebuildWorkspace(false);
    EXPECT_EQ(win->pendingJobId(), 0u);

    const struct {
        const char* symbol;
        double price, size;
        double live, last;
    } prints[] = {{"ESH6", 6001, 3, 3, 6001},
                  {"NQ", 6002, 5, 3, 6001},
                  {"ES", 0, 5, 3, 6001},
                  {"ES", 6003, 0, 3, 6003},
                  {"es", 6004, 2, 5, 6004}};
    for (const auto& p : prints) {
        win->setLastTrade(p.symbol, p.price, p.size, false);
        EXPECT_EQ(win->liveVolume(), p.live) << p.symbol;
        EXPECT_EQ(win->lastTradePrice(), p.last) << p.symbol;
    }

    // A symbol switch drops the workspace at once; a later job for the old symbol is ignored.
    store.ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(2, 30, 7000));
    win->setSymbol("NQ");
    EXPECT_FALSE(win->hasWorkspace());
    WorkspaceBuildService::instance().waitForDone(); // every job handed in has run
    QCoreApplication::sendPostedEvents();             // and its result has gone out
    EXPECT_FALSE(win->hasWorkspace());
    EXPECT_EQ(win->liveVolume(), 0);

    store.ingestChartJson("NQ", "tpo", R"({"ohlc":[{"time":1}]})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !win->buildError().isEmpty(); }, 3000));
    EXPECT_TRUE(win->buildError().startsWith("FootprintV2Workspace::computeFromJson"));
}

// Crude traded below zero (CL printed -37.63): its live prints there grow the forming bar and
// move the last price, while a share's figure below zero is no print at all.
TEST_F(FootprintWindowTest, CrudePrintsBelowZeroGrowTheFormingBarAndAShareIgnoresThem) {
    auto win = makeWindow();
    for (const testkit::CrudePrint& p : testkit::crudePrints()) {
        ASSERT_TRUE(testkit::onCrudePrintsWindow(*win, p, [](FootprintV2Window& w) { return waitBuilt(w); }))
            << p.window;
        win->setLastTrade(p.symbol, p.price, p.size, true);
        EXPECT_EQ(win->liveVolume(), p.live) << p.symbol << " " << p.price;
        EXPECT_EQ(win->lastTradePrice(), p.last) << p.symbol << " " << p.price;
    }

    // A crude print half a dollar under the session's low: the forming bar reaches down to it and
    // the gold last-price tag follows it there, instead of staying at the last bar's close.
    win->setSymbol("CL");
    ASSERT_TRUE(waitBuilt(*win));
    const auto tagRow = [&] {
        win->repaint();
        const QImage shot = win->shotSurfaceImage();
        int sum = 0, rows = 0;
        for (int y = 0; y < shot.height(); ++y)
            if (fpCount(shot, QRect(0, y, shot.width(), 1), [](QRgb c) { return fpNear(c, 0xfffcc400, 8); }) >= 40) {
                sum += y;
                ++rows;
            }
        return rows ? sum / rows : -1;
    };
    const int atClose = tagRow();
    ASSERT_GT(atClose, 0) << "no last-price tag";
    win->setLastTrade("CL", win->workspace()->priceMin() - 0.50, 1, false);
    EXPECT_GT(tagRow(), atClose + 40) << "the tag stayed at the close above the print below zero";
}

TEST_F(FootprintWindowTest, CellsStayInsideThePlotAndTheChipsStayLive) {
    auto win = makeWindow(1100, 700);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(1, 30));
    ASSERT_TRUE(waitBuilt(*win));
    win->repaint();
    const QImage base = win->shotSurfaceImage();
    base.save(flowShotPath("footprint_base.png"));
    ASSERT_FALSE(base.isNull());
    // Cells with long or short volume bars, the orange POC outlines, the statistics strip.
    const QRect plot(8, 28, 1100 - 228, 700 - 184);
    EXPECT_GT(fpCount(base, plot, [](QRgb p) { return fpNear(p, 0xffff9f40, 30); }), 100);
    EXPECT_GT(fpCount(base, QRect(0, 700 - 156, 1100, 84), [](QRgb p) { return qRed(p) < 60 && qBlue(p) > 150; }), 200);
    const QRect header(0, 0, 1100, 22);
    const QImage headerBefore = base.copy(header);

    // Zoomed so far that most rows lie above and below the plot: drawn unclipped they would
    // run over the header. The header must stay as it was.
    for (int i = 0; i < 10; ++i)
        sendWheel(win.get(), 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(win->zoomY(), 8.0f);
    win->repaint();
    const QImage zoomed = win->shotSurfaceImage();
    zoomed.save(flowShotPath("footprint_zoomed.png"));
    EXPECT_GT(fpCount(zoomed, plot, [](QRgb p) { return qBlue(p) > 150 || qRed(p) > 150; }), 5000)
        << "the zoomed plot shows no cells";
    EXPECT_EQ(fpCount(zoomed, QRect(8, 0, 1100 - 236, 27), [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 100; }),
              fpCount(base, QRect(8, 0, 1100 - 236, 27), [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 100; }))
        << "cells painted over the header";
    // Compare the header strip pixel for pixel except the pill (clock-dependent text).
    const QRect chips = win->numChipRect().toAlignedRect().united(win->gexChipRect().toAlignedRect());
    ASSERT_TRUE(chips.isValid());
    EXPECT_EQ(zoomed.copy(chips), headerBefore.copy(chips)) << "cells painted over the header chips";

    // The chips still answer clicks.
    const bool num = win->numbersOnly();
    QTest::mouseClick(win.get(), Qt::LeftButton, {}, win->numChipRect().center().toPoint());
    EXPECT_NE(win->numbersOnly(), num);
    const bool gex = win->gexEnabled();
    QTest::mouseClick(win.get(), Qt::LeftButton, {}, win->gexChipRect().center().toPoint());
    EXPECT_NE(win->gexEnabled(), gex);
}

TEST_F(FootprintWindowTest, WheelDragMenuAndFilterChip) {
    auto win = makeWindow(1100, 700);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(2, 50)); // 100 bars
    ASSERT_TRUE(waitBuilt(*win));
    win->repaint();
    // Notches from the reset view of 40 bars: up shows fewer, down more, within 4..60.
    const struct {
        bool reset;
        int dy, want;
    } wheels[] = {{true, 120, 28}, {true, -120, 52}, {false, -120, 60}, {false, -120, 60},
                  {true, 120, 28}, {false, 120, 20}, {false, 120, 14},  {false, 120, 10},
                  {false, 120, 7}, {false, 120, 5},  {false, 120, 4},   {false, 120, 4}};
    for (const auto& w : wheels) {
        if (w.reset)
            QTest::mouseDClick(win.get(), Qt::LeftButton, {}, QPoint(300, 300));
        sendWheel(win.get(), w.dy);
        EXPECT_EQ(win->visibleBars(), w.want);
    }

    // Dragging right by three steps leaves follow mode and shows older bars.
    QTest::mouseDClick(win.get(), Qt::LeftButton, {}, QPoint(300, 300));
    win->repaint();
    const float step = win->columnStep();
    QTest::mousePress(win.get(), Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(win.get(), QPoint(300 + static_cast<int>(std::ceil(3 * step)), 300));
    EXPECT_FALSE(win->followLatest());
    EXPECT_EQ(win->scrollStart(), 57);
    QTest::mouseMove(win.get(), QPoint(298, 300));
    EXPECT_TRUE(win->followLatest());
    QTest::mouseRelease(win.get(), Qt::LeftButton, {}, QPoint(300, 300));

    // Menu presets switch the filter on; the FILT chip switches it off without a drag.
    std::unique_ptr<QMenu> menu(win->buildContextMenu());
    QAction* big = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Big clusters (>= 100)")
            big = a;
    ASSERT_NE(big, nullptr);
    big->trigger();
    EXPECT_TRUE(win->clusterFilterOn());
    win->repaint();
    const QImage filtered = win->shotSurfaceImage();
    filtered.save(flowShotPath("footprint_filter.png"));
    EXPECT_GT(fpCount(filtered, QRect(8, 28, 872, 516), [](QRgb p) { return fpNear(p, 0xff7cffb0, 20); }), 50);
    ASSERT_TRUE(win->filterChipRect().isValid());
    QTest::mouseClick(win.get(), Qt::LeftButton, {}, win->filterChipRect().center().toPoint());
    EXPECT_FALSE(win->clusterFilterOn());

    QTest::keyClick(win.get(), Qt::Key_N);
    EXPECT_TRUE(win->numbersOnly());
    QTest::keyClick(win.get(), Qt::Key_N);
    EXPECT_FALSE(win->numbersOnly());
}

TEST_F(FootprintWindowTest, HoverShowsTheCellReadoutAndTheGapClearsIt) {
    auto win = makeWindow(1100, 700);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(1, 30));
    ASSERT_TRUE(waitBuilt(*win));
    win->setVisibleBars(4); // columns of 218 px with cells of 90 px: a gap after each cell
    win->repaint();
    const float step = win->columnStep();
    ASSERT_GT(step, 100);
    const int y = static_cast<int>(win->plotTop() + win->plotHeight() / 2);
    QTest::mouseMove(win.get(), QPoint(8 + 40, y));
    EXPECT_TRUE(win->hoverValid());
    win->repaint();
    const QImage hover = win->shotSurfaceImage();
    hover.save(flowShotPath("footprint_hover.png"));
    EXPECT_GT(fpCount(hover, QRect(8 + 54, y - 80, 100, 160), [](QRgb p) { return fpNear(p, 0xFF0A0A0C, 6); }), 2000);

    QTest::mouseMove(win.get(), QPoint(8 + 150, y)); // past the cell, inside the column's gap
    EXPECT_FALSE(win->hoverValid());
}

// A history of one bar that traded at one or two prices (a quiet open, a thin symbol): each cell
// stays a row of the plot, not a block taller than it, and the last-price tag stays a tag.
TEST_F(FootprintWindowTest, ABarOfOneOrTwoPricesIsDrawnInRowsOfThePlot) {
    for (const testkit::QuietBar& c : testkit::quietBars()) {
        SnapshotStore::instance().clear();
        auto win = makeWindow(1100, 700);
        SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOneBarHistoryJson(c.prices));
        ASSERT_TRUE(waitBuilt(*win)) << c.name;
        win->repaint();
        const QImage shot = win->shotSurfaceImage();
        shot.save(flowShotPath((std::string("footprint_") + c.picture).c_str()));
        // The rows of the plot the bar's cells light, across the cell's width.
        const int cell = static_cast<int>(std::min(win->columnStep(), 90.0f));
        const int lit = testkit::litRows(
            shot, QRect(10, static_cast<int>(win->plotTop()), cell - 4, static_cast<int>(win->plotHeight())));
        EXPECT_GT(lit, 0) << c.name;
        EXPECT_LE(lit, 24 * static_cast<int>(c.prices.size()) + 10) << c.name << ": a cell taller than a row";
        const int tag = fpCount(shot, QRect(0, 28, 1100, 700 - 184), [](QRgb p) { return fpNear(p, 0xfffcc400, 12); });
        EXPECT_GT(tag, 0) << c.name;
        EXPECT_LT(tag, 52 * 30) << c.name << ": the last-price tag grew with the row";
    }
}

// What the footprint paints beside and under its bars (the statistics table with its row
// names, the time axis, the session profile's captions) fits its room and keeps clear of its
// neighbours, in English and in the languages whose captions run longest or take a script of
// their own, at the width a window opens with and at a narrow one.
TEST_F(FootprintWindowTest, TheStatisticsTableAndTheTimeAxisFitInEveryLongLanguage) {
    struct Locale {
        explicit Locale(const char* code) { setCurrentLocale(QString::fromLatin1(code)); }
        ~Locale() { setCurrentLocale(QStringLiteral("en")); }
    };
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(1, 30));
    for (const char* code : {"en", "de", "ja", "ar"}) {
        const Locale locale(code);
        for (const int width : {1100, 640}) {
            auto win = makeWindow(width, 700);
            ASSERT_TRUE(waitBuilt(*win)) << code << " " << width;
            win->repaint();
            win->shotSurfaceImage().save(flowShotPath(QStringLiteral("footprint_fit_%1_%2.png")
                                                          .arg(QLatin1String(code))
                                                          .arg(width)
                                                          .toUtf8()
                                                          .constData()));
            const QStringList misfits = testkit::misfitCaptions(win.get());
            EXPECT_TRUE(misfits.isEmpty()) << code << " at " << width << " px:\n"
                                           << misfits.join(QLatin1Char('\n')).toStdString();
        }
    }
}

namespace {

struct FootprintRun {
    std::string text;
    int missingGlyphs = 0;
};
std::vector<FootprintRun>& footprintRuns() {
    static std::vector<FootprintRun> runs;
    return runs;
}
void keepFootprintRun(const SkDrawnText& drawn) {
    footprintRuns().push_back({std::string(drawn.text), drawn.missingGlyphs});
}

} // namespace

// A gamma level's label is the English key the alerts and the journal keep; the footprint's line
// in view and its marker for a level beyond the rows say it in the trader's words, in a face that
// has their letters.
TEST_F(FootprintWindowTest, GammaLevelsSayTheirNameInTheTradersLanguage) {
    struct Restore {
        ~Restore() {
            SkSetDrawnTextWatch(nullptr);
            setCurrentLocale(QStringLiteral("en"));
        }
    } restore;
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(1, 30));
    const struct {
        const char* locale;
        const char* label;
        int kind;
        double price; // 5000 sits among the fixture's rows, 90000 above every row
        const char* caption;
    } cases[] = {
        {"ja", "CALL WALL", 0, 5000, "コールウォール"},
        {"ja", "PUT WALL", 1, 90000, "プットウォール"},
        {"ar", "MAX PAIN", 3, 5000, "نقطة الألم القصوى"},
        {"ar", "CALL WALL", 0, 90000, "جدار خيارات الشراء"},
        {"fr", "PUT WALL", 1, 90000, "MUR DE PUTS"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.locale << " " << k.label << " at " << k.price);
        setCurrentLocale(QString::fromLatin1(k.locale));
        const QString caption = QString::fromUtf8(k.caption);
        auto win = makeWindow(1100, 700);
        ASSERT_TRUE(waitBuilt(*win));
        if (!win->gexEnabled())
            QTest::mouseClick(win.get(), Qt::LeftButton, {}, win->gexChipRect().center().toPoint());
        ASSERT_TRUE(win->gexEnabled());
        win->setGexLevels({RavozivGexLevel{k.price, QString::fromUtf8(k.label), k.kind}});
        footprintRuns().clear();
        SkSetDrawnTextWatch(&keepFootprintRun);
        win->repaint();
        SkSetDrawnTextWatch(nullptr);
        const std::string shown =
            skiaVisual((caption + QStringLiteral(" %1").arg(k.price, 0, 'f', 2)).toUtf8().constData());
        const auto run = std::find_if(footprintRuns().begin(), footprintRuns().end(),
                                      [&](const FootprintRun& r) { return r.text == shown; });
        if (run == footprintRuns().end())
            ADD_FAILURE() << "wanted " << shown;
        else
            EXPECT_EQ(run->missingGlyphs, 0);
        for (const FootprintRun& r : footprintRuns())
            EXPECT_EQ(r.text.find(k.label), std::string::npos) << "painted the key: " << r.text;
    }
}
