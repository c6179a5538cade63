// The index marquee over a real engine: the previous day's reference, the 15 s live override,
// the clicks, cells without bars and an empty list.
#include "desk/IndexMarqueeWidget.h"

#include "DeskTestKit.h"
#include "EventTally.h"
#include "MachineClock.h"
#include "PaintCount.h"
#include "desk/DeskBars.h"
#include "engine_bridge/EngineHandle.h"
#include "market/NewYorkClock.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

// 2026-08-12 00:00 New York (04:00 UTC): a stock's day turns at New York's midnight.
constexpr std::int64_t kMarqueeMidnight = 1786492800 + 4 * 3600;

void ingestCloses(EngineHandle& engine, const QString& symbol, const std::vector<std::pair<std::int64_t, double>>& bars) {
    std::vector<QuorvaneBar> out;
    for (const auto& [time, close] : bars) {
        QuorvaneBar b{};
        b.time = time;
        b.open = b.high = b.low = b.close = close;
        b.volume = 1;
        out.push_back(b);
    }
    engine.ingestBars(deskBarKey(symbol), out);
}

void click(QWidget& w, int x, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 10), w.mapToGlobal(QPointF(x, 10)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

class Marquee : public DeskTest {
protected:
    EngineHandle engine;
};

} // namespace

TEST_F(Marquee, ReferenceIsThePreviousDaysLastClose) {
    ingestCloses(engine, QStringLiteral("MQA"),
                 {{kMarqueeMidnight - 120, 100}, {kMarqueeMidnight - 60, 101}, {kMarqueeMidnight + 60, 102}, {kMarqueeMidnight + 120, 103},
                  {kMarqueeMidnight + 180, 104}, {kMarqueeMidnight + 240, 105}, {kMarqueeMidnight + 300, 106}, {kMarqueeMidnight + 360, 111.1}});
    ingestCloses(engine, QStringLiteral("MQB"), {{kMarqueeMidnight + 60, 50}, {kMarqueeMidnight + 120, 49}, {kMarqueeMidnight + 180, 45}});
    IndexMarqueeWidget strip(&engine);
    strip.setSymbols({QStringLiteral("MQA"), QStringLiteral("MQB"), QStringLiteral("NOBARS")});
    const auto a = strip.quoteOf(QStringLiteral("MQA"));
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->reference, 101);
    EXPECT_DOUBLE_EQ(a->last, 111.1);
    EXPECT_NEAR(a->percent, 10.1 / 101 * 100, 1e-9);
    const auto b = strip.quoteOf(QStringLiteral("MQB"));
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->reference, 50) << "all of one day: the first bar";
    EXPECT_FALSE(strip.quoteOf(QStringLiteral("NOBARS")));
    EXPECT_FALSE(IndexMarqueeWidget(nullptr).quoteOf(QStringLiteral("MQA")));

    // ES at 21:00 New York in winter (02:00 UTC): its day began at the 18:00 reopen, so the reference
    // is Monday's 16:59 close, neither the reopen's bar nor the last bar before the UTC midnight.
    const QDate mon(2027, 1, 4);
    const auto ny = [](const QDate& d, int h, int m) { return newYorkMs(d, QTime(h, m)) / 1000; };
    ingestCloses(engine, QStringLiteral("ES"),
                 {{ny(mon, 16, 59), 100}, {ny(mon, 18, 0), 101}, {ny(mon, 18, 59), 102}, {ny(mon, 21, 0), 103}});
    const auto es = strip.quoteOf(QStringLiteral("ES"));
    ASSERT_TRUE(es);
    EXPECT_DOUBLE_EQ(es->reference, 100);
    EXPECT_NEAR(es->percent, 3.0, 1e-9);

    // A live print overrides the bars' last for 15 s; "mqb" serves the cell "MQB".
    std::int64_t steadyMs = 5000000;
    strip.setSteadyClockForTest([&steadyMs] { return steadyMs; });
    strip.setLivePrice(QStringLiteral("mqb"), 55);
    EXPECT_DOUBLE_EQ(strip.quoteOf(QStringLiteral("MQB"))->last, 55);
    steadyMs += 10000;
    EXPECT_DOUBLE_EQ(strip.quoteOf(QStringLiteral("MQB"))->last, 55);
    steadyMs += 6000;
    EXPECT_DOUBLE_EQ(strip.quoteOf(QStringLiteral("MQB"))->last, 45);
    strip.setLivePrice(QStringLiteral("NOBARS"), 10);
    EXPECT_FALSE(strip.quoteOf(QStringLiteral("NOBARS"))) << "a live price alone is no quote";

    // Pictures: up in the long colour, down in the short one, no bars a dash.
    strip.resize(strip.sizeHint());
    strip.show();
    QApplication::processEvents();
    const QImage img = shot(strip);
    EXPECT_EQ(img.size(), QSize(3 * 148, 32));
    EXPECT_GT(countNear(img, QRect(95, 0, 53, 32), kLong, 30), 5);
    EXPECT_GT(countNear(img, QRect(148 + 95, 0, 53, 32), kShort, 30), 5);
    EXPECT_EQ(countNear(img, QRect(296, 0, 148, 32), kTextPrimary, 60), 0) << "no price without bars";
    EXPECT_GT(countNear(img, QRect(296 + 60, 0, 40, 32), QColor(0x4A, 0x4F, 0x57), 30), 3) << "the dash";
}

// The 15 s of a live print are a duration: with the machine's clock set back an hour after a
// feed's last print, that print read live for the hour though the feed had stopped; set forward,
// a print of a moment ago was dropped for the bars' older close.
TEST_F(Marquee, ALivePricesFifteenSecondsIgnoreAStepOfTheMachineClock) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's strip reads it
    ingestCloses(engine, QStringLiteral("MQS"), {{kMarqueeMidnight + 60, 50}, {kMarqueeMidnight + 120, 45}});
    IndexMarqueeWidget strip(&engine);
    strip.setSymbols({QStringLiteral("MQS")});
    struct StepCase {
        std::int64_t wallStepMs;
        std::int64_t steadyPassMs;
        double last;
    };
    for (const StepCase c : {StepCase{-3600000, 16000, 45}, StepCase{-3600000, 1000, 55}, StepCase{3600000, 1000, 55},
                             StepCase{3600000, 16000, 45}, StepCase{0, 16000, 45}}) {
        SCOPED_TRACE(testing::Message() << c.wallStepMs << " " << c.steadyPassMs);
        std::int64_t steadyMs = 7000000;
        strip.setSteadyClockForTest([&steadyMs] { return steadyMs; });
        strip.setLivePrice(QStringLiteral("MQS"), 55);
        const testkit::MachineClockStep step(c.wallStepMs);
        steadyMs += c.steadyPassMs;
        EXPECT_DOUBLE_EQ(strip.quoteOf(QStringLiteral("MQS"))->last, c.last);
    }
}

// Crude through zero and a calendar spread print below it: the live print stands in the cell and
// the change reads over the size of the reference; a share's print below zero is no price.
TEST_F(Marquee, LivePricesBelowZeroWhereTheMarketTradesThere) {
    const struct {
        const char* symbol;
        double reference, live;
        double last, percent;
    } cases[] = {
        {"CLK0", -40.0, -37.5, -37.5, 6.25},
        {"CLM6-CLN6", -1.0, -1.25, -1.25, -25.0},
        {"MQSHARE", 10.0, -1.0, 10.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        ingestCloses(engine, symbol, {{kMarqueeMidnight - 60, c.reference}, {kMarqueeMidnight + 60, c.reference}});
        IndexMarqueeWidget strip(&engine);
        strip.setSymbols({symbol});
        strip.setLivePrice(symbol, c.live);
        const auto q = strip.quoteOf(symbol);
        ASSERT_TRUE(q);
        EXPECT_DOUBLE_EQ(q->last, c.last);
        EXPECT_NEAR(q->percent, c.percent, 1e-9);
        engine.ingestBars(deskBarKey(symbol), {});
    }
}

// The feed hands the strip every symbol it prints: a feed naming thousands of new symbols leaves
// it holding the live prices of its own cells, and a symbol taken off the strip takes its price.
TEST_F(Marquee, LivePricesAreKeptForTheCellsOnly) {
    IndexMarqueeWidget strip(&engine);
    strip.setSymbols({QStringLiteral("ES"), QStringLiteral("NQ")});
    for (int i = 0; i < 20000; ++i)
        strip.setLivePrice(QStringLiteral("FLOOD%1").arg(i), 10.0 + i % 7);
    strip.setLivePrice(QStringLiteral("es"), 5000.25);
    strip.setLivePrice(QStringLiteral("NQ"), 18000.5);
    EXPECT_EQ(strip.livePriceEntries(), 2);
    strip.setSymbols({QStringLiteral("ES")});
    EXPECT_EQ(strip.livePriceEntries(), 1);
}

TEST_F(Marquee, ClicksAndAnEmptyList) {
    IndexMarqueeWidget strip(nullptr);
    strip.setSymbols({QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("RTY")});
    strip.resize(strip.sizeHint());
    QSignalSpy clicked(&strip, &IndexMarqueeWidget::symbolClicked);
    click(strip, 300);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("RTY"));
    click(strip, 10, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1);
    strip.setSymbols({QStringLiteral("ES"), QStringLiteral("NQ")});
    click(strip, 300);
    EXPECT_EQ(clicked.count(), 1);
    strip.setSymbols({});
    EXPECT_EQ(strip.sizeHint(), QSize(0, 32));
    strip.resize(200, 32);
    strip.show();
    QApplication::processEvents();
    const QImage img = shot(strip);
    EXPECT_EQ(countNear(img, QRect(0, 2, 200, 28), kBg, 0), 200 * 28) << "only the ground and the edges";
    EXPECT_TRUE(nearColour(img.pixel(50, 0), kBorder, 6));
}

// In a tool bar too narrow for it the strip waits in the bar's overflow, as on a small desk, and
// wakes for nothing there. Given room, it shows again, and its half-second repaint brings a new
// bar's close to the cell.
TEST_F(Marquee, AStripInItsBarsOverflowSleepsAndShowsNewBarsWhenBack) {
    ingestCloses(engine, QStringLiteral("MQA"), {{kMarqueeMidnight - 60, 100}, {kMarqueeMidnight + 60, 101}});
    QMainWindow window;
    auto* bar = new QToolBar(&window);
    auto* ahead = new QWidget(bar);
    ahead->setFixedSize(300, 32);
    bar->addWidget(ahead);
    auto* strip = new IndexMarqueeWidget(&engine);
    strip->setSymbols({QStringLiteral("MQA")});
    bar->addWidget(strip);
    window.addToolBar(Qt::TopToolBarArea, bar);
    window.setCentralWidget(new QWidget(&window));
    window.resize(320, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(testkit::turnUntil([&] { return !strip->isVisible(); })) << "the strip went to the overflow";
    testkit::EventTally tally(strip);
    testkit::passQuietSpell(1200);
    EXPECT_EQ(tally.timers(), 0) << "a strip out of sight repaints nothing";

    window.resize(800, 100);
    ASSERT_TRUE(testkit::turnUntil([&] { return strip->isVisible(); })) << "room again";
    ASSERT_TRUE(testkit::turnUntil([&] { return countNear(shot(*strip), strip->rect(), kLong, 30) > 5; }))
        << "up on the day";
    ingestCloses(engine, QStringLiteral("MQA"),
                 {{kMarqueeMidnight - 60, 100}, {kMarqueeMidnight + 60, 101}, {kMarqueeMidnight + 120, 90}});
    testkit::PaintCount paints(strip);
    ASSERT_TRUE(testkit::turnUntil([&] { return paints.count() > 0; })) << "the strip repaints on its own";
    EXPECT_GT(countNear(shot(*strip), strip->rect(), kShort, 30), 5) << "the new close shows down on the day";
}
