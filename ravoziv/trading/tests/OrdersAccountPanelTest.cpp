// The orders panel (its model's edges, the Cancel button's inset in pixels and clicks, the menu,
// the snapshot summary, the pending row replaced by the book's) and the account panel (number
// formats and colours), then both over the paper book: a resting limit shows WORKING, "Modify..."
// moves it in the book, Cancel takes it off; a filled limit shows FILLED; a market order moves
// the account's day P&L.
#include <QHeaderView>
#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "PanelShots.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/AccountV2Workspace.h"
#include "engine_bridge/OrdersV2Workspace.h"
#include "market/Instruments.h"
#include "selftest/FixedClock.h"
#include "trading/panels/AccountWindow.h"
#include "trading/panels/OrdersModel.h"
#include "trading/panels/OrdersWindow.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/panels/TradingPanels.h"
#include "trading/paper/PaperBookPublisher.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

namespace {

OrderRow oapRow(const char* id, OrderStatus status, double limit = 100.0) {
    OrderRow r;
    r.orderId = QString::fromLatin1(id);
    r.symbol = QStringLiteral("ES");
    r.status = status;
    r.qty = 2;
    r.limitPrice = limit;
    return r;
}

bool oapNear(const QColor& a, const QColor& b, int tol = 24) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tol;
}

TEST(OrdersModel, EdgesOfStatusModifyAndAdd) {
    OrdersModel m;
    m.applyOrderAdd(oapRow("A", OrderStatus::PendingNew));
    const QModelIndex status = m.index(0, OrdersModel::ColStatus);
    EXPECT_EQ(status.data().toString(), QStringLiteral("PENDING NEW"));
    EXPECT_EQ(status.data(Qt::ForegroundRole).value<QColor>(), kTextMuted);
    EXPECT_TRUE(status.data(OrdersModel::kCanCancelRole).toBool());
    EXPECT_FALSE(status.data(OrdersModel::kCanModifyRole).toBool());

    // The book's row for the same order replaces the ticket's pending one: listed once.
    OrderRow booked = oapRow("A", OrderStatus::Working, 101.0);
    m.applyOrderAdd(booked);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.index(0, OrdersModel::ColStatus).data().toString(), QStringLiteral("WORKING"));

    m.rows(); // the row keeps its fill facts through a status update that does not carry them
    OrderRow partial = oapRow("B", OrderStatus::Working);
    partial.filledQty = 1;
    partial.avgPrice = 99.5;
    m.applyOrderAdd(partial);
    EXPECT_EQ(m.applyStatusUpdate("B", OrderStatus::Working, -1, 0), 1);
    EXPECT_DOUBLE_EQ(m.rowByOrderId("B")->filledQty, 1.0);
    EXPECT_DOUBLE_EQ(m.rowByOrderId("B")->avgPrice, 99.5);
    EXPECT_EQ(m.applyModifyAck("B", -1, 101.5, -1), 1);
    EXPECT_DOUBLE_EQ(m.rowByOrderId("B")->limitPrice, 101.5);
    EXPECT_DOUBLE_EQ(m.rowByOrderId("B")->qty, 2.0);
    EXPECT_EQ(m.applyStatusUpdate("B", OrderStatus::Filled, 2, 101.5), -1);
    EXPECT_EQ(m.rowByOrderId("B"), nullptr);
    EXPECT_EQ(m.applyStatusUpdate("nope", OrderStatus::Working, -1, 0), -1);
    EXPECT_EQ(m.applyModifyAck("nope", 1, 1, 1), -1);

    OrderRow bare = oapRow("C", OrderStatus::Working, 0.0);
    m.applyOrderAdd(bare);
    EXPECT_EQ(m.index(1, OrdersModel::ColTime).data().toString(), QStringLiteral("\u2014"));
    EXPECT_EQ(m.index(1, OrdersModel::ColLimit).data().toString(), QStringLiteral("\u2014"));

    const struct {
        OrderStatus s;
        const char* text;
        bool cancel, modify;
    } statuses[] = {
        {OrderStatus::Working, "WORKING", true, true},
        {OrderStatus::PartiallyFilled, "PARTIAL", true, true},
        {OrderStatus::PendingCancel, "PENDING CXL", false, false},
        {OrderStatus::PendingModify, "PENDING MOD", false, false},
        // Maybe working at the broker: taking it off is safe, moving it is not.
        {OrderStatus::Unknown, "Unknown", true, false},
    };
    for (const auto& c : statuses) {
        EXPECT_EQ(OrdersModel::statusText(c.s), QString::fromLatin1(c.text));
        EXPECT_EQ(OrdersModel::canCancel(c.s), c.cancel) << c.text;
        EXPECT_EQ(OrdersModel::canModify(c.s), c.modify) << c.text;
    }
}

TEST(OrdersWindow, SnapshotSummaryAndEmptyState) {
    SnapshotStore::instance().clear();
    OrdersWindow w;
    EXPECT_FALSE(w.emptyLabel()->isHidden());
    EXPECT_EQ(w.summaryLabel()->text(), QStringLiteral("\u2014"));
    ASSERT_TRUE(SnapshotStore::instance().ingestOrdersJson(R"({"orders":[
        {"id":"1","symbol":"ES","side":"BUY","qty":1,"type":"LMT","limit":5000,"status":"WORKING","tif":"DAY"},
        {"id":"2","symbol":"ES","side":"SELL","qty":1,"type":"MKT","status":"FILLED","avg_fill":5001},
        {"id":"3","symbol":"NQ","side":"SELL","qty":1,"type":"LMT","limit":21000,"status":"REJECTED"}]})"));
    EXPECT_EQ(w.model()->rowCount(), 3) << "final rows of a snapshot are listed";
    EXPECT_EQ(w.summaryLabel()->text(), QStringLiteral("3 rows  ·  1 working  ·  1 filled  ·  1 cancelled"));
    EXPECT_TRUE(w.emptyLabel()->isHidden());
    {
        // Each of the four counts in its own form ("1 exécuté", the Arabic "one" said in words).
        const i18n_testing::EnglishAfterScope backToEnglish;
        const QByteArray json = SnapshotStore::instance().rawOrdersJson();
        const struct {
            const char* code;
            const char* summary;
        } summaries[] = {
            {"ar", "3 صفوف  ·  أمر واحد قائم  ·  أمر واحد منفذ  ·  أمر واحد ملغى"},
            {"fr", "3 lignes  ·  1 en cours  ·  1 exécuté  ·  1 annulé"},
            {"de", "3 Zeilen  ·  1 aktiv  ·  1 ausgeführt  ·  1 storniert"},
            {"ja", "3 行  ·  1 件有効  ·  1 件約定  ·  1 件取消"},
        };
        for (const auto& c : summaries) {
            setCurrentLocale(QString::fromLatin1(c.code));
            ASSERT_TRUE(SnapshotStore::instance().ingestOrdersJson(json));
            EXPECT_EQ(w.summaryLabel()->text(), QString::fromUtf8(c.summary)) << c.code;
        }
    }
    SnapshotStore::instance().clear();

    OrdersWindow fresh;
    EXPECT_FALSE(fresh.emptyLabel()->isHidden());
    fresh.model()->applyOrderAdd(oapRow("T1", OrderStatus::PendingNew));
    EXPECT_TRUE(fresh.emptyLabel()->isHidden()) << "a ticket's row hides the empty state";
}

// An order of 0.25 BTC with 0.1 filled reads 0.25 and 0.1, not 0 and 0; whole contracts read
// as they always did.
TEST(OrdersWindow, CoinQuantitiesReadWithTheirFraction) {
    SnapshotStore::instance().clear();
    ASSERT_TRUE(SnapshotStore::instance().ingestOrdersJson(R"({"orders":[
        {"id":"1","symbol":"BTC-PERP","side":"BUY","qty":0.25,"filled":0.1,"type":"LMT","limit":60000,"status":"PARTIAL","tif":"GTC"},
        {"id":"2","symbol":"ES","side":"SELL","qty":2,"filled":0,"type":"LMT","limit":5000,"status":"WORKING","tif":"DAY"},
        {"id":"3","symbol":"ETH-PERP","side":"SELL","qty":0.00012,"type":"MKT","status":"WORKING"}]})"));
    OrdersWindow w;
    const OrdersModel* m = w.model();
    ASSERT_EQ(m->rowCount(), 3);
    const char* want[][2] = {{"0.25", "0.1"}, {"2", "0"}, {"0.00012", "0"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(m->data(m->index(row, OrdersModel::ColQty)).toString(), want[row][0]);
        EXPECT_EQ(m->data(m->index(row, OrdersModel::ColFilled)).toString(), want[row][1]);
    }
    SnapshotStore::instance().clear();
}

// At the narrowest the panel opens, every status reads whole, Unknown (bold italic) too.
TEST(OrdersWindow, EveryStatusReadsWholeAtThePanelsNarrowest) {
    SnapshotStore::instance().clear();
    OrdersWindow w;
    w.resize(w.minimumSize());
    const OrderStatus statuses[] = {OrderStatus::Unknown,    OrderStatus::PendingCancel,   OrderStatus::PendingModify,
                                    OrderStatus::PendingNew, OrderStatus::PartiallyFilled, OrderStatus::Working};
    int n = 0;
    for (const OrderStatus s : statuses)
        w.model()->applyOrderAdd(oapRow(QByteArray::number(++n).constData(), s));
    w.show();
    QCoreApplication::processEvents();
    QTableView* table = w.table();
    const int width = table->horizontalHeader()->sectionSize(OrdersModel::ColStatus);
    for (int r = 0; r < w.model()->rowCount(); ++r) {
        const QModelIndex index = w.model()->index(r, OrdersModel::ColStatus);
        EXPECT_GE(width, table->sizeHintForIndex(index).width()) << index.data().toString().toStdString();
    }
}

// The Cancel button sits 4 px inside the cell's sides: a click in that margin does nothing,
// one on the button asks for the cancel, and a pending-cancel row's button never does.
TEST(OrdersWindow, CancelButtonInsetInPixelsAndClicks) {
    SnapshotStore::instance().clear();
    applyTheme(Theme::Dark);
    OrdersWindow w;
    w.model()->applyOrderAdd(oapRow("7", OrderStatus::Working));
    w.model()->applyOrderAdd(oapRow("8", OrderStatus::PendingCancel));
    w.resize(900, 300);
    w.show();
    QCoreApplication::processEvents();
    QTableView* t = w.table();
    const QRect cell = t->visualRect(w.model()->index(0, OrdersModel::ColActions));
    ASSERT_GT(cell.width(), 20);
    const QImage img = t->viewport()->grab().toImage();
    const int midY = cell.center().y();
    const QColor fill(0x3c, 0x1e, 0x1e);
    EXPECT_TRUE(oapNear(img.pixelColor(cell.left() + 6, midY), fill)) << "inside the button";
    EXPECT_FALSE(oapNear(img.pixelColor(cell.left() + 1, midY), fill)) << "the 4 px margin is not the button";
    const QRect cell2 = t->visualRect(w.model()->index(1, OrdersModel::ColActions));
    EXPECT_TRUE(oapNear(img.pixelColor(cell2.left() + 6, cell2.center().y()), QColor(0x26, 0x26, 0x2a)))
        << "a row that cannot be cancelled draws the disabled button";

    QSignalSpy cancels(&w, &OrdersWindow::cancelRequested);
    QStyleOptionViewItem opt;
    opt.rect = cell;
    const auto release = [&](const QModelIndex& idx, QPoint at) {
        QMouseEvent ev(QEvent::MouseButtonRelease, QPointF(at), QPointF(t->viewport()->mapToGlobal(at)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QStyleOptionViewItem o;
        o.rect = t->visualRect(idx);
        return w.cancelDelegate()->editorEvent(&ev, w.model(), o, idx);
    };
    const QModelIndex a0 = w.model()->index(0, OrdersModel::ColActions);
    const QModelIndex a1 = w.model()->index(1, OrdersModel::ColActions);
    EXPECT_FALSE(release(a0, QPoint(cell.left() + 2, midY)));
    EXPECT_EQ(cancels.count(), 0);
    EXPECT_TRUE(release(a0, cell.center()));
    ASSERT_EQ(cancels.count(), 1);
    EXPECT_EQ(cancels.takeFirst().at(0).toString(), QStringLiteral("7"));
    EXPECT_FALSE(release(a1, t->visualRect(a1).center()));
    EXPECT_EQ(cancels.count(), 0);

    // The menu of a pending-new row offers Cancel, not Modify.
    w.model()->applyOrderAdd(oapRow("9", OrderStatus::PendingNew));
    std::unique_ptr<QMenu> menu(w.contextMenuAt(t->visualRect(w.model()->index(2, 1)).center()));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions().at(0)->isEnabled());
    EXPECT_FALSE(menu->actions().at(1)->isEnabled());
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Modify..."));
}

TEST(AccountWindow, NumberFormatsAndColours) {
    QLabel l;
    const struct {
        void (*set)(QLabel*, double);
        double x;
        const char* text;
        int tone; // 1 long, -1 short, 0 muted, 2 untouched
    } cases[] = {
        {&AccountWindow::setMoneyText, -1234.5, "-$1,234.50", 2},
        {&AccountWindow::setMoneyText, 0.0, "$0.00", 2},
        {&AccountWindow::setMoneyText, 1234567.891, "$1,234,567.89", 2},
        {&AccountWindow::setPnlDollarsText, 250.0, "+$250.00", 1},
        {&AccountWindow::setPnlDollarsText, -12.0, "-$12.00", -1},
        {&AccountWindow::setPnlDollarsText, 0.0, "$0.00", 0},
        {&AccountWindow::setPnlPctText, 0.0123, "+1.230%", 1},
        {&AccountWindow::setPnlPctText, -0.005, "-0.500%", -1},
        {&AccountWindow::setPnlPctText, 0.0, "0.000%", 0},
    };
    for (const auto& c : cases) {
        l.setStyleSheet(QStringLiteral("untouched"));
        c.set(&l, c.x);
        EXPECT_EQ(l.text(), QString::fromUtf8(c.text));
        if (c.tone == 2) {
            EXPECT_EQ(l.styleSheet(), QStringLiteral("untouched"));
            continue;
        }
        const QColor want = c.tone > 0 ? kLong : (c.tone < 0 ? kShort : kTextMuted);
        EXPECT_TRUE(l.styleSheet().contains(QStringLiteral("color: ") + want.name())) << l.styleSheet().toStdString();
    }
}

TEST(AccountWindow, FullWidthTextsAndRefusedDocuments) {
    SnapshotStore::instance().clear();
    AccountWindow w(nullptr);
    EXPECT_EQ(w.valueLabel(2)->text(), QStringLiteral("\u2014"));
    // The engine keeps 31 bytes of an id and 15 of a type; the longest texts show in full.
    const QByteArray id32(31, 'A');
    const QByteArray type16(15, 'B');
    ASSERT_TRUE(SnapshotStore::instance().ingestAccountJson(QByteArray(R"({"account":{"id":")") + id32 +
                                                            R"(","type":")" + type16 + R"(","cash_balance":5})" + "}"));
    EXPECT_EQ(w.valueLabel(0)->text(), QString::fromLatin1(id32));
    EXPECT_EQ(w.valueLabel(1)->text(), QString::fromLatin1(type16));
    EXPECT_EQ(w.valueLabel(2)->text(), QStringLiteral("$5.00"));
    const QString note = w.noteLabel()->text();
    EXPECT_TRUE(note.startsWith(QStringLiteral("as of ")));
    // An id the engine refuses leaves the last good values.
    ASSERT_TRUE(SnapshotStore::instance().ingestAccountJson(R"({"account":{"id":"","cash_balance":9}})"));
    EXPECT_EQ(w.valueLabel(2)->text(), QStringLiteral("$5.00"));
    SnapshotStore::instance().clear();
}

// The orders and account panels over the paper book, as the window wires them.
TEST(TradingPanelsOnPaperBook, WorkingModifyCancelFilledAndDayPnl) {
    fixedNowMsRef() = 1765900800000;
    SnapshotStore::instance().clear();
    QSettings().remove(QStringLiteral("trading/paper_starting_balance"));
    PaperTradingEngine book;
    PaperBookPublisher pub(book, true);
    OrdersWindow orders;
    AccountWindow account(nullptr);
    PositionsWindow positions(nullptr);
    connectOrdersToPaperBook(orders, book);
    double asked = 0.0;
    setModifyPriceAsker([&asked](QWidget*, const OrderRow& row, double* price) {
        asked = row.limitPrice;
        *price = 4990.0;
        return true;
    });
    pub.schedule(); // the window publishes the book as it is made
    const QString es = QStringLiteral("ES");
    book.onLiveTrade(es, 5000.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(account.valueLabel(2)->text(), QStringLiteral("$100,000.00"));
    EXPECT_EQ(account.valueLabel(0)->text(), QStringLiteral("PAPER"));

    const uint64_t id = book.submit(es, true, 1, 4980.0, false, 0, 0, 0.25);
    ASSERT_NE(id, 0u);
    QCoreApplication::processEvents();
    const QString sid = QString::number(id);
    ASSERT_NE(orders.model()->rowByOrderId(sid), nullptr);
    EXPECT_EQ(orders.model()->rowByOrderId(sid)->status, OrderStatus::Working);
    EXPECT_EQ(account.valueLabel(8)->text(), QStringLiteral("1")) << "open orders";

    emit orders.modifyRequested(sid);
    EXPECT_DOUBLE_EQ(asked, 4980.0);
    ASSERT_EQ(book.ordersFor(es).size(), 1);
    EXPECT_DOUBLE_EQ(book.ordersFor(es).front().price, 4990.0) << "the book moved the order";
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(orders.model()->rowByOrderId(sid)->limitPrice, 4990.0);
    EXPECT_EQ(orders.model()->rowByOrderId(sid)->status, OrderStatus::Working);

    emit orders.cancelRequested(sid);
    EXPECT_TRUE(book.ordersFor(es).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(orders.model()->rowByOrderId(sid)->status, OrderStatus::Cancelled);
    EXPECT_EQ(account.valueLabel(8)->text(), QStringLiteral("0"));

    // A second limit, filled by a print through it.
    const uint64_t second = book.submit(es, true, 1, 4995.0, false, 0, 0, 0.25);
    book.onLiveTrade(es, 4994.0);
    QCoreApplication::processEvents();
    const OrderRow* filled = orders.model()->rowByOrderId(QString::number(second));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->status, OrderStatus::Filled);
    EXPECT_DOUBLE_EQ(filled->avgPrice, 4994.0) << "the book had no price yet: the first print fills it";

    // A market order on the fresh tape: long 2, marked up 10 points.
    book.submit(es, true, 1, 0.0, true, 0, 0, 0.25);
    book.onLiveTrade(es, 5004.0);
    QCoreApplication::processEvents();
    const PaperPosition pos = book.positionFor(es);
    ASSERT_EQ(pos.quantity, 2);
    const double open = (5004.0 - pos.averagePrice) * 2 * 50;
    ASSERT_GT(open, 0.0);
    EXPECT_EQ(account.valueLabel(5)->text(), QStringLiteral("+$%1").arg(AccountWindow::groupedF2(open)));
    EXPECT_EQ(account.valueLabel(7)->text(), QStringLiteral("1"));
    // The positions panel rebuilds from the same publication.
    EXPECT_EQ(positions.model()->positionQtyFor(QStringLiteral("ES")), 2);
    EXPECT_DOUBLE_EQ(positions.model()->aggregatePnl(), open);

    // Both panels in both themes.
    orders.resize(900, 300);
    account.resize(420, 400);
    panelshots::saveBoth(orders, QStringLiteral("orders"));
    panelshots::saveBoth(account, QStringLiteral("account"));
    setModifyPriceAsker({});
    SnapshotStore::instance().clear();
    fixedNowMsRef() = 0;
}


// A paper position whose result is a fraction of a cent, at its instrument's point value and
// digits: a thousand of a coin quoted to eight decimals marked a hundred-millionth down, a
// yen future a hundredth of a tick up. The positions and account panels read it as the zero it
// shows, "$0.00" in the muted colour, never "-$0.00" in the loss's red or "+$0.00" in the gain's.
TEST(TradingPanelsOnPaperBook, AResultUnderACentReadsAsZeroNotAsALossOrAGain) {
    fixedNowMsRef() = 1765900800000;
    SnapshotStore::instance().clear();
    QSettings().remove(QStringLiteral("trading/paper_starting_balance"));
    const struct {
        const char* symbol;
        int qty;
        double entry;
        double mark;
    } cases[] = {
        {"SHIBUSDT", 1000, 0.00001234, 0.00001233}, // -$0.00001
        {"6J", 1, 0.0066500, 0.0066500000001},      // +$0.00000125
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        PaperTradingEngine book;
        PaperBookPublisher pub(book, true);
        AccountWindow account(nullptr);
        PositionsWindow positions(nullptr);
        pub.schedule();
        const QString sym = QString::fromLatin1(c.symbol);
        // No print yet: the market buy rests and the first print fills it.
        ASSERT_NE(book.submit(sym, true, c.qty, 0.0, true), 0u);
        book.onLiveTrade(sym, c.entry);
        book.onLiveTrade(sym, c.mark);
        QCoreApplication::processEvents();
        ASSERT_EQ(book.positionFor(sym).quantity, c.qty);
        const double open = (c.mark - c.entry) * c.qty * contractMultiplier(sym);
        ASSERT_NE(open, 0.0);
        ASSERT_LT(std::fabs(open), 0.005);

        ASSERT_EQ(positions.model()->rowCount(), 1);
        const QModelIndex pnl = positions.model()->index(0, 4);
        EXPECT_EQ(pnl.data(Qt::DisplayRole).toString(), QStringLiteral("$0.00"));
        EXPECT_EQ(pnl.data(PositionsModel::kRawRole).toDouble(), 0.0) << "the cell is painted by this sign";
        EXPECT_EQ(pnl.data(Qt::ForegroundRole).value<QColor>(), kTextSecondary);
        // The percentage reads zero as well where it is under a hundredth of a percent.
        const QModelIndex pct = positions.model()->index(0, 5);
        if (!pct.data(Qt::DisplayRole).toString().contains(QRegularExpression(QStringLiteral("[1-9]")))) {
            EXPECT_EQ(pct.data(Qt::DisplayRole).toString(), QStringLiteral("0.00%"));
            EXPECT_EQ(pct.data(PositionsModel::kRawRole).toDouble(), 0.0);
        }

        for (const int row : {5, 6}) { // day P&L in dollars and in percent
            const QLabel* label = account.valueLabel(row);
            EXPECT_FALSE(label->text().startsWith(QLatin1Char('-')) || label->text().startsWith(QLatin1Char('+')))
                << label->text().toStdString();
            EXPECT_TRUE(label->styleSheet().contains(QStringLiteral("color: ") + kTextMuted.name()))
                << label->styleSheet().toStdString();
        }
        EXPECT_EQ(account.valueLabel(5)->text(), QStringLiteral("$0.00"));
        EXPECT_EQ(positions.portfolioLabel()->text(), QStringLiteral("Portfolio PnL: $0.00"));
        EXPECT_EQ(positions.portfolioLabel()->palette().color(QPalette::WindowText), kTextMuted);
    }
    SnapshotStore::instance().clear();
    fixedNowMsRef() = 0;
}

} // namespace
