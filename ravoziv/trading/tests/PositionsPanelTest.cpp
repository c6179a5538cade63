// The positions table model (paper fills beside broker-owned rows, revaluation, flashing),
// the coloured value delegate (wash and text colour, checked in pixels) and the positions
// window (empty state, status row, the scale requests carrying the row's symbol).
#include "trading/panels/ColoredPnlDelegate.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include "trading/panels/WashSteps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Theme.h"
#include "data/SnapshotStore.h"

using namespace quorvane;

namespace {

TEST(PositionsModel, PaperRowsBesideBrokerRows) {
    PositionsModel m(nullptr);
    EXPECT_EQ(m.applyFill("ES", "BUY", 1, 5000.0, 50.0), 0);
    EXPECT_EQ(m.applyBrokerPosition("NQ", 2, 18000.0, 20.0, true, -425.0), 1);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.positionQtyFor("NQ"), 2);
    EXPECT_DOUBLE_EQ(m.aggregatePnl(), -425.0);
    m.setLast(1, 18100.0);
    EXPECT_DOUBLE_EQ(m.aggregatePnl(), 3575.0);
    m.applyBrokerPosition("NQ", 2, 18000.0, 20.0, true, 3500.0);
    EXPECT_DOUBLE_EQ(m.aggregatePnl(), 3500.0);
    m.setLast(1, 18100.0);
    EXPECT_DOUBLE_EQ(m.aggregatePnl(), 3500.0);
    EXPECT_EQ(m.applyBrokerPosition("ES", 4, 5010.0, 50.0, true, 999.0), -2);
    EXPECT_EQ(m.positionQtyFor("ES"), 1);
    EXPECT_DOUBLE_EQ(m.aggregatePnlExcludingBroker(), 0.0);
    EXPECT_EQ(m.applyBrokerPosition("NQ", 0, 0, 20.0, false, 0), -1);
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.rowForSymbol("ES"), 0);
}

TEST(PositionsModel, FillArithmetic) {
    struct Step {
        const char* side;
        int qty;
        double price;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        int qty; // 0: the row is gone
        double avg;
        double pnl;
    };
    const Row rows[] = {
        {"adding averages", {{"BUY", 2, 100}, {"BUY", 2, 110}}, 4, 105, 4 * 5 * 50},
        {"reducing keeps the average", {{"BUY", 3, 100}, {"SELL", 1, 120}}, 2, 100, 2000},
        {"crossing flat re-opens at the fill", {{"BUY", 2, 100}, {"SELL", 3, 90}}, -1, 90, 0},
        {"closing removes the row", {{"BUY", 1, 100}, {"SELL", 1, 101}}, 0, 0, 0},
        {"lower-case sell sells", {{"BUY", 2, 100}, {"sell", 1, 100}}, 1, 100, 0},
        {"any other side text buys", {{"BUY", 1, 100}, {"SHORT", 1, 100}}, 2, 100, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PositionsModel m(nullptr);
        for (const Step& s : r.steps)
            m.applyFill("ES", s.side, s.qty, s.price, 50.0);
        if (r.qty == 0) {
            EXPECT_EQ(m.rowCount(), 0);
            continue;
        }
        ASSERT_EQ(m.rowCount(), 1);
        EXPECT_EQ(m.rows()[0].qty, r.qty);
        EXPECT_DOUBLE_EQ(m.rows()[0].avgPrice, r.avg);
        EXPECT_DOUBLE_EQ(m.rows()[0].openPnl, r.pnl);
    }
    PositionsModel m(nullptr);
    EXPECT_EQ(m.applyFill("ES", "BUY", 0, 100, 50), -1);
    EXPECT_EQ(m.applyFill("ES", "BUY", 1, 0, 50), -1);
    EXPECT_EQ(m.applyFill("", "BUY", 1, 100, 50), -1);
    EXPECT_EQ(m.rowCount(), 0);
}

// Coins trade in fractions. Worked by hand: long 0.1 at 100 and 0.2 at 110 is 0.3 at
// (10 + 22) / 0.3 = 106.6667; selling the 0.3 leaves nothing, however the fractions round. Long
// 0.5 at 3000, sold 0.75 at 3100, is short 0.25 at 3100. A broker's 0.75 is 0.75.
TEST(PositionsModel, CoinFractionsAreHeldAndNettedAsTheyStand) {
    PositionsModel m(nullptr);
    EXPECT_EQ(m.applyFill("BTC-PERP", "BUY", 0.1, 100.0, 1.0), 0);
    EXPECT_EQ(m.applyFill("BTC-PERP", "BUY", 0.2, 110.0, 1.0), 0);
    EXPECT_DOUBLE_EQ(m.positionQtyFor("BTC-PERP"), 0.1 + 0.2);
    EXPECT_NEAR(m.rows()[0].avgPrice, 32.0 / 0.3, 1e-9);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "+0.3");
    m.setLast(0, 120.0);
    EXPECT_NEAR(m.aggregatePnl(), (120.0 - 32.0 / 0.3) * 0.3, 1e-9);
    EXPECT_EQ(m.applyFill("BTC-PERP", "SELL", 0.3, 120.0, 1.0), -1) << "0.1 + 0.2 - 0.3 is flat";
    EXPECT_EQ(m.rowCount(), 0);

    EXPECT_EQ(m.applyFill("ETH-PERP", "BUY", 0.5, 3000.0, 1.0), 0);
    EXPECT_EQ(m.applyFill("ETH-PERP", "SELL", 0.75, 3100.0, 1.0), 0);
    EXPECT_DOUBLE_EQ(m.positionQtyFor("ETH-PERP"), -0.25);
    EXPECT_DOUBLE_EQ(m.rows()[0].avgPrice, 3100.0);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "-0.25");
    EXPECT_EQ(m.data(m.index(0, 1), Qt::ForegroundRole).value<QColor>(), kShort);
    EXPECT_EQ(m.applyFill("ETH-PERP", "BUY", 0.0, 3100.0, 1.0), -1) << "no quantity";
    EXPECT_EQ(m.applyFill("ETH-PERP", "BUY", std::nan(""), 3100.0, 1.0), -1);

    EXPECT_EQ(m.applyBrokerPosition("SOL-PERP", 0.75, 150.0, 1.0, false, 0.0), 1);
    EXPECT_DOUBLE_EQ(m.positionQtyFor("SOL-PERP"), 0.75);
    EXPECT_DOUBLE_EQ(m.legSnapshot()[1].qty, 0.75);
    EXPECT_DOUBLE_EQ(m.legSnapshot()[1].delta, 0.75);
}

TEST(PositionsModel, UnpricedRowsShowADashAndAddNothing) {
    PositionsModel m(nullptr);
    PositionRow r;
    r.symbol = "ES";
    r.qty = 2;
    r.avgPrice = 5000;
    r.multiplier = 50;
    m.setRows({r});
    EXPECT_EQ(m.data(m.index(0, 4)).toString(), "—");
    EXPECT_FALSE(m.data(m.index(0, 4), PositionsModel::kRawRole).isValid());
    EXPECT_DOUBLE_EQ(m.aggregatePnl(), 0.0);
    m.setLast(0, 5002);
    EXPECT_DOUBLE_EQ(m.aggregatePnl(), 200.0);
    EXPECT_EQ(m.data(m.index(0, 4)).toString(), "+$200.00");
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "+2");
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), "5000.00");
}

// A future of a root the contract table does not hold (restored from an older paper book, or
// typed) has a price but no point value: its open P&L reads unknown and adds nothing, where it was
// figured at one dollar a point. A broker that reports the P&L is believed.
TEST(PositionsModel, AnUnknownFuturesOpenPnlIsUnknown) {
    PositionsModel m(nullptr);
    ASSERT_EQ(m.applyFill("ZRH6", "BUY", 3, 1200, 1.0), 0);
    ASSERT_EQ(m.applyFill("ES", "BUY", 1, 5000, 50), 1);
    m.setLast(0, 1300);
    m.setLast(1, 5002);
    EXPECT_EQ(m.data(m.index(0, 4)).toString(), "unknown");
    EXPECT_FALSE(m.data(m.index(0, 4), PositionsModel::kRawRole).isValid());
    EXPECT_FALSE(m.openPnlFor("ZRH6").pnlValid);
    EXPECT_DOUBLE_EQ(m.aggregatePnl(), 100.0) << "ES alone";
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), "1300.00") << "its price still shows";
    PositionsModel broker(nullptr);
    ASSERT_EQ(broker.applyBrokerPosition("ZRH6", 3, 1200, 0, true, 450.0), 0);
    EXPECT_EQ(broker.data(broker.index(0, 4)).toString(), "+$450.00") << "the broker's own figure";
}

TEST(PositionsModel, GreeksAndOptionText) {
    PositionsModel m(nullptr);
    PositionRow opt;
    opt.symbol = "ES";
    opt.qty = 3;
    opt.optionKind = 1;
    opt.strike = 4500;
    opt.daysToExpiry = 30;
    opt.impliedVol = 0.2;
    opt.underlying = 4500;
    PositionRow fut;
    fut.symbol = "NQ";
    fut.qty = -2;
    m.setRows({opt, fut});
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "ES 4500C");
    EXPECT_EQ(m.rows()[0].delta, 0.0);
    EXPECT_EQ(m.rows()[1].delta, -2.0);
    // A half or quarter strike keeps its fraction: a 452.5 call is not the 452 one.
    struct Listed {
        const char* symbol;
        uint8_t kind;
        double strike;
        const char* text;
    };
    const Listed listed[] = {
        {"SPY", 1, 452.5, "SPY 452.5C"}, {"F", 2, 12.5, "F 12.5P"}, {"XYZ", 1, 17.25, "XYZ 17.25C"}};
    for (const Listed& l : listed) {
        PositionRow row;
        row.symbol = l.symbol;
        row.qty = 1;
        row.optionKind = l.kind;
        row.strike = l.strike;
        m.setRows({row});
        EXPECT_EQ(m.data(m.index(0, 0)).toString().toStdString(), l.text);
    }
}

TEST(PositionsModel, FlashStartsOnAChangeAndDecays) {
    PositionsModel m(nullptr);
    m.applyFill("ES", "BUY", 1, 5000, 50);
    m.setLast(0, 5000);
    EXPECT_EQ(m.data(m.index(0, 3), PositionsModel::kFlashRole).toLongLong(), 0);
    m.setLast(0, 4999);
    EXPECT_LT(m.data(m.index(0, 3), PositionsModel::kFlashRole).toLongLong(), 0);
    EXPECT_EQ(m.data(m.index(0, 2), PositionsModel::kFlashRole).toLongLong(), 0);
    QElapsedTimer t;
    t.start();
    while (m.rows()[0].flashDir != 0 && t.elapsed() < 2000)
        QTest::qWait(20);
    EXPECT_EQ(m.rows()[0].flashDir, 0);
}

// The flash decays as the watchlist's does: every wash turns a step on the same frames, 33 ms
// apart on the clock (1122, 1155, 1188 ms ...), and a row is reported only when its wash turns
// one, once more when the wash has gone, then no more; the timer wakes at the next frame and
// sleeps when none is left; a price the row already shows reports nothing. A report reaches every washed cell, from the quantity to the P&L percentage.
TEST(PositionsModel, TheFlashDecayReportsOnlyRowsWhoseWashTurnsAStep) {
    PositionsModel m(nullptr);
    int64_t now = 1000;
    m.setClock([&] { return now; });
    m.applyFill("ES", "BUY", 1, 5000, 50);
    m.applyFill("NQ", "SELL", 1, 18000, 20);
    m.setLast(0, 5000);
    m.setLast(1, 18000);
    m.setLast(0, 5001);
    now = 1150;
    m.setLast(1, 17999);
    auto* timer = m.findChild<WashSteps*>();
    ASSERT_NE(timer, nullptr);

    QList<int> reported;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                         reported << from.row();
                         if (roles == QList<int>{PositionsModel::kFlashRole}) {
                             EXPECT_EQ(from.column(), 1) << "the quantity's cell washes too";
                             EXPECT_EQ(to.column(), 5);
                         }
                     });
    m.setLast(1, 17999);
    EXPECT_TRUE(reported.isEmpty()) << "the price NQ already shows";
    const struct {
        int64_t at;
        QList<int> rows;
        bool flashing;
        int wakeInMs; // when the timer wakes next, while it runs
        const char* why;
    } ticks[] = {
        {1150, {0}, true, 5, "ES has faded since its move, NQ is at its full wash; both step at the next frame"},
        {1150, {}, true, 5, "a second tick in the same moment changes no wash"},
        {1155, {0, 1}, true, 33, "one frame turns both: NQ's first step and ES's next"},
        {1170, {}, true, 18, "between two frames no wash changes"},
        {1287, {0, 1}, true, 33, "ES's wash is gone: reported once, its flash over"},
        {1320, {1}, true, 33, "ES flashes no more"},
        {1452, {1}, false, 0, "NQ's wash is gone and no row flashes"},
        {1460, {}, false, 0, "nothing left to report"},
    };
    for (const auto& t : ticks) {
        now = t.at;
        reported.clear();
        m.onFlashDecay();
        EXPECT_EQ(reported, t.rows) << t.why;
        EXPECT_EQ(m.flashTimerActive(), t.flashing) << t.why;
        if (t.flashing) {
            EXPECT_EQ(timer->interval(), t.wakeInMs) << t.why;
        }
    }
    EXPECT_EQ(m.rows()[0].flashDir, 0);
    EXPECT_EQ(m.rows()[1].flashDir, 0);
}

TEST(PositionsModel, Formatters) {
    EXPECT_EQ(PositionsModel::fmtQty(0), "0");
    EXPECT_EQ(PositionsModel::fmtQty(3), "+3");
    EXPECT_EQ(PositionsModel::fmtQty(-2), "-2");
    EXPECT_EQ(PositionsModel::fmtPnlDollars(12.5), "+$12.50");
    EXPECT_EQ(PositionsModel::fmtPnlDollars(-3.5), "-$3.50");
    EXPECT_EQ(PositionsModel::fmtPnlDollars(0), "$0.00");
    EXPECT_EQ(PositionsModel::fmtPnlPct(1.234), "+1.23%");
    EXPECT_EQ(PositionsModel::fmtPnlPct(-0.5), "-0.50%");
}

TEST(ColoredPnlDelegate, WashFadesOnASquareCurve) {
    const qint64 now = 1'700'000'000'000;
    EXPECT_EQ(ColoredPnlDelegate::washAlpha(0, now, false), 0);
    EXPECT_EQ(ColoredPnlDelegate::washAlpha(-now, now, false), 96);
    EXPECT_EQ(ColoredPnlDelegate::washAlpha(-now, now + 150, false), 24);
    EXPECT_EQ(ColoredPnlDelegate::washAlpha(-now, now + 300, false), 0);
    EXPECT_EQ(ColoredPnlDelegate::washAlpha(now, now, true), 0);
    EXPECT_EQ(ColoredPnlDelegate::washAlpha(now + 10, now, false), 0);
}

// The cell painted into an image: the wash shows at its colour, the text takes the sign's.
TEST(ColoredPnlDelegate, PaintsWashAndSignColour) {
    applyTheme(Theme::Dark);
    PositionsModel m(nullptr);
    m.applyFill("ES", "BUY", 1, 5000, 50);
    QTableView view;
    view.setModel(&m);
    view.resize(600, 200);
    ColoredPnlDelegate d(&view, PositionsModel::kRawRole, PositionsModel::kFlashRole);
    QImage img(160, 30, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.rect = img.rect();
    opt.widget = &view;
    opt.font = QFont();
    opt.font.setPointSize(14);
    opt.state = QStyle::State_Enabled;
    // The wash lives 300 ms on the wall clock, so the price moves only once everything else is
    // built: a slow build spends longer than that creating the view.
    m.setLast(0, 4990); // falls: red wash, negative P&L
    d.paint(&p, opt, m.index(0, 4));
    p.end();
    const QColor corner = img.pixelColor(1, 1);
    EXPECT_GT(corner.red(), corner.green() + 10) << "a falling price washes the cell red";
    int shortish = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - kShort.red()) < 40 && std::abs(c.green() - kShort.green()) < 40 &&
                std::abs(c.blue() - kShort.blue()) < 40)
                ++shortish;
        }
    EXPECT_GT(shortish, 5) << "the loss is drawn in the short colour";
}

// FDAX's points are 25 euros: its row reads in euros and the total keeps them beside the
// dollars ("+$50.00 +€250.00"), never added in at one dollar a euro; alone, it reads in euros.
TEST(PositionsWindow, AEuroContractsPnlIsInEurosBesideTheDollars) {
    SnapshotStore::instance().clear();
    PositionsWindow w(nullptr);
    w.model()->applyFill("FDAX", "BUY", 1, 18000, 25);
    ASSERT_TRUE(w.applyTick("FDAX", 18010));
    EXPECT_EQ(w.model()->data(w.model()->index(0, 4)).toString(), QStringLiteral("+\u20ac250.00"));
    EXPECT_EQ(w.portfolioLabel()->text(), QStringLiteral("Portfolio PnL: +\u20ac250.00"));
    EXPECT_EQ(w.portfolioLabel()->palette().color(QPalette::WindowText), kLong);
    w.model()->applyFill("ES", "BUY", 1, 5000, 50);
    ASSERT_TRUE(w.applyTick("ES", 5001));
    EXPECT_DOUBLE_EQ(w.model()->aggregatePnl(), 50.0) << "the dollars alone";
    EXPECT_DOUBLE_EQ(w.model()->aggregatePnlExcludingBroker(), 50.0) << "the paper dollars keep the euros out too";
    EXPECT_EQ(w.portfolioLabel()->text(), QStringLiteral("Portfolio PnL: +$50.00 +\u20ac250.00"));
    SnapshotStore::instance().clear();
}

TEST(PositionsWindow, EmptyStateStatusAndScaleRequests) {
    applyTheme(Theme::Dark);
    // The window builds its rows from the process's snapshot of the service's positions; an
    // earlier test in this binary may have filled it. A new desk has none.
    SnapshotStore::instance().clear();
    PositionsWindow w(nullptr);
    w.resize(700, 320);
    w.show();
    EXPECT_FALSE(w.emptyLabel()->isHidden());
    EXPECT_EQ(w.portfolioLabel()->text(), "Portfolio PnL: $0.00");
    EXPECT_EQ(w.portfolioLabel()->palette().color(QPalette::WindowText), kTextMuted);
    EXPECT_EQ(w.tickLabel()->text(), "Last tick: --   |   Ticks: 0");

    w.model()->applyFill("ES", "BUY", 1, 5000, 50);
    EXPECT_TRUE(w.emptyLabel()->isHidden());
    EXPECT_TRUE(w.applyTick("ES", 5001));
    EXPECT_TRUE(w.applyTick("ES", 4999.76));
    EXPECT_FALSE(w.applyTick("NQ", 18000));
    EXPECT_EQ(w.tickCount(), 2);
    EXPECT_TRUE(w.tickLabel()->text().endsWith("Ticks: 2"));
    EXPECT_EQ(w.portfolioLabel()->text(), "Portfolio PnL: -$12.00");
    EXPECT_EQ(w.portfolioLabel()->palette().color(QPalette::WindowText), kShort);

    QSignalSpy spy(&w, &PositionsWindow::scaleRequested);
    w.onClose50();
    EXPECT_EQ(spy.count(), 0) << "nothing selected, nothing sent";
    w.table()->selectRow(0);
    w.onClose50();
    w.onReverse();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0], (QVariantList{"ES", 50, false}));
    EXPECT_EQ(spy[1], (QVariantList{"ES", 100, true}));

    w.model()->applyFill("ES", "SELL", 1, 5000, 50);
    EXPECT_FALSE(w.emptyLabel()->isHidden());
}

// The service's snapshot of coin positions, worked by hand at multiplier 1: 0.00012 BTC from
// 60000 marked 61000 is +$0.12; 0.5 ETH from 3000 marked 2900 is -$50.00; short 1.25 SOL from
// 150 marked 140 is +$12.50; the portfolio reads -$37.38. Rounded to whole coins the first row
// was flat, the second a whole coin (-$100.00) and the third one coin (+$10.00).
TEST(PositionsWindow, CoinPositionsFromTheServiceKeepTheirFraction) {
    applyTheme(Theme::Dark);
    SnapshotStore::instance().clear();
    ASSERT_TRUE(SnapshotStore::instance().ingestPositionsJson(R"({"positions":[
        {"symbol":"BTC-PERP","qty":0.00012,"avg":60000,"mark":61000,"mult":1},
        {"symbol":"ETH-PERP","qty":0.5,"avg":3000,"mark":2900,"mult":1},
        {"symbol":"SOL-PERP","qty":-1.25,"avg":150,"mark":140,"mult":1}]})"));
    PositionsWindow w(nullptr);
    w.resize(700, 320);
    w.show();
    const PositionsModel* m = w.model();
    ASSERT_EQ(m->rowCount(), 3);
    const struct {
        const char* qty;
        const char* pnl;
    } want[] = {{"+0.00012", "+$0.12"}, {"+0.5", "-$50.00"}, {"-1.25", "+$12.50"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(m->data(m->index(row, 1)).toString(), want[row].qty);
        EXPECT_EQ(m->data(m->index(row, 4)).toString(), want[row].pnl);
    }
    EXPECT_DOUBLE_EQ(m->positionQtyFor("BTC-PERP"), 0.00012);
    EXPECT_EQ(w.portfolioLabel()->text(), "Portfolio PnL: -$37.38");
    EXPECT_TRUE(w.emptyLabel()->isHidden());
    if (const QString dir = qEnvironmentVariable("QUORVANE_POSITIONS_SHOT_DIR"); !dir.isEmpty())
        w.grab().save(dir + QStringLiteral("/coin-positions.png"));
    SnapshotStore::instance().clear();
}

// A coin the terminal does not name, held at 0.000000001523 and marked at 0.000000001601: its
// average and last read in the coin's own digits, where a share's four read both "0.0000".
TEST(PositionsWindow, ACoinTheTerminalDoesNotNameShowsItsPricesInItsOwnDigits) {
    applyTheme(Theme::Dark);
    SnapshotStore::instance().clear();
    ASSERT_TRUE(SnapshotStore::instance().ingestPositionsJson(R"({"positions":[
        {"symbol":"BABYDOGEUSD","qty":1000000000000,"avg":0.000000001523,"mark":0.000000001601,"mult":1}]})"));
    PositionsWindow w(nullptr);
    w.resize(700, 320);
    w.show();
    const PositionsModel* m = w.model();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->data(m->index(0, 2)).toString(), "0.000000001523");
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), "0.000000001601");
    EXPECT_EQ(m->data(m->index(0, 4)).toString(), "+$78.00");
    SnapshotStore::instance().clear();
}

TEST(PositionsWindow, OptionRowsSendTheirSymbolNotTheirText) {
    PositionsWindow w(nullptr);
    PositionRow r;
    r.symbol = "SPX_CALL_4500";
    r.qty = 1;
    r.optionKind = 1;
    r.strike = 4500;
    w.model()->setRows({r});
    QSignalSpy spy(&w, &PositionsWindow::scaleRequested);
    w.table()->selectRow(0);
    w.onClose100();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), "SPX_CALL_4500");
}

} // namespace
