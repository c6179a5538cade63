// The wall board: its rows and fires, live trades against quotes, the status replies (a reply
// that is no object is a failure, not a cleared state), the countdown, the exits, and pictures
// of the feed light and the panels.
#include "desk/WallBoardWindow.h"

#include "DeskTestKit.h"
#include "LocalZone.h"
#include "render/tests/TextRecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

class WallBoard : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    }
};

AlertEntry priceRule(const char* symbol, double threshold) {
    AlertEntry e;
    e.symbol = QString::fromLatin1(symbol);
    e.threshold = threshold;
    e.op = AlertEntry::Above;
    return e;
}

} // namespace

TEST_F(WallBoard, RowsTradesQuotesAndFires) {
    WallBoardWindow board;
    QList<QString> symbols = {QStringLiteral("  "), QStringLiteral(" ES ")};
    for (int i = 0; i < 12; ++i)
        symbols.append(QStringLiteral("S%1").arg(i));
    board.setSymbols(symbols);
    ASSERT_EQ(board.rows().size(), 12);
    EXPECT_EQ(board.rows()[0].symbol, QStringLiteral("ES"));
    EXPECT_EQ(board.rows()[11].symbol, QStringLiteral("S10"));

    board.onTrades({TradeTick{QStringLiteral("ESZ6"), 5001.25, 1, true, 0}, TradeTick{QStringLiteral("NQ"), 1, 1, true, 0}});
    EXPECT_DOUBLE_EQ(board.rows()[0].tradePrice, 5001.25);
    EXPECT_EQ(board.rows()[0].tradeAtMs, kNowMs);
    board.onQuotes(R"({"quotes":[{"symbol":"ES","last":5000,"prev_close":4990},{"symbol":"S1","last":7}]})");
    EXPECT_DOUBLE_EQ(board.rows()[0].prevClose, 4990);
    EXPECT_DOUBLE_EQ(board.rows()[2].quoteLast, 7);
    EXPECT_DOUBLE_EQ(board.rows()[2].prevClose, 0);
    board.onQuotes("[]");
    EXPECT_DOUBLE_EQ(board.rows()[0].quoteLast, 5000) << "a reply that is no object changes nothing";

    for (int i = 0; i < 9; ++i)
        board.onAlertFired(priceRule("ES", 5000 + i), 5001 + i);
    ASSERT_EQ(board.fires().size(), 8);
    EXPECT_DOUBLE_EQ(board.fires().front().rule.threshold, 5008) << "newest first";
    EXPECT_DOUBLE_EQ(board.fires().back().rule.threshold, 5001) << "the oldest was pushed out";
}

// On a machine in Tokyo the board's clock and its fire times read the desk's clock (08:00 New
// York at the pinned 12:00 UTC), as every other time the desk shows, not Tokyo's 21:00.
TEST_F(WallBoard, TheClockAndFireTimesAreTheDesksInTokyo) {
    const testkit::LocalZone machine("Asia/Tokyo");
    WallBoardWindow board;
    board.resize(1920, 1080);
    board.setSymbols({QStringLiteral("ES")});
    board.setAlertsWired(true);
    board.onAlertFired(priceRule("ES", 5000), 5001);
    const QStringList texts = testing_support::renderedTexts(board).all();
    EXPECT_TRUE(texts.contains(QStringLiteral("08:00:00   \u00B7   12:00 UTC"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("08:00"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("21:00"))) << texts.join('|').toStdString();
}

TEST_F(WallBoard, StatusRepliesAndTheCountdown) {
    WallBoardWindow board;
    board.onStatus(R"({"state":"open","next_change_label":"closes 16:00 ET","next_change_ms":1786550400000,)"
                   R"("data_state":"live"})");
    EXPECT_EQ(board.marketState(), QStringLiteral("open"));
    EXPECT_TRUE(board.dataLive());
    // A reply that is not an object is a failure: the state stays, marked stale.
    board.onStatus("<html>gateway timeout</html>");
    EXPECT_EQ(board.marketState(), QStringLiteral("open"));
    EXPECT_TRUE(board.statusFailed());
    board.onStatus(R"({"state":"closed"})");
    EXPECT_FALSE(board.statusFailed());
    EXPECT_FALSE(board.dataLive());

    EXPECT_EQ(WallBoardWindow::countdownText(90061000), QStringLiteral("25:01:01"));
    EXPECT_EQ(WallBoardWindow::countdownText(59000), QStringLiteral("0:00:59"));
    EXPECT_EQ(WallBoardWindow::countdownText(0), QStringLiteral("\u2014"));
    EXPECT_EQ(WallBoardWindow::countdownText(-5), QStringLiteral("\u2014"));
}

TEST_F(WallBoard, ExitsByKeyAndClick) {
    WallBoardWindow board;
    QSignalSpy exits(&board, &WallBoardWindow::exitRequested);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&board, &esc);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&board, &other);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&board, &press);
    ASSERT_EQ(exits.count(), 2);
    EXPECT_EQ(exits[0][0].toString(), QStringLiteral("esc"));
    EXPECT_EQ(exits[1][0].toString(), QStringLiteral("click"));
}

TEST_F(WallBoard, PicturesOfTheLightQuotesAndStatus) {
    WallBoardWindow board;
    board.resize(1920, 1080); // u = 20: header 28 px
    board.setSymbols({QStringLiteral("ES"), QStringLiteral("NQ")});
    const QRect lightArea(1920 - 88 - 10, 4, 80, 20);
    struct Light {
        bool connected;
        bool flowing;
        QColor colour;
    };
    for (const Light& l : {Light{true, true, kLedLive}, Light{true, false, kLedReconnecting}, Light{false, false, kLedOffline}}) {
        board.setConnected(l.connected);
        board.setFlowing(l.flowing);
        EXPECT_GT(countNear(shot(board), lightArea, l.colour, 30), 20) << l.colour.name().toStdString();
    }
    board.onQuotes(R"({"quotes":[{"symbol":"ES","last":99,"prev_close":100},{"symbol":"NQ","last":100,"prev_close":100}]})");
    board.onStatus(R"({"state":"closed","next_change_ms":1786539600000,"data_state":"live"})");
    const QImage img = shot(board);
    const int g = 10;
    const int q = int((1920 - 2 * g) * 0.62);
    // -1.00% for ES in the short colour on the first row, +0.00% in the long colour on the second.
    const int P = 1080 - 28 - 2 * g;
    EXPECT_GT(countNear(img, QRect(q - 300, 38, 290, P / 2), kShort, 30), 30);
    EXPECT_GT(countNear(img, QRect(q - 300, 38 + P / 2, 290, P / 2), kLong, 30), 30);
    // The countdown of a closed market in the short colour inside the status panel.
    EXPECT_GT(countNear(img, QRect(g + q + 5, 38, 1920 - g - q - 10, int(P * 0.42)), kShort, 30), 100);
}

// Crude through zero and a calendar spread quote below it: the board shows those prices and reads
// the change over the size of the previous close; a share's quote below zero is no price.
TEST_F(WallBoard, QuotesBelowZeroWhereTheMarketTradesThere) {
    WallBoardWindow board;
    board.resize(1280, 720);
    board.setSymbols({QStringLiteral("CLK0"), QStringLiteral("CLM6-CLN6"), QStringLiteral("AAPL")});
    board.onQuotes(R"({"quotes":[{"symbol":"CLK0","last":-37.63,"prev_close":-40},
        {"symbol":"CLM6-CLN6","last":-1.25,"prev_close":-1.0},{"symbol":"AAPL","last":-1.5,"prev_close":150}]})");
    const QStringList texts = testing_support::renderedTexts(board).all();
    const struct {
        const char* text;
        bool shown;
    } cases[] = {{"-37.63", true}, {"+5.92%", true}, {"-1.25", true}, {"-25.00%", true}, {"-1.50", false}};
    for (const auto& c : cases)
        EXPECT_EQ(texts.contains(QString::fromLatin1(c.text)), c.shown) << c.text << " in " << texts.join('|').toStdString();
    EXPECT_EQ(texts.count(QStringLiteral("\u2014")), 2) << "AAPL's price and change";
}

// A change that writes as 0.00% is painted as none: 4999.80 over a close of 5000 (-0.004%) showed
// "0.00%" in the fall's red beside the flat NQ's "+0.00%" in the rise's blue; a quote the reply
// gave no last or no close for shows the missing mark, never a price of 0.
TEST_F(WallBoard, AChangeThatWritesAsZeroIsNoFallAndAMissingFigureNoZero) {
    WallBoardWindow board;
    board.resize(1280, 720);
    board.setSymbols({QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("YM"), QStringLiteral("RTY")});
    board.onQuotes(R"({"quotes":[{"symbol":"ES","last":4999.8,"prev_close":5000},{"symbol":"NQ","last":100,"prev_close":100},
        {"symbol":"YM","last":null,"prev_close":40000},{"symbol":"RTY","last":"2300.5","prev_close":2300}]})");
    const testing_support::RecordedTexts texts = testing_support::renderedTexts(board);
    const QString shown = texts.all().join('|');
    int flat = 0;
    for (const auto& t : texts.texts())
        if (t.text == QLatin1String("+0.00%")) {
            ++flat;
            EXPECT_EQ(t.colour, kLong) << shown.toStdString();
        }
    EXPECT_EQ(flat, 2) << shown.toStdString();
    EXPECT_EQ(texts.all().count(QStringLiteral("\u2014")), 4) << "YM's and RTY's price and change: " << shown.toStdString();
}
