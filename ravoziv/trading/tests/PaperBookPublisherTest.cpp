// The paper book as the "PAPER" account: the documents it publishes read back through the
// engine's orders, account and positions workspaces (working, filled and cancelled orders, the
// starting balance plus realised result, the day's P&L), one publication per event-loop turn
// into the snapshot store; and the print pass reaching exactly its own books however the key
// set changes around a symbol it has already routed.
#include "trading/paper/PaperBookPublisher.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "data/SnapshotStore.h"
#include "engine_bridge/AccountV2Workspace.h"
#include "engine_bridge/OrdersV2Workspace.h"
#include "engine_bridge/PositionsV2Workspace.h"
#include "selftest/FixedClock.h"
#include "trading/panels/AccountWindow.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

namespace {

constexpr int64_t kPubT0 = 1765900800000; // a Tuesday, 11:00 New York

struct PubClock {
    PubClock() { fixedNowMsRef() = kPubT0; }
    ~PubClock() { fixedNowMsRef() = 0; }
};

struct PubBook {
    PubClock clock;
    PaperTradingEngine engine;
    PaperBookPublisher pub{engine, false};
    PubBook() { QSettings().remove(QStringLiteral("trading/paper_starting_balance")); }
};

// A print reaches only books the engine already keeps: a far order placed and cancelled makes
// the symbol's book, and the print then gives it a fresh last price.
void pubKnown(PaperTradingEngine& e, const QString& symbol, double price) {
    e.submit(symbol, false, 1, price * 3, false, 0, 0, 0.0);
    e.cancelAll(symbol);
    e.onLiveTrade(symbol, price);
}

QString pubRowStatus(const QuorvaneOrdersV2Row& r) { return QString::number(r.status); }

const QuorvaneOrdersV2Row* pubRow(const OrdersV2Workspace& ws, const char* id) {
    const int i = ws.indexOfId(QByteArray(id));
    return i < 0 ? nullptr : &ws.get()->rows[i];
}

TEST(PaperBookPublisher, OrdersReadBackWorkingFilledAndCancelled) {
    PubBook b;
    const QString es = QStringLiteral("ES");
    pubKnown(b.engine, es, 7500.0);
    const uint64_t resting = b.engine.submit(es, true, 2, 7490.0, false, 0, 0, 0.25);
    const uint64_t toFill = b.engine.submit(es, true, 1, 7495.0, false, 0, 0, 0.25);
    const uint64_t toCancel = b.engine.submitAbs(es, true, 1, 7520.0, false, true, 0, 0, 0.25);
    ASSERT_NE(resting, 0u);
    ASSERT_NE(toFill, 0u);
    ASSERT_NE(toCancel, 0u);
    b.engine.onLiveTrade(es, 7494.0);
    ASSERT_TRUE(b.engine.cancel(toCancel));
    b.engine.submit(es, true, 1, 0.0, true, 0, 0, 0.25); // fills on entry

    OrdersV2Workspace ws = OrdersV2Workspace::computeFromJson(b.pub.ordersJson());
    ASSERT_TRUE(ws);
    EXPECT_EQ(ws.get()->row_count, 5u) << "the far order that made the book was cancelled too";
    EXPECT_EQ(ws.get()->working_count, 1u);
    EXPECT_EQ(ws.get()->filled_count, 2u);
    EXPECT_EQ(ws.get()->closed_count, 2u);

    const auto* w = pubRow(ws, QByteArray::number(qulonglong(resting)).constData());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->status, 0) << "a resting order is WORKING";
    EXPECT_EQ(w->type, 1);
    EXPECT_DOUBLE_EQ(w->limit, 7490.0);
    EXPECT_DOUBLE_EQ(w->qty, 2.0);
    EXPECT_EQ(w->placed_ms, kPubT0);

    const auto* f = pubRow(ws, QByteArray::number(qulonglong(toFill)).constData());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->status, 2) << "FILLED";
    EXPECT_DOUBLE_EQ(f->avg_fill, 7495.0) << "a limit resting away from the market fills at its own price";
    EXPECT_DOUBLE_EQ(f->limit, 7495.0);
    EXPECT_DOUBLE_EQ(f->filled, 1.0);

    const auto* c = pubRow(ws, QByteArray::number(qulonglong(toCancel)).constData());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->status, 3) << pubRowStatus(*c).toStdString();
    EXPECT_EQ(c->type, 2) << "a stop";
    EXPECT_DOUBLE_EQ(c->stop, 7520.0);

    const int marketRow = ws.indexOfId(QByteArray("F2"));
    ASSERT_GE(marketRow, 0) << "an order filled on entry is listed under its fill number";
    EXPECT_EQ(ws.get()->rows[marketRow].type, 0);
    EXPECT_EQ(ws.get()->rows[marketRow].status, 2);
}

TEST(PaperBookPublisher, AccountIsStartingBalancePlusRealisedAndDayPnl) {
    PubBook b;
    const QString es = QStringLiteral("ES");
    {
        AccountV2Workspace a = AccountV2Workspace::computeFromJson(b.pub.accountJson());
        EXPECT_STREQ(a.get()->id, "PAPER");
        EXPECT_DOUBLE_EQ(a.get()->cash_balance, 100000.0);
        EXPECT_DOUBLE_EQ(a.get()->equity, 100000.0);
        EXPECT_DOUBLE_EQ(a.get()->day_pnl_dollars, 0.0);
        EXPECT_EQ(a.get()->open_positions, 0);
    }
    // Long 2 at 7500.125 (half a tick through the print), mark 7510: open +9.875 points x2 x$50.
    pubKnown(b.engine, es, 7500.0);
    b.engine.submit(es, true, 2, 0.0, true, 0, 0, 0.25);
    b.engine.onLiveTrade(es, 7510.0);
    {
        AccountV2Workspace a = AccountV2Workspace::computeFromJson(b.pub.accountJson());
        EXPECT_DOUBLE_EQ(a.get()->cash_balance, 100000.0);
        EXPECT_DOUBLE_EQ(a.get()->day_pnl_dollars, (7510.0 - 7500.125) * 2 * 50);
        EXPECT_DOUBLE_EQ(a.get()->equity, 100000.0 + (7510.0 - 7500.125) * 2 * 50);
        EXPECT_EQ(a.get()->open_positions, 1);
        EXPECT_GT(a.get()->day_pnl_pct, 0.0);
    }
    // Close at the print: 7509.875, realised (7509.875 - 7500.125) x 2 x 50 = 975.
    ASSERT_TRUE(b.engine.closeAtLastPrint(es, 0.25));
    {
        AccountV2Workspace a = AccountV2Workspace::computeFromJson(b.pub.accountJson());
        EXPECT_DOUBLE_EQ(a.get()->cash_balance, 100975.0);
        EXPECT_DOUBLE_EQ(a.get()->equity, 100975.0);
        EXPECT_DOUBLE_EQ(a.get()->day_pnl_dollars, 975.0);
        EXPECT_EQ(a.get()->open_positions, 0);
    }
    // The balance is a setting; nonsense reads as the default.
    const struct {
        QVariant stored;
        double cash;
    } balances[] = {{25000.0, 25975.0}, {QStringLiteral("lots"), 100975.0}, {-5.0, 100975.0}};
    for (const auto& c : balances) {
        QSettings().setValue(QStringLiteral("trading/paper_starting_balance"), c.stored);
        AccountV2Workspace a = AccountV2Workspace::computeFromJson(b.pub.accountJson());
        EXPECT_DOUBLE_EQ(a.get()->cash_balance, c.cash) << c.stored.toString().toStdString();
    }
    QSettings().remove(QStringLiteral("trading/paper_starting_balance"));
}

// FDAX's points are 25 euros: the paper account keeps them as a euro line of its own, across a
// restart on the same book file, and the account panel says it under the dollar figures, which
// hold none of it.
TEST(PaperBookPublisher, AEuroContractsMoneyIsAnAccountLineOfItsOwn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("paper.json"));
    PubBook b;
    b.engine.enablePersistenceAt(file); // a new book: nothing to restore yet
    const QString fdax = QStringLiteral("FDAX");
    const auto euros = [](const QByteArray& json) {
        const QJsonArray lines =
            QJsonDocument::fromJson(json).object()[QStringLiteral("account")][QStringLiteral("other_currencies")].toArray();
        return lines.size() == 1 && lines[0][QStringLiteral("currency")] == QStringLiteral("EUR") ? lines[0].toObject()
                                                                                                : QJsonObject();
    };
    // Long 1 at 18000.25 (half a tick through the print), mark 18010: 9.75 points of 25 euros.
    pubKnown(b.engine, fdax, 18000.0);
    b.engine.submit(fdax, true, 1, 0.0, true, 0, 0, 0.5);
    b.engine.onLiveTrade(fdax, 18010.0);
    {
        const QByteArray json = b.pub.accountJson();
        AccountV2Workspace a = AccountV2Workspace::computeFromJson(json);
        EXPECT_DOUBLE_EQ(a.get()->equity, 100000.0);
        EXPECT_DOUBLE_EQ(a.get()->day_pnl_dollars, 0.0);
        EXPECT_EQ(a.get()->open_positions, 1);
        const QJsonObject eur = euros(json);
        EXPECT_DOUBLE_EQ(eur[QStringLiteral("open")].toDouble(), 243.75);
        EXPECT_DOUBLE_EQ(eur[QStringLiteral("day_pnl")].toDouble(), 243.75);
    }
    // Closed at 18009.75: 9.5 points, 237.50 euros, none of it dollars.
    ASSERT_TRUE(b.engine.closeAtLastPrint(fdax, 0.5));
    const QByteArray closed = b.pub.accountJson();
    {
        AccountV2Workspace a = AccountV2Workspace::computeFromJson(closed);
        EXPECT_DOUBLE_EQ(a.get()->cash_balance, 100000.0);
        EXPECT_DOUBLE_EQ(a.get()->day_pnl_dollars, 0.0);
        const QJsonObject eur = euros(closed);
        EXPECT_DOUBLE_EQ(eur[QStringLiteral("realized")].toDouble(), 237.5);
        EXPECT_DOUBLE_EQ(eur[QStringLiteral("open")].toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(eur[QStringLiteral("day_pnl")].toDouble(), 237.5);
    }
    // The next start on the same file keeps the euro line apart.
    {
        PaperTradingEngine again;
        again.enablePersistenceAt(file); // a flat book with no orders restores no symbol
        ASSERT_TRUE(again.lastStateError().isEmpty()) << again.lastStateError().toStdString();
        EXPECT_DOUBLE_EQ(again.cashLedger().realized, 0.0);
        EXPECT_DOUBLE_EQ(again.cashLedger().foreignRealized.value(QStringLiteral("EUR")), 237.5);
        PaperBookPublisher pub{again, false};
        EXPECT_EQ(euros(pub.accountJson())[QStringLiteral("realized")].toDouble(), 237.5);
    }
    SnapshotStore::instance().clear();
    AccountWindow panel(nullptr);
    ASSERT_TRUE(SnapshotStore::instance().ingestAccountJson(closed));
    EXPECT_EQ(panel.valueLabel(2)->text(), QStringLiteral("$100,000.00"));
    EXPECT_TRUE(panel.noteLabel()->text().endsWith(
        // No euro position is open: its open figure is flat, "€0.00" with no gain's sign.
        QStringLiteral("\nIn EUR, apart from the dollars: realised +\u20ac237.50, open \u20ac0.00, day +\u20ac237.50")))
        << panel.noteLabel()->text().toStdString();
    SnapshotStore::instance().clear();
}

TEST(PaperBookPublisher, PositionsReadBackThroughTheWorkspace) {
    PubBook b;
    pubKnown(b.engine, QStringLiteral("NQ"), 21000.0);
    b.engine.submit(QStringLiteral("NQ"), false, 3, 0.0, true, 0, 0, 0.25);
    b.engine.onLiveTrade(QStringLiteral("NQ"), 20990.0);
    PositionsV2Workspace ws = PositionsV2Workspace::computeFromJson(b.pub.positionsJson());
    ASSERT_EQ(ws.get()->row_count, 1u);
    const QuorvanePositionsV2Row& r = ws.get()->rows[0];
    EXPECT_STREQ(r.symbol, "NQ");
    EXPECT_DOUBLE_EQ(r.qty, -3.0);
    EXPECT_DOUBLE_EQ(r.avg, 20999.875);
    EXPECT_DOUBLE_EQ(r.mark, 20990.0);
    EXPECT_DOUBLE_EQ(r.mult, 20.0);
    EXPECT_DOUBLE_EQ(r.pnl_u, (20999.875 - 20990.0) * 3 * 20);
}

TEST(PaperBookPublisher, OnePublicationPerEventLoopTurnIntoTheStore) {
    PubClock clock;
    SnapshotStore::instance().clear();
    PaperTradingEngine engine;
    PaperBookPublisher pub(engine, true);
    QSignalSpy orders(&SnapshotStore::instance(), &SnapshotStore::ordersIngested);
    QSignalSpy account(&SnapshotStore::instance(), &SnapshotStore::accountIngested);
    QSignalSpy positions(&SnapshotStore::instance(), &SnapshotStore::positionsIngested);
    const QString es = QStringLiteral("ES");
    engine.onLiveTrade(es, 7500.0);
    for (int i = 0; i < 5; ++i)
        engine.submit(es, true, 1, 7400.0 - i, false, 0, 0, 0.25);
    engine.submit(es, true, 1, 0.0, true, 0, 0, 0.25);
    EXPECT_EQ(orders.count(), 0) << "nothing goes out inside the turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(pub.publishCount(), 1);
    EXPECT_EQ(orders.count(), 1);
    EXPECT_EQ(account.count(), 1);
    EXPECT_EQ(positions.count(), 1);
    EXPECT_EQ(SnapshotStore::instance().rawOrdersJson(), pub.ordersJson());
    EXPECT_EQ(SnapshotStore::instance().rawAccountJson(), pub.accountJson());
    EXPECT_EQ(SnapshotStore::instance().rawPositionsJson(), pub.positionsJson());
    QCoreApplication::processEvents();
    EXPECT_EQ(pub.publishCount(), 1) << "no change, no publication";
    SnapshotStore::instance().clear();
}

// A stream of prints between two publications: the marks they move go out once, in one
// publication, while every order keeps the time the book took it and its own outcome.
TEST(PaperBookPublisher, PrintsBetweenPublicationsKeepOrderTimesAndOutcomes) {
    PubBook b;
    QSignalSpy published(&b.pub, &PaperBookPublisher::published);
    const QString es = QStringLiteral("ES");
    pubKnown(b.engine, es, 7500.0);
    const uint64_t toFill = b.engine.submit(es, true, 1, 7490.0, false, 0, 0, 0.25);
    const uint64_t resting = b.engine.submit(es, false, 1, 7600.0, false, 0, 0, 0.25);
    const uint64_t toCancel = b.engine.submitAbs(es, true, 1, 7550.0, false, true, 0, 0, 0.25);
    QCoreApplication::processEvents();
    ASSERT_EQ(published.count(), 1);

    const auto prints = [&](int n) {
        for (int i = 0; i < n; ++i)
            b.engine.onLiveTrade(es, 7500.0 + (i % 4) * 0.25);
    };
    fixedNowMsRef() = kPubT0 + 60000;
    prints(500);
    ASSERT_TRUE(b.engine.cancel(toCancel));
    prints(500);
    fixedNowMsRef() = kPubT0 + 90000;
    const uint64_t late = b.engine.submit(es, true, 1, 7480.0, false, 0, 0, 0.25);
    fixedNowMsRef() = kPubT0 + 120000;
    prints(500);
    b.engine.onLiveTrade(es, 7489.0);
    prints(499);
    EXPECT_EQ(published.count(), 1) << "nothing goes out inside the turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 2) << "the whole stream is one publication";

    OrdersV2Workspace ws = OrdersV2Workspace::computeFromJson(b.pub.ordersJson());
    ASSERT_TRUE(ws);
    const struct {
        uint64_t id;
        int status;
        int64_t placed;
    } want[] = {{toFill, 2, kPubT0}, {resting, 0, kPubT0}, {toCancel, 3, kPubT0}, {late, 0, kPubT0 + 90000}};
    for (const auto& w : want) {
        const auto* r = pubRow(ws, QByteArray::number(qulonglong(w.id)).constData());
        ASSERT_NE(r, nullptr) << w.id;
        EXPECT_EQ(r->status, w.status) << w.id;
        EXPECT_EQ(r->placed_ms, w.placed) << w.id;
    }
    PositionsV2Workspace pos = PositionsV2Workspace::computeFromJson(b.pub.positionsJson());
    ASSERT_EQ(pos.get()->row_count, 1u);
    EXPECT_DOUBLE_EQ(pos.get()->rows[0].mark, 7500.0 + (498 % 4) * 0.25) << "the last print's mark";
}

TEST(SnapshotStoreAccountDocuments, RefuseOtherShapes) {
    SnapshotStore& s = SnapshotStore::instance();
    s.clear();
    const struct {
        bool (SnapshotStore::*ingest)(const QByteArray&);
        const char* good;
        const char* bad;
    } cases[] = {
        {&SnapshotStore::ingestPositionsJson, R"({"positions":[]})", R"({"positions":{}})"},
        {&SnapshotStore::ingestOrdersJson, R"({"orders":[]})", R"({"account":{}})"},
        {&SnapshotStore::ingestAccountJson, R"({"account":{"id":"PAPER"}})", R"({"account":[]})"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE((s.*c.ingest)(QByteArray(c.bad))) << c.bad;
        EXPECT_FALSE((s.*c.ingest)(QByteArray("not json"))) << c.good;
        EXPECT_TRUE((s.*c.ingest)(QByteArray(c.good))) << c.good;
    }
    EXPECT_EQ(s.rawAccountJson(), QByteArray(R"({"account":{"id":"PAPER"}})"));
    s.clear();
}

// Quitting and starting again on the same book file: every working order still reads the time
// it was placed, bracket legs the time their entry filled, and not the time of the new start.
// A file from a build that kept no placing time, or with a time that is no instant, still loads;
// such an order reads as first seen by the new start.
TEST(PaperBookPublisher, WorkingOrdersKeepTheirPlacingTimeAcrossARestart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("paper.json"));
    const QString es = QStringLiteral("ES");
    uint64_t early = 0, later = 0, stop = 0;
    {
        PubBook b;
        b.engine.enablePersistenceAt(file);
        pubKnown(b.engine, es, 7500.0);
        early = b.engine.submit(es, true, 1, 7480.0, false, 0, 0, 0.25);
        fixedNowMsRef() = kPubT0 + 60000;
        later = b.engine.submit(es, false, 2, 7550.0, false, 0, 0, 0.25);
        fixedNowMsRef() = kPubT0 + 120000;
        stop = b.engine.submitAbs(es, true, 1, 7560.0, false, true, 0, 0, 0.25);
        fixedNowMsRef() = kPubT0 + 180000;
        b.engine.onLiveTrade(es, 7500.0);
        b.engine.submit(es, true, 1, 0.0, true, 8, 8, 0.25); // fills on entry; its legs rest
        ASSERT_EQ(b.engine.ordersFor(es).size(), 5);
    } // the quit: nothing more is written
    const auto stamps = [&](int64_t restartMs) {
        PubClock clock;
        fixedNowMsRef() = restartMs;
        PaperTradingEngine engine;
        PaperBookPublisher pub{engine, false};
        EXPECT_TRUE(engine.enablePersistenceAt(file));
        QCoreApplication::processEvents();
        OrdersV2Workspace ws = OrdersV2Workspace::computeFromJson(pub.ordersJson());
        QHash<uint64_t, int64_t> placed;
        for (const PaperOrder& o : engine.ordersFor(es)) {
            const auto* r = ws ? pubRow(ws, QByteArray::number(qulonglong(o.id)).constData()) : nullptr;
            placed.insert(o.id, r ? r->placed_ms : -1);
        }
        return placed;
    };
    const int64_t restart = kPubT0 + 3600000;
    const QHash<uint64_t, int64_t> after = stamps(restart);
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after.value(early), kPubT0);
    EXPECT_EQ(after.value(later), kPubT0 + 60000);
    EXPECT_EQ(after.value(stop), kPubT0 + 120000);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.key() > stop)
            EXPECT_EQ(it.value(), kPubT0 + 180000) << "bracket leg " << it.key();

    // The same book as older files hold it, and with times that are no instant.
    const struct {
        const char* what;
        QJsonValue value; // undefined: the key is absent
    } odd[] = {{"absent", QJsonValue(QJsonValue::Undefined)}, {"zero", 0.0},        {"negative", -5.0},
               {"fraction", 1765900800000.5},                    {"far future", 1e18}};
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    for (const auto& c : odd) {
        QJsonObject root = saved;
        QJsonArray rows = root.value(QStringLiteral("orders")).toArray();
        for (QJsonValueRef r : rows) {
            QJsonObject o = r.toObject();
            if (o.value(QStringLiteral("id")).toDouble() != double(early))
                continue;
            if (c.value.isUndefined())
                o.remove(QStringLiteral("placedMs"));
            else
                o.insert(QStringLiteral("placedMs"), c.value);
            r = o;
        }
        root.insert(QStringLiteral("orders"), rows);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
        f.close();
        const QHash<uint64_t, int64_t> old = stamps(restart + 60000);
        ASSERT_EQ(old.size(), 5) << c.what << ": the book still loads whole";
        EXPECT_EQ(old.value(early), restart + 60000) << c.what << ": first seen by this start";
        EXPECT_EQ(old.value(later), kPubT0 + 60000) << c.what;
    }
}

// The print pass visits only the books a print symbol reaches, worked out once per symbol; a
// book made after the symbol was first routed, and a restored book, are still reached.
TEST(PaperPrintRouting, BooksMadeAfterASymbolWasRoutedAreReached) {
    PubClock clock;
    PaperTradingEngine engine;
    engine.onLiveTrade(QStringLiteral("ESH6"), 7500.0); // routed to nothing yet
    engine.onLiveTrade(QStringLiteral("NQH6"), 21000.0);
    const uint64_t id = engine.submit(QStringLiteral("ES"), true, 1, 7490.0, false, 0, 0, 0.25);
    ASSERT_NE(id, 0u);
    engine.onLiveTrade(QStringLiteral("ESH6"), 7489.0);
    EXPECT_EQ(engine.positionFor(QStringLiteral("ES")).quantity, 1) << "the new root book took the dated print";
    EXPECT_EQ(engine.boundContract(QStringLiteral("ES")), QStringLiteral("ESH6"));
    engine.onLiveTrade(QStringLiteral("ESM6"), 7000.0);
    EXPECT_DOUBLE_EQ(engine.positionFor(QStringLiteral("ES")).markPrice, 7489.0) << "another month never moves it";
    // A second book on the exact contract is reached by the same symbol too.
    engine.submit(QStringLiteral("ESH6"), false, 1, 7495.0, false, 0, 0, 0.25);
    engine.onLiveTrade(QStringLiteral("ESH6"), 7496.0);
    EXPECT_EQ(engine.positionFor(QStringLiteral("ESH6")).quantity, -1);

    // A restored book replaces the key set; prints reach the restored keys.
    QTemporaryDir dir;
    const QByteArray state = engine.serializeState();
    PaperTradingEngine other;
    other.onLiveTrade(QStringLiteral("CLF6"), 60.0);
    other.submit(QStringLiteral("CL"), true, 1, 59.0, false, 0, 0, 0.01);
    other.onLiveTrade(QStringLiteral("ESH6"), 7400.0);
    QString reason;
    ASSERT_TRUE(other.applyState(state, &reason)) << reason.toStdString();
    other.submit(QStringLiteral("ES"), false, 1, 7600.0, false, 0, 0, 0.25);
    other.onLiveTrade(QStringLiteral("ESH6"), 7601.0);
    EXPECT_EQ(other.positionFor(QStringLiteral("ES")).quantity, 0) << "the restored long was closed by the new sell";
    EXPECT_TRUE(other.ordersFor(QStringLiteral("CL")).isEmpty()) << "the restore replaced the CL book";
}

} // namespace
