// Order entry on the ladder, headless with the test clock pinned: what a click, a key, a chip
// or a dragged tag emits, what a refused action does instead (the arm chip flashes), and the
// honest answer of the routing seam while no broker is connected.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include "Deadlines.h"
#include "HeldDomSteadyClock.h"
#include "MachineClock.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "core/MessageLog.h"
#include "core/Translation.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomRouting.h"
#include "orderflow/DomV2Window.h"
#include "selftest/FixedClock.h"
#include "shell/ShellHost.h"
#include "shell/commands/DeskWiring.h"

using namespace quorvane;

namespace {

constexpr int64_t kOeT0 = 1765000000000;

QJsonObject oeBook(double bidTop = 5000.00, double askTop = 5000.25) {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i) {
        b.append(QJsonObject{{"price", bidTop - 0.25 * i}, {"size", 10 + i}});
        a.append(QJsonObject{{"price", askTop + 0.25 * i}, {"size", 10 + i}});
    }
    return QJsonObject{{"bids", b}, {"asks", a}};
}

// `levels` levels a side, `step` apart from the inside prices, each of `size`.
QJsonObject evenBook(double bidTop, double askTop, double step, int levels, double size) {
    QJsonArray b, a;
    for (int i = 0; i < levels; ++i) {
        b.append(QJsonObject{{"price", bidTop - step * i}, {"size", size}});
        a.append(QJsonObject{{"price", askTop + step * i}, {"size", size}});
    }
    return QJsonObject{{"bids", b}, {"asks", a}};
}

PaperOrder oeOrder(quint64 id, bool buy, double price, const char* kind = "LMT", bool child = false) {
    PaperOrder o;
    o.id = id;
    o.buy = buy;
    o.quantity = 1;
    o.price = price;
    o.kind = QString::fromLatin1(kind);
    o.bracketChild = child;
    return o;
}

// Every signal through which the ladder asks for an order action, counted together.
struct OeSpies {
    explicit OeSpies(DomV2Window* d)
        : click(d, &DomV2Window::orderClickRequested), market(d, &DomV2Window::marketOrderRequested),
          flatten(d, &DomV2Window::flattenRequested), reverse(d, &DomV2Window::reverseRequested),
          cancel(d, &DomV2Window::cancelOrderRequested), modify(d, &DomV2Window::modifyOrderRequested) {}
    int total() const {
        return int(click.count() + market.count() + flatten.count() + reverse.count() + cancel.count() +
                   modify.count());
    }
    QSignalSpy click, market, flatten, reverse, cancel, modify;
};

class DomOrderEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kOeT0;
        dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(800, 1000);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", oeBook());
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    void TearDown() override {
        dom.reset();
        fixedNowMsRef() = 0;
    }
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, dom->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(dom.get(), &e);
    }
    void click(QPointF pos) {
        mouse(QEvent::MouseButtonPress, pos, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, pos, Qt::NoButton);
    }
    void wheel(QPointF at, int dy) {
        QWheelEvent e(at, dom->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(dom.get(), &e);
    }
    void arm() {
        if (!dom->armed())
            click(dom->hitRect(DomV2Window::Hit::Arm).center());
        ASSERT_TRUE(dom->armed());
    }
    QPointF rowPoint(double price, bool bidColumn) const {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            // Half a row: a billionth is many rows of a coin at 0.0000000015.
            if (std::abs(dom->rows()[i].price - price) < dom->tickSize() / 2) {
                const QRectF col = dom->hitRect(bidColumn ? DomV2Window::Hit::BidColumn : DomV2Window::Hit::AskColumn);
                return {col.center().x(), dom->rowsTop() + (double(i) + 0.5) * dom->rowHeight()};
            }
        ADD_FAILURE() << "no row at " << price;
        return {};
    }
    static PaperOrder order(quint64 id, bool buy, double price, const char* kind = "LMT", bool child = false) {
        return oeOrder(id, buy, price, kind, child);
    }

    testkit::Sandbox sandbox;
    std::unique_ptr<DomV2Window> dom;
};

} // namespace

TEST_F(DomOrderEntryTest, ADisarmedLadderSendsNothingAndFlashesTheArmChip) {
    OeSpies spies(dom.get());
    click(rowPoint(4999.50, true));
    EXPECT_EQ(spies.total(), 0);
    EXPECT_EQ(dom->armNudgeMs(), kOeT0) << "releasing without a drag flashes the arm chip";

    struct Action {
        const char* name;
        std::function<bool()> run;
    };
    const Action refused[] = {
        {"kbBuyBid", [&] { return dom->kbBuyBid(); }},         {"kbSellAsk", [&] { return dom->kbSellAsk(); }},
        {"kbMarket", [&] { return dom->kbMarket(true); }},     {"kbFlatten", [&] { return dom->kbFlatten(); }},
        {"kbCancelLast", [&] { return dom->kbCancelLast(); }},
    };
    for (const Action& a : refused) {
        fixedNowMsRef() += 5;
        EXPECT_FALSE(a.run()) << a.name;
        EXPECT_EQ(dom->armNudgeMs(), fixedNowMsRef()) << a.name;
    }
    dom->orderButton(0)->click(); // BUY
    EXPECT_EQ(spies.total(), 0);
}

TEST_F(DomOrderEntryTest, LockedOutOnlyClosingActionsGoThrough) {
    dom->setWorkingOrders({order(7, true, 4999.00), order(9, false, 5001.00)});
    arm();
    QSignalSpy armed(dom.get(), &DomV2Window::armedChanged);
    dom->setRiskLockout(true);
    ASSERT_EQ(armed.count(), 1);
    EXPECT_FALSE(dom->armed()) << "the lockout disarms";
    dom->renderRasterFrame();
    click(dom->hitRect(DomV2Window::Hit::Arm).center());
    EXPECT_FALSE(dom->armed()) << "arming is refused while locked out";

    OeSpies spies(dom.get());
    EXPECT_FALSE(dom->kbBuyBid());
    EXPECT_FALSE(dom->kbMarket(false));
    dom->orderButton(0)->click();
    EXPECT_EQ(spies.total(), 0);
    EXPECT_TRUE(dom->kbFlatten());
    EXPECT_EQ(spies.flatten.count(), 1);
    EXPECT_TRUE(dom->kbCancelLast());
    ASSERT_EQ(spies.cancel.count(), 1);
    EXPECT_EQ(spies.cancel.at(0).at(0).toULongLong(), 9u) << "the newest order that is not a bracket child";
    EXPECT_TRUE(dom->kbCancelAll());
    EXPECT_EQ(spies.cancel.count(), 3);
    dom->orderButton(4)->click(); // Cancel
    dom->orderButton(5)->click(); // Flatten
    EXPECT_EQ(spies.cancel.count(), 5);
    EXPECT_EQ(spies.flatten.count(), 2);
}

TEST_F(DomOrderEntryTest, ArmedClicksAndKeysSendLimitsAtTheRightPrices) {
    arm();
    OeSpies spies(dom.get());
    click(rowPoint(4999.50, true));
    click(rowPoint(5000.75, false));
    ASSERT_EQ(spies.click.count(), 2);
    EXPECT_EQ(spies.click.at(0).at(1).toBool(), true);
    EXPECT_DOUBLE_EQ(spies.click.at(0).at(3).toDouble(), 4999.50);
    EXPECT_EQ(spies.click.at(1).at(1).toBool(), false);
    EXPECT_DOUBLE_EQ(spies.click.at(1).at(3).toDouble(), 5000.75);
    EXPECT_DOUBLE_EQ(spies.click.at(1).at(6).toDouble(), 0.25) << "the effective tick";

    // The keyboard limits need a book at most 4 s old.
    fixedNowMsRef() = kOeT0 + 4000;
    EXPECT_TRUE(dom->kbBuyBid());
    EXPECT_DOUBLE_EQ(spies.click.last().at(3).toDouble(), 5000.00);
    fixedNowMsRef() = kOeT0 + 4001;
    const int64_t nudgedBefore = dom->armNudgeMs();
    EXPECT_FALSE(dom->kbSellAsk());
    EXPECT_EQ(dom->armNudgeMs(), nudgedBefore) << "a stale book refuses without a flash";
    EXPECT_EQ(spies.click.count(), 3);
    // A book with no levels on either side arrives: the bid and ask on screen stay the last
    // book's, 4 001 ms old, and the keys do not trade on them.
    dom->ingestDepthSnapshot("ES", QJsonObject{{"bids", QJsonArray{}}, {"asks", QJsonArray{}}});
    EXPECT_DOUBLE_EQ(dom->bestBid(), 5000.00);
    EXPECT_FALSE(dom->kbBuyBid());
    EXPECT_FALSE(dom->kbSellAsk());
    EXPECT_EQ(spies.click.count(), 3);

    // A double click in a price column: one order, and the rows stay where they are.
    fixedNowMsRef() = kOeT0 + 5000;
    dom->ingestDepthSnapshot("ES", oeBook());
    dom->renderRasterFrame();
    const QPointF p = rowPoint(4999.25, true);
    const double centre = dom->centerPrice();
    mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    EXPECT_EQ(spies.click.count(), 4) << "one order per double click";
    EXPECT_EQ(dom->centerPrice(), centre);
}

// A broker's book whose stream has dropped is no market to trade on, however young it is:
// the keyboard limits refuse it, and trade again on the stream's next book.
TEST_F(DomOrderEntryTest, TheKeyboardLimitsRefuseABookWhoseStreamIsDown) {
    arm();
    dom->ingestDepthSnapshot("ES", oeBook(), true);
    OeSpies spies(dom.get());
    fixedNowMsRef() = kOeT0 + 100;
    dom->markBookFeedDown();
    EXPECT_FALSE(dom->kbBuyBid());
    EXPECT_FALSE(dom->kbSellAsk());
    EXPECT_EQ(spies.click.count(), 0);
    dom->ingestDepthSnapshot("ES", oeBook(), true);
    EXPECT_TRUE(dom->kbSellAsk());
    ASSERT_EQ(spies.click.count(), 1);
    EXPECT_DOUBLE_EQ(spies.click.last().at(3).toDouble(), 5000.25);
}

TEST_F(DomOrderEntryTest, ACrossedBookOnScreenRefusesTheKeyboardLimits) {
    arm();
    const QJsonObject crossed{{"bids", QJsonArray{QJsonObject{{"price", 5000.50}, {"size", 3}},
                                                  QJsonObject{{"price", 5000.25}, {"size", 3}}}},
                              {"asks", QJsonArray{QJsonObject{{"price", 5000.25}, {"size", 4}},
                                                  QJsonObject{{"price", 5000.75}, {"size", 4}}}}};
    for (int i = 0; i < 4; ++i)
        dom->ingestDepthSnapshot("ES", crossed);
    ASSERT_EQ(dom->bestBid(), 5000.50);
    OeSpies spies(dom.get());
    EXPECT_FALSE(dom->kbBuyBid());
    EXPECT_FALSE(dom->kbSellAsk());
    EXPECT_EQ(spies.total(), 0);
}

TEST_F(DomOrderEntryTest, QuantityFollowsTheCapAtEveryEmission) {
    struct Step {
        const char* action;
        int expectedQty;
    };
    ASSERT_TRUE(testkit::choosePreference(nullptr, QStringLiteral("Risk"), "riskMaxOrder", 4));
    dom->renderRasterFrame();
    const QPointF qtyChip = dom->hitRect(DomV2Window::Hit::Qty).center();
    for (int expected : {2, 3, 4, 1}) {
        click(qtyChip);
        EXPECT_EQ(dom->tradeQty(), expected);
    }
    EXPECT_TRUE(dom->kbSetQtyPresetSlot(5));
    EXPECT_EQ(dom->tradeQty(), 4) << "preset 5 is capped";

    // The cap drops after the quantity was chosen: every way an order leaves the ladder goes
    // out at the cap.
    arm();
    ASSERT_TRUE(testkit::choosePreference(nullptr, QStringLiteral("Risk"), "riskMaxOrder", 2));
    ASSERT_TRUE(dom->renderRasterFrame());
    QSignalSpy stops(dom.get(), &DomV2Window::stopOrderRequested);
    OeSpies spies(dom.get());
    struct Emission {
        const char* gesture;
        std::function<void()> act;
        QSignalSpy* spy;
    } emissions[] = {
        {"key: buy at the bid", [&] { EXPECT_TRUE(dom->kbBuyBid()); }, &spies.click},
        {"click in the bid column", [&] { click(rowPoint(4999.50, true)); }, &spies.click},
        {"SELL button at market", [&] { dom->orderButton(1)->click(); }, &spies.market},
        {"key: buy market", [&] { EXPECT_TRUE(dom->kbMarket(true)); }, &spies.market},
        {"right-click stop above the ask", [&] { EXPECT_TRUE(dom->tryRightClickStop(rowPoint(5001.00, true))); },
         &stops},
    };
    for (const Emission& e : emissions) {
        const qsizetype before = e.spy->count();
        e.act();
        ASSERT_EQ(e.spy->count(), before + 1) << e.gesture;
        EXPECT_EQ(e.spy->last().at(2).toInt(), 2) << e.gesture << " goes out at the cap, not at 4";
    }

    // With no cap set the chip cycles through the presets.
    QSettings().remove("risk/max_order_qty");
    dom->kbSetQtyPresetSlot(1);
    for (int expected : {2, 3, 5, 10, 1}) {
        click(qtyChip);
        EXPECT_EQ(dom->tradeQty(), expected);
    }
}

TEST_F(DomOrderEntryTest, TickGroupSnapsTheCentreAndClicksUseTheGroupedRows) {
    dom->ingestDepthSnapshot("ES", oeBook(5001.75, 5002.00));
    dom->setTickGroup(4);
    EXPECT_EQ(QSettings().value("dom/tick_group/ES").toInt(), 4);
    EXPECT_DOUBLE_EQ(std::fmod(dom->centerPrice(), 1.0), 0.0) << "the centre sits on the 1-point grid";
    EXPECT_DOUBLE_EQ(dom->rows()[0].price - dom->rows()[1].price, 1.0);
    dom->renderRasterFrame();
    arm();
    OeSpies spies(dom.get());
    click(rowPoint(dom->centerPrice() - 2.0, true));
    ASSERT_EQ(spies.click.count(), 1);
    EXPECT_DOUBLE_EQ(spies.click.at(0).at(3).toDouble(), dom->centerPrice() - 2.0);
}

// The rows move before the next frame shows them (a book that recentres a following ladder, a
// wheel notch, the row-group chip): a click, a dragged tag and the right-click stop land on the
// price drawn under the pointer, never on the one the rows hold there now.
TEST_F(DomOrderEntryTest, AClickLandsOnThePriceDrawnUnderItWhileTheRowsMoveOn) {
    arm();
    struct Mover {
        const char* what;
        std::function<void()> move;
    };
    const Mover movers[] = {
        {"a book 24 ticks higher recentres the rows",
         [&] {
             fixedNowMsRef() += 100;
             dom->ingestDepthSnapshot("ES", oeBook(5006.00, 5006.25));
         }},
        {"a wheel notch scrolls three rows", [&] { wheel(dom->hitRect(DomV2Window::Hit::BidColumn).center(), 120); }},
        {"the row-group chip groups two ticks a row",
         [&] { click(dom->hitRect(DomV2Window::Hit::TickGroup).center()); }},
    };
    for (const Mover& m : movers) {
        dom->setTickGroup(1);
        dom->domshotApplyScroll(0);
        fixedNowMsRef() += 100;
        dom->ingestDepthSnapshot("ES", oeBook());
        dom->setFollowMode(true, false);
        ASSERT_TRUE(dom->renderRasterFrame());
        const double drawn = dom->rows()[size_t(dom->rowCount() - 5)].price; // below the bid
        const QPointF p = rowPoint(drawn, true);
        m.move();
        const int r = int((p.y() - dom->rowsTop()) / dom->rowHeight());
        ASSERT_NE(dom->rows()[size_t(r)].price, drawn) << m.what << ": the rows moved under the pointer";
        OeSpies spies(dom.get());
        QSignalSpy stops(dom.get(), &DomV2Window::stopOrderRequested);
        click(p);
        ASSERT_EQ(spies.click.count(), 1) << m.what;
        EXPECT_DOUBLE_EQ(spies.click.at(0).at(3).toDouble(), drawn) << m.what;
        // Below the bid in the ask column: a sell stop at the drawn price.
        ASSERT_TRUE(dom->tryRightClickStop(QPointF(dom->hitRect(DomV2Window::Hit::AskColumn).center().x(), p.y())))
            << m.what;
        EXPECT_DOUBLE_EQ(stops.at(0).at(3).toDouble(), drawn) << m.what;
        // Once the next frame shows the moved rows, a click there takes their price.
        ASSERT_TRUE(dom->renderRasterFrame());
        click(p);
        ASSERT_EQ(spies.click.count(), 2) << m.what;
        EXPECT_DOUBLE_EQ(spies.click.at(1).at(3).toDouble(), dom->rows()[size_t(r)].price) << m.what;
    }

    // A tag dragged while a book recentres the rows goes to the price drawn where it is let go.
    dom->setTickGroup(1);
    dom->domshotApplyScroll(0);
    dom->ingestDepthSnapshot("ES", oeBook());
    dom->setFollowMode(true, false);
    dom->setWorkingOrders({order(21, true, 4999.00)});
    ASSERT_TRUE(dom->renderRasterFrame());
    ASSERT_EQ(dom->orderChipRects().size(), 1);
    const QPointF tag = dom->orderChipRects().at(0).first.center();
    const QPointF to = tag + QPointF(0, 2 * dom->rowHeight());
    const double centre = dom->centerPrice();
    OeSpies spies(dom.get());
    mouse(QEvent::MouseButtonPress, tag, Qt::LeftButton);
    fixedNowMsRef() += 100;
    dom->ingestDepthSnapshot("ES", oeBook(5006.00, 5006.25));
    ASSERT_NE(dom->centerPrice(), centre) << "the rows moved under the tag";
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_EQ(spies.modify.count(), 1);
    EXPECT_DOUBLE_EQ(spies.modify.at(0).at(1).toDouble(), 4998.50);

    // Turned to another symbol whose book comes before a frame of it shows: the rows on screen are
    // the old symbol's, and a click on them places nothing, though the trader armed it for NQ.
    const QPointF p = rowPoint(dom->rows()[size_t(dom->rowCount() - 5)].price, true);
    dom->setSymbol("NQ");
    ASSERT_FALSE(dom->armed()) << "the turn drops the arm";
    arm();
    fixedNowMsRef() += 100;
    dom->ingestDepthSnapshot("NQ", evenBook(21000.00, 21000.25, 0.25, 10, 5));
    ASSERT_TRUE(dom->hasBook());
    spies.click.clear();
    click(p);
    EXPECT_EQ(spies.click.count(), 0) << "no NQ order at an ES row's price";
    ASSERT_TRUE(dom->renderRasterFrame());
    click(p);
    ASSERT_EQ(spies.click.count(), 1);
    EXPECT_GT(spies.click.at(0).at(3).toDouble(), 20990.0);

    // The same through the window's own paint: the frame a paint event draws and copies to the
    // screen is the one a click reads.
    dom->setSymbol("ES");
    arm();
    fixedNowMsRef() += 100;
    dom->ingestDepthSnapshot("ES", oeBook());
    const size_t r = size_t(dom->rowCount() - 5);
    const double y = dom->rowsTop() + (double(r) + 0.5) * dom->rowHeight();
    dom->repaint();
    const double seen = dom->rows()[r].price;
    ASSERT_EQ(dom->shownPriceAtY(y), seen) << "the window shows the ES rows";
    fixedNowMsRef() += 100;
    dom->ingestDepthSnapshot("ES", oeBook(5006.00, 5006.25));
    ASSERT_NE(dom->rows()[r].price, seen);
    spies.click.clear();
    click(QPointF(p.x(), y));
    ASSERT_EQ(spies.click.count(), 1);
    EXPECT_DOUBLE_EQ(spies.click.at(0).at(3).toDouble(), seen);
}

TEST_F(DomOrderEntryTest, NoClickLandsWhileAResizeIsStillDeferred) {
    arm();
    // A resize of a painted surface right after another one waits for the gesture to settle
    // while the old picture is stretched: two resizes a millisecond apart on the ladder's resize
    // clock, held here, however slowly the machine paints between them.
    static int64_t resizeClockMs = 0;
    resizeClockMs = domResizeClockMs() + 1000;
    setDomResizeClockForTest([] { return resizeClockMs; });
    ASSERT_TRUE(dom->renderRasterFrame());
    dom->resize(810, 1000);
    ASSERT_TRUE(dom->renderRasterFrame());
    resizeClockMs += 1;
    dom->resize(830, 1000);
    setDomResizeClockForTest(nullptr);
    ASSERT_FALSE(dom->resizeSettled());
    const QPointF p = rowPoint(4999.50, true);
    OeSpies spies(dom.get());
    click(p);
    EXPECT_EQ(spies.total(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dom->resizeSettled(); }, testkit::kMustHappenMs)) << "the gesture settles";
}

TEST_F(DomOrderEntryTest, OrderTagsCancelOnClickAndModifyOnlyWhenMovedToAnotherRow) {
    arm();
    dom->setWorkingOrders({order(11, true, 4999.00)});
    dom->renderRasterFrame();
    ASSERT_EQ(dom->orderChipRects().size(), 1);
    const QPointF tag = dom->orderChipRects().at(0).first.center();
    OeSpies spies(dom.get());

    click(tag);
    ASSERT_EQ(spies.cancel.count(), 1) << "a click on a tag cancels it";
    EXPECT_EQ(spies.cancel.at(0).at(0).toULongLong(), 11u);

    const double rh = dom->rowHeight();
    struct Drag {
        const char* what;
        std::vector<double> rows; // pointer moves, in rows from the tag
        bool escape;
        int modifies;
    };
    const Drag drags[] = {
        {"three rows and back", {1, 2, 3, 0}, false, 0},
        {"to another row", {1, 2}, false, 1},
        {"dropped by Escape", {1, 2}, true, 0},
    };
    for (const Drag& d : drags) {
        spies.modify.clear();
        spies.cancel.clear();
        mouse(QEvent::MouseButtonPress, tag, Qt::LeftButton);
        for (double r : d.rows)
            mouse(QEvent::MouseMove, tag + QPointF(0, r * rh), Qt::LeftButton);
        if (d.escape)
            QTest::keyClick(dom.get(), Qt::Key_Escape);
        mouse(QEvent::MouseButtonRelease, tag + QPointF(0, d.rows.back() * rh), Qt::NoButton);
        EXPECT_EQ(spies.modify.count(), d.modifies) << d.what;
        EXPECT_EQ(spies.cancel.count(), 0) << d.what;
        if (d.modifies == 1)
            EXPECT_DOUBLE_EQ(spies.modify.at(0).at(1).toDouble(), 4998.50) << d.what;
    }

    // The order goes away while its tag is in the hand: the release sends nothing.
    spies.modify.clear();
    mouse(QEvent::MouseButtonPress, tag, Qt::LeftButton);
    mouse(QEvent::MouseMove, tag + QPointF(0, 2 * rh), Qt::LeftButton);
    dom->setWorkingOrders({});
    mouse(QEvent::MouseButtonRelease, tag + QPointF(0, 2 * rh), Qt::NoButton);
    EXPECT_EQ(spies.total(), 0);
}

TEST_F(DomOrderEntryTest, OrdersAndPositionAreDrawnOnTheirRows) {
    dom->setLastTradeForTest(5000.25, kOeT0, true);
    PaperOrder stop = order(4, false, 5001.00, "STP");
    stop.bracketGroupId = 77;
    dom->setWorkingOrders({order(3, true, 4999.00), stop, order(5, true, 4980.00)}); // the last one is below the window
    PaperPosition pos;
    pos.quantity = 2;
    pos.averagePrice = 4999.50;
    pos.markPrice = 5000.75;
    dom->setPaperPosition(pos);
    dom->noteOrderFilled(5000.50, true);
    ASSERT_TRUE(dom->renderRasterFrame());
    const QImage& img = dom->rasterImage();
    img.save(sandbox.path(QStringLiteral("dom-orders.png")));

    const QRectF bid = dom->hitRect(DomV2Window::Hit::BidColumn);
    const QRectF ask = dom->hitRect(DomV2Window::Hit::AskColumn);
    ASSERT_EQ(dom->orderChipRects().size(), 3);
    EXPECT_DOUBLE_EQ(dom->orderChipRects()[0].first.left(), bid.left() + 2) << "buy tags start in the bid column";
    EXPECT_NEAR(dom->orderChipRects()[1].first.right(), ask.right() - 2, 0.01) << "sell tags end in the ask column";
    EXPECT_NEAR(dom->orderChipRects()[2].first.top(), dom->rowsTop() + (dom->rowCount() - 1) * dom->rowHeight() + 1,
                0.01)
        << "an order below the window is pinned on the bottom row";

    // The long position line: 2 px in the long colour along the top edge of its row.
    const auto topOf = [&](double price) {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            if (std::abs(dom->rows()[i].price - price) < 1e-9)
                return int(dom->rowsTop() + double(i) * dom->rowHeight());
        return -1;
    };
    const int y = topOf(4999.50);
    const auto isLong = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 120; };
    EXPECT_TRUE(isLong(img.pixel(int(ask.left()) + 20, y)) || isLong(img.pixel(int(ask.left()) + 20, y - 1)));
    // No position line on a flat position.
    dom->setPaperPosition(PaperPosition{});
    dom->setWorkingOrders({});
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_FALSE(isLong(dom->rasterImage().pixel(int(ask.left()) + 20, y)) ||
                 isLong(dom->rasterImage().pixel(int(ask.left()) + 20, y - 1)));
}

// A thin book with a gap at every level on both sides (ES quoted every half point) reads a
// coarser tick than the contract's: the rows keep the contract's quarter point, so the rows do
// not change scale as gaps open and close, every price has its row, and a resting order at a
// quarter sits on its own row. A coin, which has no contract tick, keeps the book's own.
TEST_F(DomOrderEntryTest, AThinBookKeepsTheContractsTickAndOrdersStayOnTheirRows) {
    dom->setWorkingOrders({order(41, true, 4999.75)});
    for (int frame = 0; frame < 4; ++frame) {
        fixedNowMsRef() += 100;
        dom->ingestDepthSnapshot("ES", frame % 2 ? oeBook() : evenBook(5000.00, 5000.50, 0.5, 8, 3));
        ASSERT_TRUE(dom->renderRasterFrame());
        EXPECT_DOUBLE_EQ(dom->tickSize(), 0.25) << "frame " << frame;
        EXPECT_DOUBLE_EQ(dom->rows()[0].price - dom->rows()[1].price, 0.25) << "frame " << frame;
        ASSERT_EQ(dom->orderChipRects().size(), 1);
        EXPECT_NEAR(dom->orderChipRects()[0].first.center().y(), rowPoint(4999.75, true).y(), 1.0)
            << "frame " << frame << ": the order on its own row";
    }
    dom->setSymbol("BTC-USD");
    fixedNowMsRef() += 100;
    dom->ingestDepthSnapshot("BTC-USD", evenBook(104000.0, 104000.5, 0.5, 8, 2));
    EXPECT_DOUBLE_EQ(dom->tickSize(), 0.5);
}

// A symbol without a tabled tick trades below 1 in its own finer step: a book of one bid (no
// spacing or spread to read a step from, a quiet coin's book) is laid out on it, and a click and
// a market order carry it to the book, where a cent put every SHIB row 0.01 apart and its
// brackets a million ticks away.
TEST_F(DomOrderEntryTest, ASymbolBelowOneIsLaidOutAndOrderedInItsOwnStep) {
    struct Case {
        const char* symbol;
        double bidTop;
        double step;
    };
    for (const Case c : {Case{"SHIB", 0.00001234, 1e-8}, Case{"SHIB-USD", 0.00001234, 1e-8},
                         Case{"PENNY", 0.8123, 0.0001}, Case{"BABYDOGEUSD", 0.000000001523, 1e-12}}) {
        SCOPED_TRACE(c.symbol);
        dom->setSymbol(c.symbol);
        fixedNowMsRef() += 100;
        QJsonObject book = evenBook(c.bidTop, c.bidTop + c.step, c.step, 1, 5);
        book["asks"] = QJsonArray{};
        dom->ingestDepthSnapshot(c.symbol, book);
        ASSERT_TRUE(dom->renderRasterFrame());
        EXPECT_NEAR(dom->tickSize(), c.step, c.step * 1e-6);
        EXPECT_NEAR(dom->rows()[0].price - dom->rows()[1].price, c.step, c.step * 1e-6);
        arm();
        OeSpies spies(dom.get());
        click(rowPoint(c.bidTop - c.step, true));
        EXPECT_TRUE(dom->kbMarket(true));
        ASSERT_EQ(spies.click.count(), 1);
        ASSERT_EQ(spies.market.count(), 1);
        EXPECT_NEAR(spies.click.at(0).at(3).toDouble(), c.bidTop - c.step, c.step * 1e-6);
        EXPECT_NEAR(spies.click.at(0).at(6).toDouble(), c.step, c.step * 1e-6) << "the limit's tick";
        EXPECT_NEAR(spies.market.at(0).at(5).toDouble(), c.step, c.step * 1e-6) << "the market order's tick";
    }
}

TEST_F(DomOrderEntryTest, WheelScrollsByAccumulatedNotchesAndSetsChipValues) {
    const QPointF body(dom->hitRect(DomV2Window::Hit::BidColumn).center());
    struct Case {
        const char* what;
        int gapMs;
        int rowsAfterTwo;
    };
    // Two notches of +60: within 120 ms the remainder carries (3 rows); 200 ms apart it is
    // dropped (one row each time).
    const Case cases[] = {{"close together", 50, 3}, {"far apart", 200, 2}};
    for (const Case& c : cases) {
        dom->domshotApplyScroll(0);
        fixedNowMsRef() += 1000;
        wheel(body, 60);
        fixedNowMsRef() += c.gapMs;
        wheel(body, 60);
        EXPECT_EQ(dom->scrollTicks(), c.rowsAfterTwo) << c.what;
        EXPECT_FALSE(dom->followPrice());
    }
    dom->renderRasterFrame();
    const QPointF qty = dom->hitRect(DomV2Window::Hit::Qty).center();
    QSignalSpy qtySpy(dom.get(), &DomV2Window::tradeQtyChanged);
    wheel(qty, 120);
    wheel(qty, 120);
    EXPECT_EQ(dom->tradeQty(), 3);
    wheel(qty, -120);
    wheel(qty, -120);
    wheel(qty, -120);
    EXPECT_EQ(dom->tradeQty(), 1);
    EXPECT_EQ(qtySpy.count(), 4) << "no signal when the quantity stays at 1";
    const QPointF tp = dom->hitRect(DomV2Window::Hit::Tp).center();
    for (int i = 0; i < 85; ++i)
        wheel(tp, 120);
    EXPECT_EQ(dom->tpTicks(), 80);
}

// The wheel's pause is timed on the steady clock: a machine clock set forward an hour between two
// quick notches does not drop the first's remainder, nor does one set back an hour carry it over
// a pause the trader made.
TEST_F(DomOrderEntryTest, TheWheelsPauseKeepsToTheSteadyClockWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    const QPointF body(dom->hitRect(DomV2Window::Hit::BidColumn).center());
    struct Case {
        const char* what;
        int64_t wallStepMs;
        int gapMs;
        int rowsAfterTwo;
    };
    const Case cases[] = {{"set forward an hour, 50 ms apart", 3600000, 50, 3},
                          {"set back an hour, 200 ms apart", -3600000, 200, 2}};
    testkit::HeldDomSteadyClock steady;
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's ladder reads it
    for (const Case& c : cases) {
        dom->domshotApplyScroll(0);
        steady.step(1000);
        wheel(body, 60);
        const testkit::MachineClockStep set(c.wallStepMs);
        steady.step(c.gapMs);
        wheel(body, 60);
        EXPECT_EQ(dom->scrollTicks(), c.rowsAfterTwo) << c.what;
    }
}

TEST_F(DomOrderEntryTest, FillAndCancelMarksKeepTheNewestSixteen) {
    dom->noteOrderFilled(0, true);
    EXPECT_TRUE(dom->orderEndMarks().empty());
    for (int i = 0; i < 17; ++i)
        dom->noteOrderFilled(5000.0 + i, true);
    ASSERT_EQ(dom->orderEndMarks().size(), 16u);
    EXPECT_EQ(dom->orderEndMarks().front().price, 5001.0);
}

TEST_F(DomOrderEntryTest, BracketChipsAndTemplatesCycle) {
    dom->renderRasterFrame();
    const QPointF tp = dom->hitRect(DomV2Window::Hit::Tp).center();
    for (int expected : {2, 4, 8, 12, 16, 20, 24, 32, 40, 0}) {
        click(tp);
        EXPECT_EQ(dom->tpTicks(), expected);
        dom->renderRasterFrame();
    }
    EXPECT_EQ(dom->bracketTemplateIndex(), -1);
    for (int i = 0; i < 10; ++i)
        dom->kbCycleBracketTemplate();
    EXPECT_EQ(dom->bracketTemplateIndex(), 9);
    dom->kbCycleBracketTemplate();
    EXPECT_EQ(dom->bracketTemplateIndex(), 0);
    dom->kbCycleBracketTemplate();
    EXPECT_EQ(dom->tpTicks(), 8);
    EXPECT_EQ(dom->slTicks(), 8);
}

// The routing seam with no broker: every request answers once and nothing else happens.
class DomNoRouteTest : public testkit::TerminalFixture {};

TEST_F(DomNoRouteTest, EveryOrderRequestGetsOneWarningAndAFlashAndNothingElse) {
    fixedNowMsRef() = kOeT0;
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    DomV2Window dom(nullptr, &window);
    wireDomTrading(window, &dom);
    EXPECT_EQ(dom.tradeModeLabel(), tr_("NO BROKER"));

    struct Request {
        const char* what;
        std::function<void()> emitIt;
    };
    const Request requests[] = {
        {"limit", [&] { emit dom.orderClickRequested("ES", true, 1, 5000.0, 0, 0, 0.25, 0); }},
        {"market", [&] { emit dom.marketOrderRequested("ES", false, 1, 0, 0, 0.25, 0); }},
        {"stop", [&] { emit dom.stopOrderRequested("ES", true, 1, 5010.0, 0, 0, 0.25); }},
        {"flatten", [&] { emit dom.flattenRequested("ES"); }},
        {"reverse", [&] { emit dom.reverseRequested("ES"); }},
        {"cancel", [&] { emit dom.cancelOrderRequested(5); }},
        {"modify", [&] { emit dom.modifyOrderRequested(5, 4999.0); }},
    };
    const QString message = domNoRouteMessage();
    EXPECT_EQ(message, tr_("No broker connected — nothing was sent."));
    for (const Request& r : requests) {
        fixedNowMsRef() += 10;
        MessageLog::instance().clear();
        r.emitIt();
        int warnings = 0;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            warnings += e.text.contains(message) ? 1 : 0;
        EXPECT_EQ(warnings, 1) << r.what;
        EXPECT_EQ(dom.armNudgeMs(), fixedNowMsRef()) << r.what << ": the arm chip flashes";
        EXPECT_TRUE(dom.workingOrders().isEmpty()) << r.what;
        EXPECT_EQ(dom.paperPosition().quantity, 0) << r.what;
        EXPECT_TRUE(dom.orderEndMarks().empty()) << r.what << ": no fill appears";
    }
    fixedNowMsRef() = 0;
}

// A working limit dragged onto or across the other side of the inside market would fill at once,
// a stop dragged to or through its own side would trigger at once: the move is said and not sent.
// An order that stays on its side moves.
TEST_F(DomNoRouteTest, ALimitDraggedAcrossTheInsideMarketIsSaidAndNotSent) {
    fixedNowMsRef() = kOeT0;
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    DomV2Window dom(nullptr, nullptr); // a window of its own, shown at the size a dock gives it
    wireDomTrading(window, &dom);
    dom.resize(800, 1000);
    dom.show();
    QCoreApplication::processEvents();
    dom.ingestDepthSnapshot("ES", oeBook()); // 5000.00 bid, 5000.25 ask
    ASSERT_TRUE(dom.renderRasterFrame());
    const auto mouse = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, dom.mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&dom, &e);
    };
    mouse(QEvent::MouseButtonPress, dom.hitRect(DomV2Window::Hit::Arm).center(), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, dom.hitRect(DomV2Window::Hit::Arm).center(), Qt::NoButton);
    ASSERT_TRUE(dom.armed());
    const auto rowY = [&](double price) {
        for (size_t i = 0; i < dom.rows().size(); ++i)
            if (std::abs(dom.rows()[i].price - price) < 1e-9)
                return dom.rowsTop() + (double(i) + 0.5) * dom.rowHeight();
        ADD_FAILURE() << "no row at " << price;
        return 0.0;
    };
    struct Case {
        const char* what;
        PaperOrder order;
        double to;
        const char* said; // the warning, empty when the move is sent
    };
    const Case cases[] = {
        {"a buy limit onto the ask", oeOrder(31, true, 4999.00), 5000.25,
         "A buy limit at 5000.25 is at or above the ask (5000.25) and would fill at once: the order was not moved."},
        {"a buy limit through the ask", oeOrder(31, true, 4999.00), 5001.00,
         "A buy limit at 5001.00 is at or above the ask (5000.25) and would fill at once: the order was not moved."},
        {"a sell limit onto the bid", oeOrder(32, false, 5001.00), 5000.00,
         "A sell limit at 5000.00 is at or below the bid (5000.00) and would fill at once: the order was not moved."},
        {"a buy stop down to the ask", oeOrder(33, true, 5001.00, "STP"), 5000.25,
         "A buy stop at 5000.25 is at or below the ask (5000.25) and would trigger at once: the order was not moved."},
        {"a sell stop up through the bid", oeOrder(34, false, 4999.00, "STP"), 5000.25,
         "A sell stop at 5000.25 is at or above the bid (5000.00) and would trigger at once: the order was not moved."},
        {"a buy limit up to the bid", oeOrder(31, true, 4999.00), 5000.00, ""},
        {"a sell limit down to the ask", oeOrder(32, false, 5001.00), 5000.25, ""},
        {"a buy stop down to a tick above the ask", oeOrder(33, true, 5001.00, "STP"), 5000.50, ""},
        {"a sell stop up to a tick below the bid", oeOrder(34, false, 4999.00, "STP"), 4999.75, ""},
    };
    const QString noRoute = domNoRouteMessage();
    for (const Case& c : cases) {
        fixedNowMsRef() += 10;
        dom.setWorkingOrders({c.order});
        ASSERT_TRUE(dom.renderRasterFrame());
        ASSERT_EQ(dom.orderChipRects().size(), 1) << c.what;
        const QPointF tag = dom.orderChipRects().at(0).first.center();
        const QPointF to(tag.x(), rowY(c.to));
        QSignalSpy modify(&dom, &DomV2Window::modifyOrderRequested);
        MessageLog::instance().clear();
        mouse(QEvent::MouseButtonPress, tag, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QStringList toasts;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            toasts << e.text;
        if (*c.said) {
            EXPECT_EQ(modify.count(), 0) << c.what;
            EXPECT_EQ(toasts.filter(QString::fromUtf8(c.said)).size(), 1) << c.what << ": " << toasts.join(" | ").toStdString();
            EXPECT_EQ(dom.armNudgeMs(), fixedNowMsRef()) << c.what << ": the arm chip flashes";
        } else {
            ASSERT_EQ(modify.count(), 1) << c.what;
            EXPECT_DOUBLE_EQ(modify.at(0).at(1).toDouble(), c.to) << c.what;
            EXPECT_EQ(toasts.filter(noRoute).size(), 1) << c.what << ": the routing's own answer";
        }
    }
    fixedNowMsRef() = 0;
}

// B and S on an armed ladder whose book cannot be traded at (no price on that side, a book that
// went quiet, its stream down, a crossed book) send nothing, leave the arm chip alone (the ladder
// is armed) and say why, once per key.
TEST_F(DomNoRouteTest, AnOrderKeyThatSendsNothingSaysWhy) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    const QJsonObject asksOnly{{"bids", QJsonArray{}}, {"asks", oeBook().value("asks")}};
    const QJsonObject bidsOnly{{"bids", oeBook().value("bids")}, {"asks", QJsonArray{}}};
    const QJsonObject crossed{{"bids", QJsonArray{QJsonObject{{"price", 5000.50}, {"size", 3}},
                                                  QJsonObject{{"price", 5000.25}, {"size", 3}}}},
                              {"asks", QJsonArray{QJsonObject{{"price", 5000.25}, {"size", 4}},
                                                  QJsonObject{{"price", 5000.75}, {"size", 4}}}}};
    struct Case {
        const char* what;
        bool buy;
        std::function<void(DomV2Window&)> bookState;
        const char* said;
    };
    const Case cases[] = {
        {"a book of asks only", true, [&](DomV2Window& d) { d.ingestDepthSnapshot("ES", asksOnly); },
         "The book shows no bid to buy at: nothing was sent."},
        {"a book of bids only", false, [&](DomV2Window& d) { d.ingestDepthSnapshot("ES", bidsOnly); },
         "The book shows no ask to sell at: nothing was sent."},
        {"a book quiet for 4.5 s", true,
         [](DomV2Window& d) {
             d.ingestDepthSnapshot("ES", oeBook());
             fixedNowMsRef() += 4500;
         },
         "The book has not changed for 4 s, so its bid may be gone: nothing was sent."},
        {"a stream that dropped", false,
         [](DomV2Window& d) {
             d.ingestDepthSnapshot("ES", oeBook(), true);
             d.markBookFeedDown();
         },
         "The depth stream is down and the book shown is its last: nothing was sent."},
        {"a crossed book", true,
         [&](DomV2Window& d) {
             for (int i = 0; i < 4; ++i)
                 d.ingestDepthSnapshot("ES", crossed);
         },
         "The book shown is crossed (bid 5000.50, ask 5000.25): nothing was sent."},
    };
    for (const Case& c : cases) {
        fixedNowMsRef() = kOeT0;
        DomV2Window dom(nullptr, nullptr);
        wireDomTrading(window, &dom);
        dom.resize(800, 1000);
        dom.show();
        QCoreApplication::processEvents();
        dom.ingestDepthSnapshot("ES", oeBook());
        ASSERT_TRUE(dom.renderRasterFrame());
        QMouseEvent press(QEvent::MouseButtonPress, dom.hitRect(DomV2Window::Hit::Arm).center(),
                          dom.mapToGlobal(dom.hitRect(DomV2Window::Hit::Arm).center()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dom, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, press.position(), press.globalPosition(), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dom, &release);
        ASSERT_TRUE(dom.armed()) << c.what;
        fixedNowMsRef() += 10;
        c.bookState(dom);
        const int64_t nudged = dom.armNudgeMs();
        OeSpies spies(&dom);
        MessageLog::instance().clear();
        EXPECT_FALSE(c.buy ? dom.kbBuyBid() : dom.kbSellAsk()) << c.what;
        EXPECT_EQ(spies.total(), 0) << c.what;
        QStringList toasts;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            toasts << e.text;
        EXPECT_EQ(toasts.filter(QString::fromUtf8(c.said)).size(), 1)
            << c.what << ": " << toasts.join(" | ").toStdString();
        EXPECT_EQ(dom.armNudgeMs(), nudged) << c.what << ": the arm chip is not what stopped the key";
    }
    fixedNowMsRef() = 0;
}

TEST_F(DomNoRouteTest, ABuyOnALadderThatCannotSendSaysWhy) {
    fixedNowMsRef() = kOeT0;
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    DomV2Window dom(nullptr, &window);
    wireDomTrading(window, &dom);
    dom.resize(800, 1000);
    dom.show();
    QCoreApplication::processEvents();
    dom.ingestDepthSnapshot("ES", oeBook());
    ASSERT_FALSE(dom.armed());
    QSignalSpy markets(&dom, &DomV2Window::marketOrderRequested);
    const auto toasts = [] {
        QStringList out;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            out << e.text;
        return out;
    };
    struct Case {
        const char* gesture;
        std::function<void()> act;
        bool locked;
        const char* says;
    } cases[] = {
        {"BUY button, not armed, no route", [&] { dom.orderButton(0)->click(); }, false, "The ladder is not armed"},
        {"buy-market key, not armed", [&] { dom.kbMarket(true); }, false, "no broker or paper route"},
        {"buy-at-bid key, locked out", [&] { dom.kbBuyBid(); }, true, "daily loss limit"},
    };
    for (const Case& c : cases) {
        dom.setRiskLockout(c.locked);
        MessageLog::instance().clear();
        c.act();
        const QStringList shown = toasts();
        ASSERT_EQ(shown.size(), 1) << c.gesture << ": " << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.says))) << c.gesture << ": " << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("nothing was sent"), Qt::CaseInsensitive)) << c.gesture;
    }
    EXPECT_EQ(markets.count(), 0);
    fixedNowMsRef() = 0;
}

// Pads and keys below the ladder's floor find it by class and ask its "armed" property, and a
// restored desk hands an extra ladder its symbol by name.
TEST_F(DomOrderEntryTest, TheWindowsTradeGateAndARestoredDeskReachTheLadderByName) {
    QWidget root;
    dom->setParent(&root);
    QString reason;
    EXPECT_FALSE(windowTradeGate(&root, &reason));
    EXPECT_FALSE(reason.isEmpty());
    arm();
    EXPECT_TRUE(dom->property("armed").toBool());
    EXPECT_TRUE(windowTradeGate(&root, &reason));
    EXPECT_TRUE(QMetaObject::invokeMethod(dom.get(), "setSymbol", Qt::DirectConnection, Q_ARG(QString, "NQ")));
    EXPECT_EQ(dom->symbol(), QStringLiteral("NQ"));
    dom->setParent(nullptr);
}
