// A ladder on crude below zero, fed by a loopback gateway as the terminal feeds it: its book,
// centre and last print show there and a click or a key trades there; a share's ladder still
// reads nothing below zero as a price.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <DockWidget.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "data/MarketFeed.h"
#include "market/PaperTypes.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomV2Window.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

// Both tests get their ladder from `ladderOn`, which returns once the gateway has seen the depth
// subscription, so a book sent straight afterwards has a feed that asked for it. The other helpers
// turn prices into rows and rows into click points.
class DomBelowZeroTest : public testkit::TerminalFixture {
protected:
    // The primary ladder, opened by its dock key and following the bus to `symbol`, the feed
    // started on the test's gateway and asking it for the symbol's book; shown on its own.
    struct Ladder {
        // Members are destroyed in reverse order: the ladder, then the window, and the core they
        // were built on last.
        AppCore core;
        std::unique_ptr<ShellHost> window;
        std::unique_ptr<DomV2Window> dom;
        Ladder(EngineHandle* engine, EventDispatcher* dispatcher) : core(engine, dispatcher) {}
        // A destructor's body runs before its members go, so the feed is shut down while the
        // window and the ladder still exist.
        ~Ladder() { core.feed()->shutdown(); }
    };
    // Returns null on failure, so callers must assert the result before using it. The checks
    // inside are EXPECTs followed by a return, because gtest's ASSERT macros need a function
    // returning void.
    std::unique_ptr<Ladder> ladderOn(const QString& symbol) {
        auto l = std::make_unique<Ladder>(&engine, &dispatcher);
        registerLadderDocks(l->core);
        l->window = testkit::makeShellWindow(&l->core, nullptr, true);
        ads::CDockWidget* dock = l->window->panelDocks()->newDock(QStringLiteral("DOM"));
        dock->setObjectName(QStringLiteral("dom-v2-panel"));
        const DockBuilder* builder = l->core.dockBuilders().find(QStringLiteral("domV2"));
        EXPECT_NE(builder, nullptr);
        if (!builder)
            return nullptr;
        // The cast also gives null when the builder returns a widget of another type.
        auto* dom = qobject_cast<DomV2Window*>((*builder)(*l->window, dock));
        EXPECT_NE(dom, nullptr);
        if (!dom)
            return nullptr;
        // The symbol is on the bus before the feed starts, and the wait below looks for that
        // symbol's depth channel.
        l->core.symbolBus()->setSymbol(symbol);
        l->core.startHeadlessFeed();
        // The widget is taken out of the dock and left without a parent before `l->dom` adopts it,
        // so the unique_ptr is its one owner and it stands as a top-level window of its own size.
        dock->takeWidget();
        dom->setParent(nullptr);
        l->dom.reset(dom);
        dom->resize(800, 900);
        dom->show();
        QCoreApplication::processEvents();
        const bool fed = gateway.waitForConnections(1) && subscribed(QStringLiteral("depth:") + symbol);
        EXPECT_TRUE(fed) << "the feed asks the gateway for the ladder's book";
        // The move is spelled out because a local inside a conditional expression is not moved
        // implicitly, and a unique_ptr cannot be copied.
        return fed ? std::move(l) : nullptr;
    }
    // Searches the text of the frames the gateway holds, again and again for up to 5 s, so a
    // subscription that arrived before the call counts too.
    bool subscribed(const QString& channel) {
        return WsGateway::waitFor(
            [&] {
                for (const QString& f : gateway.frameTexts())
                    if (f.contains(QLatin1String("subscribe")) && f.contains(channel))
                        return true;
                return false;
            },
            5000);
    }
    // The row whose price is `price`, -1 when none shows it.
    static int rowOf(const DomV2Window& dom, double price) {
        // Computed row prices need not equal the literal bit for bit; 1e-6 absorbs that and is
        // still far below the 0.01 between neighbouring rows here.
        for (size_t i = 0; i < dom.rows().size(); ++i)
            if (std::fabs(dom.rows()[i].price - price) < 1e-6)
                return int(i);
        return -1;
    }
    // Half a row is added to hit the row's middle: with rows 20 pixels high, row 3 gives
    // `rowsTop()` + 70.
    static QPoint inRow(const DomV2Window& dom, DomV2Window::Hit column, int row) {
        const QRectF r = dom.hitRect(column);
        return QPoint(int(r.center().x()), int(dom.rowsTop() + (double(row) + 0.5) * dom.rowHeight()));
    }
    // False means the resize did not settle, the frame did not render or the click did not arm the
    // ladder. On success a rendered frame is there for the caller to read.
    static bool armed(DomV2Window& dom) {
        if (!QTest::qWaitFor([&] { return dom.resizeSettled(); }, 5000) || !dom.renderRasterFrame())
            return false;
        if (!dom.armed())
            QTest::mouseClick(&dom, Qt::LeftButton, {}, dom.hitRect(DomV2Window::Hit::Arm).center().toPoint());
        return dom.armed();
    }
};

} // namespace

// The steps share one ladder and build on each other: the sizes in the first book decide the
// pixels sampled, and its inside prices decide what the keys send.
TEST_F(DomBelowZeroTest, CrudeBelowZeroShowsItsBookAndLastPriceAndTradesThere) {
    const std::unique_ptr<Ladder> l = ladderOn(QStringLiteral("CL"));
    ASSERT_TRUE(l);
    DomV2Window& dom = *l->dom;
    // The channel names CL while the data names the contract CLM6, and the ladder on CL must take
    // it. Nothing rests at -12.50, and 40 and 55 are the largest sizes on their sides.
    gateway.sendToAll(QStringLiteral(
        R"({"channel":"depth:CL","data":{"symbol":"CLM6","seq":1,)"
        R"("bids":[{"price":-12.51,"size":12},{"price":-12.52,"size":40},{"price":-12.53,"size":7}],)"
        R"("asks":[{"price":-12.49,"size":9},{"price":-12.48,"size":55}]}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom.hasBook(); }, 5000)) << "a book below zero is a book";
    EXPECT_DOUBLE_EQ(dom.bestBid(), -12.51);
    EXPECT_DOUBLE_EQ(dom.bestAsk(), -12.49);
    // The expected centre is the best bid, not the midpoint of -12.50.
    EXPECT_NEAR(dom.centerPrice(), -12.51, 1e-6) << "the rows are centred on the market, not on 0";
    const int bigBid = rowOf(dom, -12.52), bigAsk = rowOf(dom, -12.48);
    // A -1 cast to size_t would index far outside the rows, so both are asserted first.
    ASSERT_GE(bigBid, 0);
    ASSERT_GE(bigAsk, 0);
    EXPECT_EQ(dom.rows()[size_t(bigBid)].bidSize, 40u);
    EXPECT_EQ(dom.rows()[size_t(bigAsk)].askSize, 55u);

    // The print is sent once, so the test waits until the feed has asked for trades.
    ASSERT_TRUE(subscribed(QStringLiteral("trades:CL")));
    gateway.sendToAll(QStringLiteral(R"({"channel":"trades:CL","data":{"symbol":"CLM6","price":-12.5,"size":3,)"
                                     R"("side":"buy","timestamp":"2026-01-04T02:50:00Z"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom.lastTradePrice() == -12.5; }, 5000))
        << "the last print below zero is the last price, got " << dom.lastTradePrice();
    EXPECT_DOUBLE_EQ(dom.sessionVolume(), 3);

    // The bars as a trader sees them: the largest bid and ask fill their columns from the price.
    ASSERT_TRUE(armed(dom));
    const QImage& img = dom.rasterImage();
    const QRectF bid = dom.hitRect(DomV2Window::Hit::BidColumn);
    const QRectF ask = dom.hitRect(DomV2Window::Hit::AskColumn);
    // One pixel below the row's top edge, unlike `inRow`, which aims at the middle.
    const auto rowY = [&](int row) { return int(dom.rowsTop() + double(row) * dom.rowHeight()) + 1; };
    const QRgb bidPx = img.pixel(int(bid.left()) + 30, rowY(bigBid));
    const QRgb askPx = img.pixel(int(ask.right()) - 30, rowY(bigAsk));
    // A grey pixel has equal red and blue, so a gap above 30 shows that the spot is tinted for its
    // side.
    EXPECT_GT(qBlue(bidPx), qRed(bidPx) + 30);
    EXPECT_GT(qRed(askPx), qBlue(askPx) + 30);

    // A click on a row below zero sends its price; B and S join the inside market there.
    QSignalSpy orders(&dom, &DomV2Window::orderClickRequested);
    // -12.50 lies inside the spread and -12.47 above the highest ask sent, so neither row has any
    // size in the book.
    const int at = rowOf(dom, -12.50), above = rowOf(dom, -12.47);
    ASSERT_GE(at, 0);
    ASSERT_GE(above, 0);
    QTest::mouseClick(&dom, Qt::LeftButton, {}, inRow(dom, DomV2Window::Hit::BidColumn, at));
    QTest::mouseClick(&dom, Qt::LeftButton, {}, inRow(dom, DomV2Window::Hit::AskColumn, above));
    EXPECT_TRUE(dom.kbBuyBid());
    EXPECT_TRUE(dom.kbSellAsk());
    ASSERT_EQ(orders.count(), 4);
    // In order of sending: the two clicks at their rows' prices, then the keys at the best bid and
    // best ask. The symbol expected is the ladder's CL, not the book's CLM6.
    const struct {
        bool buy;
        double price;
    } sent[] = {{true, -12.50}, {false, -12.47}, {true, -12.51}, {false, -12.49}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(orders.at(i).at(0).toString(), QStringLiteral("CL"));
        EXPECT_EQ(orders.at(i).at(1).toBool(), sent[i].buy);
        EXPECT_NEAR(orders.at(i).at(3).toDouble(), sent[i].price, 1e-9);
    }

    // A resting buy below zero and the long it would add to: its tag is drawn on its row, and
    // dragged two rows down it moves there.
    PaperOrder resting;
    resting.id = 41;
    resting.buy = true;
    resting.quantity = 1;
    resting.price = -12.55;
    resting.kind = QStringLiteral("LMT");
    resting.symbol = QStringLiteral("CL");
    dom.setWorkingOrders({resting});
    PaperPosition longOne;
    longOne.quantity = 1;
    longOne.averagePrice = longOne.markPrice = -12.50;
    dom.setPaperPosition(longOne);
    // The tags are read after a frame rendered with the new order and position.
    ASSERT_TRUE(dom.renderRasterFrame());
    ASSERT_EQ(dom.orderChipRects().size(), 1) << "the order below zero has its tag";
    const QPointF tag = dom.orderChipRects().at(0).first.center();
    // The reverse of `inRow`: a centre 3.5 rows below `rowsTop()` truncates to row 3.
    EXPECT_EQ(int((tag.y() - dom.rowsTop()) / dom.rowHeight()), rowOf(dom, -12.55)) << "on its own row";
    QSignalSpy moves(&dom, &DomV2Window::modifyOrderRequested);
    // Qt's held buttons leave out the one just released, hence NoButton on the release.
    const auto mouse = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, dom.mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&dom, &e);
    };
    // Prices fall down the ladder, so two rows of 0.01 take -12.55 to -12.57.
    const QPointF to = tag + QPointF(0, 2 * dom.rowHeight());
    mouse(QEvent::MouseButtonPress, tag, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).toULongLong(), 41u);
    EXPECT_NEAR(moves.at(0).at(1).toDouble(), -12.57, 1e-9);

    // The market goes through zero: the book first, then a print there; the rows glide after
    // it, book by book, until it sits within the dead band of the centre, the bid below zero
    // and the ask above.
    int seq = 1;
    // The first book used seq 1, so these go out as 2, 3 and so on with the same levels each time.
    const auto sendThroughZero = [&] {
        gateway.sendToAll(QStringLiteral(R"({"channel":"depth:CL","data":{"symbol":"CLM6","seq":%1,)"
                                         R"("bids":[{"price":-0.01,"size":6},{"price":-0.02,"size":8}],)"
                                         R"("asks":[{"price":0.01,"size":5},{"price":0.02,"size":4}]}})")
                              .arg(++seq));
    };
    sendThroughZero();
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom.bestBid() == -0.01; }, 5000));
    gateway.sendToAll(QStringLiteral(R"({"channel":"trades:CL","data":{"symbol":"CLM6","price":0.01,"size":2,)"
                                     R"("side":"buy","timestamp":"2026-01-04T02:51:00Z"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom.lastTradePrice() == 0.01; }, 5000));
    bool moved = true;
    // Ends when the centre is within 0.15 of zero, when a book leaves it unmoved for 5 s, or after
    // 200 books. From about -12.51 that limit asks for some 0.06 a book on average.
    for (int i = 0; i < 200 && moved && std::fabs(dom.centerPrice()) > 0.15; ++i) {
        const double before = dom.centerPrice();
        sendThroughZero();
        moved = QTest::qWaitFor([&] { return dom.centerPrice() != before; }, 5000);
    }
    ASSERT_LT(std::fabs(dom.centerPrice()), 0.15) << "the rows stopped following at " << dom.centerPrice();
    EXPECT_DOUBLE_EQ(dom.bestBid(), -0.01);
    EXPECT_DOUBLE_EQ(dom.bestAsk(), 0.01);
    // Rows are looked up afresh, since the indices found earlier belong to the old centre.
    const int bidRow = rowOf(dom, -0.02), askRow = rowOf(dom, 0.02);
    ASSERT_GE(bidRow, 0);
    ASSERT_GE(askRow, 0);
    EXPECT_EQ(dom.rows()[size_t(bidRow)].bidSize, 8u);
    EXPECT_EQ(dom.rows()[size_t(askRow)].askSize, 4u);
}

TEST_F(DomBelowZeroTest, AShareLadderReadsNothingBelowZeroAsAPrice) {
    const std::unique_ptr<Ladder> l = ladderOn(QStringLiteral("SNDL"));
    ASSERT_TRUE(l);
    DomV2Window& dom = *l->dom;
    // A broken feed's level below zero, relayed and straight from a broker session.
    const QString levels = QStringLiteral(R"("bids":[{"price":0.02,"size":5},{"price":0.01,"size":8},)"
                                          R"({"price":-0.01,"size":30}],"asks":[{"price":0.03,"size":4}])");
    // The level at -0.01 carries 30, the largest size in the book, so it would stand out if it
    // were taken as a bid.
    gateway.sendToAll(QStringLiteral(R"({"channel":"depth:SNDL","data":{"symbol":"SNDL","seq":1,%1}})").arg(levels));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom.hasBook(); }, 5000));
    // The first pass checks the book the gateway has just delivered; the second puts the same
    // levels in directly before checking again.
    for (const bool broker : {false, true}) {
        SCOPED_TRACE(broker ? "broker" : "gateway");
        if (broker)
            dom.ingestDepthSnapshot(QStringLiteral("SNDL"),
                                    QJsonDocument::fromJson(QStringLiteral("{%1}").arg(levels).toUtf8()).object(), true);
        EXPECT_DOUBLE_EQ(dom.bestBid(), 0.02);
        for (const DomV2Window::LadderRow& r : dom.rows()) {
            if (r.price < 0) {
                EXPECT_EQ(r.bidSize + r.askSize, 0u) << "row " << r.price;
            }
        }
        EXPECT_EQ(dom.bidPeakAt(-0.01), 0u);
    }
    dom.ingestTrade(QStringLiteral("SNDL"), -0.01, 10, true, true);
    // No other print is sent in this test, so 0.0 is the value from before any trade; the volume
    // would read 10 had this one counted.
    EXPECT_EQ(dom.lastTradePrice(), 0.0) << "a share's print below zero is no print";
    EXPECT_EQ(dom.sessionVolume(), 0.0);

    // The rows run on below zero, but a click there sends nothing.
    ASSERT_TRUE(armed(dom));
    const int below = rowOf(dom, -0.02), bid = rowOf(dom, 0.01);
    ASSERT_GE(below, 0);
    ASSERT_GE(bid, 0);
    QSignalSpy orders(&dom, &DomV2Window::orderClickRequested);
    QTest::mouseClick(&dom, Qt::LeftButton, {}, inRow(dom, DomV2Window::Hit::BidColumn, below));
    EXPECT_EQ(orders.count(), 0);
    // The same click on a positive price does send an order, which shows that the silence above
    // came from the price and not from a disarmed ladder or a missed column.
    QTest::mouseClick(&dom, Qt::LeftButton, {}, inRow(dom, DomV2Window::Hit::BidColumn, bid));
    ASSERT_EQ(orders.count(), 1);
    EXPECT_NEAR(orders.at(0).at(3).toDouble(), 0.01, 1e-9);
}
