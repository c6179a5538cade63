// The journal store and the live book on a real SQLite file: fills into trips, round trips,
// import keys that book once across a reopen, commission rules and the live-book arithmetic.
#include "Sandbox.h"
#include "trading/route/LiveBook.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"
#include "journal/commission.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;

// Steps in a case share one book, and each step is checked right after its fill, so a wrong
// intermediate state shows up even when the last one is right.
TEST(LiveBook, FillsTable) {
    struct Step {
        bool buy;
        int qty;
        double price;
        int wantQty; // 0: entry gone
        double wantAvg;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
    } cases[] = {
        {"scale in averages, full exit removes",
         {{true, 2, 5000, 2, 5000}, {true, 2, 5002, 4, 5001}, {false, 4, 5003, 0, 0}}},
        {"flip takes the new price", {{true, 3, 5000, 3, 5000}, {false, 5, 5010, -2, 5010}}},
        {"reduction keeps the average", {{true, 3, 5000, 3, 5000}, {false, 1, 4990, 2, 5000}}},
        {"bad fills change nothing", {{true, 0, 5000, 0, 0}, {true, 1, 0, 0, 0}, {false, 1, 4999, -1, 4999}}},
    };
    // Scaling in gives (2 x 5000 + 2 x 5002) / 4 = 5001. Selling 5 against a long of 3 leaves -2,
    // and the average becomes 5010, the price of the fill that crossed zero. Fills arrive as "es"
    // and are looked up as "ES", so the key has to be upper-cased on the way in.
    for (const Case& c : cases) {
        LiveBookMap book;
        for (const Step& s : c.steps) {
            applyLiveFillToBook(&book, QStringLiteral("es"), s.buy, s.qty, s.price);
            if (s.wantQty == 0) {
                EXPECT_FALSE(book.contains(QStringLiteral("ES"))) << c.name;
            } else {
                // ASSERT rather than EXPECT: value() on an absent key would return a default
                // position and make the next two checks misleading.
                ASSERT_TRUE(book.contains(QStringLiteral("ES"))) << c.name;
                EXPECT_EQ(book.value(QStringLiteral("ES")).qty, s.wantQty) << c.name;
                EXPECT_DOUBLE_EQ(book.value(QStringLiteral("ES")).avgPrice, s.wantAvg) << c.name;
            }
        }
    }
    LiveBookMap owned{{QStringLiteral("NQ"), LivePosition{2, 18000, 0, false, true}}};
    applyLiveFillToBook(&owned, QStringLiteral("NQ"), true, 1, 18010);
    EXPECT_EQ(owned.value(QStringLiteral("NQ")).qty, 2) << "a broker-owned entry is never changed by fills";
}

TEST(Commission, ScheduleRootsAndFees) {
    // Two roots survive from six lines. The comment after # is cut off, a colon separates as well
    // as an equals sign, and a line with no root, a rate that is not a number or a negative rate
    // is dropped without spoiling the others.
    const auto schedule =
        parseCommissionSchedule(QStringLiteral("es = 2.25 # retail\nnq:1\n=3\nMES=abc\nCL=-1\nES=2.5\n"));
    EXPECT_EQ(schedule.size(), 2);
    EXPECT_DOUBLE_EQ(schedule.value(QStringLiteral("ES")), 2.5) << "a later line replaces an earlier one";
    EXPECT_DOUBLE_EQ(schedule.value(QStringLiteral("NQ")), 1.0);

    // A contract's month letter and year digits come off after trimming and upper-casing, so CLX12
    // gives CL. Z5 stays whole because nothing would be left in front of the month, and the
    // leading digit of 6E belongs to the root.
    struct Root {
        const char* in;
        const char* want;
    } roots[] = {{"ESZ5", "ES"}, {" mesh26 ", "MES"}, {"ES", "ES"}, {"Z5", "Z5"}, {"CLX12", "CL"}, {"6EU5", "6E"}};
    for (const Root& r : roots)
        EXPECT_EQ(commissionRootFor(QString::fromLatin1(r.in)), QString::fromLatin1(r.want)) << r.in;

    // Source 1 is the reported fee, taken without its sign; 2 is the schedule, here 2 x 2.5 = 5.0;
    // 0 means no fee was found. NaN counts as not reported, and a zero quantity costs nothing even
    // with a reported fee of 3.
    struct Fee {
        int qty;
        bool reported;
        double fee;
        double want;
        int source;
    } fees[] = {{2, false, 0, 5.0, 2}, {2, true, -1.2, 1.2, 1}, {2, true, std::nan(""), 5.0, 2}, {0, true, 3, 0, 0}};
    const QHash<QString, double> sched{{QStringLiteral("ES"), 2.5}};
    for (const Fee& f : fees) {
        const ResolvedFee r = resolveFillFee(QStringLiteral("ESZ5"), f.qty, f.reported, f.fee, sched);
        EXPECT_DOUBLE_EQ(r.fee, f.want);
        EXPECT_EQ(r.source, f.source);
    }
    EXPECT_EQ(resolveFillFee(QStringLiteral("CLZ5"), 1, false, 0, sched).source, 0);
}

TEST(TradeStore, TripsCloseFlipAndBookOncePerImportKey) {
    testkit::Sandbox box;
    const QString path = box.path(QStringLiteral("db/journal.db"));
    qint64 closedId = 0;
    {
        // This block ends the store and its database before the same path is opened again, so the
        // later checks depend on what reached the file.
        JournalDb db(path);
        ASSERT_TRUE(db.isOpen());
        TradeStore store(db);
        QSignalSpy opened(&store, &TradeStore::tradeOpened);
        QSignalSpy closed(&store, &TradeStore::tradeClosed);
        const QString acct = QStringLiteral("LIVE");
        EXPECT_TRUE(store.recordFillAt("ES", "BUY", 2, 5000, 4, "A", 5000, acct, 1000, acct, "FIX:E1", 1, {}));
        EXPECT_FALSE(store.recordFillAt("ES", "BUY", 2, 5000, 4, "A", 5000, acct, 1000, acct, "FIX:E1", 1, {}))
            << "the same import key books nothing";
        // Selling 3 against a long of 2 splits one fill: two contracts close the long, and the
        // third opens a short of 1.
        EXPECT_TRUE(store.recordFillAt("ES", "SELL", 3, 5001, 0, "B", 0, acct, 2000, acct, "FIX:E2", 0, {}));
        ASSERT_EQ(opened.size(), 2) << "the flip opens the next trip";
        ASSERT_EQ(closed.size(), 1);
        closedId = closed.at(0).at(0).toLongLong();
        RoundTripTrade t;
        ASSERT_TRUE(store.trade(closedId, &t));
        EXPECT_FALSE(t.open);
        EXPECT_EQ(t.direction, 1);
        EXPECT_EQ(t.maxQty, 2);
        EXPECT_DOUBLE_EQ(t.netPnl, 2 * 1.0 * 50 - 4) << "one point on 2 ES at 50 a point, less fees";
        EXPECT_EQ(t.entryFills.size(), 1);
        EXPECT_EQ(t.closeMs, 2000);
        const auto open = store.trades(TradeFilter{});
        ASSERT_EQ(open.size(), 2);
        EXPECT_TRUE(open.at(1).open);
        EXPECT_EQ(open.at(1).openQty, -1);
        EXPECT_EQ(store.trades(TradeFilter{acct, true}).size(), 0);
        // The import key is empty in these three calls, so each refusal comes from the empty
        // symbol, the zero quantity or the zero price and not from a repeated key.
        EXPECT_FALSE(store.recordFillAt("", "BUY", 1, 1, 0, "", 0, acct, 1, acct, "", 0, {}));
        EXPECT_FALSE(store.recordFillAt("ES", "BUY", 0, 1, 0, "", 0, acct, 1, acct, "", 0, {}));
        EXPECT_FALSE(store.recordFillAt("ES", "BUY", 1, 0, 0, "", 0, acct, 1, acct, "", 0, {}));
        // The context goes on the short that is still open, because it is read back after the
        // reopen, once that trip has closed.
        store.setEntryContext(open.at(1).id, QStringLiteral("{\"a\":1}"));
    }
    JournalDb db(path);
    TradeStore store(db);
    EXPECT_FALSE(store.recordFillAt("ES", "SELL", 3, 5001, 0, "B", 0, "LIVE", 2000, "LIVE", "FIX:E2", 0, {}))
        << "import keys hold across a reopen";
    EXPECT_EQ(store.trades(TradeFilter{}).size(), 2);
    QSignalSpy closed(&store, &TradeStore::tradeClosed);
    // A new key, and exactly the one contract needed to bring the short of 1 to flat.
    EXPECT_TRUE(store.recordFillAt("ES", "BUY", 1, 5000, 0, "C", 0, "LIVE", 3000, "LIVE", "FIX:E3", 0, {}));
    ASSERT_EQ(closed.size(), 1);
    const auto ctx = store.takeEntryContext(closed.at(0).at(0).toLongLong());
    EXPECT_EQ(ctx.first, QStringLiteral("{\"a\":1}")) << "a stored entry context survives the restart";
    EXPECT_FALSE(ctx.second);
    EXPECT_TRUE(store.takeEntryContext(closed.at(0).at(0).toLongLong()).first.isEmpty()) << "handed back once";
}

TEST(TradeStore, RealisedOfOpenTripsExcludesAnAccount) {
    testkit::Sandbox box;
    JournalDb db(box.path(QStringLiteral("t.sqlite")));
    TradeStore store(db);
    // Both accounts end half closed, long 1 of 2, so their results sit in open trips. The empty
    // import keys do not collide: every fill here books.
    store.recordFillAt("ES", "BUY", 2, 5000, 0, "", 0, "LIVE", 1, "LIVE", "", 0, {});
    store.recordFillAt("ES", "SELL", 1, 5002, 1, "", 0, "LIVE", 2, "LIVE", "", 0, {});
    store.recordFillAt("ES", "BUY", 2, 5000, 0, "", 0, "SIM", 1, "SIM", "", 0, {});
    store.recordFillAt("ES", "SELL", 1, 4990, 0, "", 0, "SIM", 2, "SIM", "", 0, {});
    // LIVE made 2 points on one contract, 100 less the fee of 1, so 99. Counting SIM's 10-point
    // loss of 500 as well would give -401.
    EXPECT_DOUBLE_EQ(store.openRealizedNet(QStringLiteral("SIM")), 2 * 50.0 - 1);
}
