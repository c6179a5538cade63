// The options paper book: a leg with a bracket is refused with its toast; a leg rests at its
// limit and fills when the chain mid touches it, journaled on "PAPER" as "SIM_THEO" and
// retired once flat; the book and its resting legs survive a restart.
#include "trading/paper/OptionsPaperBook.h"

#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "core/MessageLog.h"
#include "core/Translation.h"
#include "selftest/FixedClock.h"
#include "trading/panels/PositionsModel.h"
#include "trading/paper/PaperTradingEngine.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"

using namespace quorvane;

namespace {

TEST(OptionsPaperBook, LegsRestFillAtTheChainMidAndSurviveARestart) {
    testkit::Sandbox box;
    fixedNowMsRef() = 1765900800000;
    JournalDb db(box.path(QStringLiteral("journal.db")));
    TradeStore store(db);
    const QString stateId = QStringLiteral("options-test");
    QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
    const QString call = QStringLiteral("SPX_CALL_6000.0");
    const QString put = QStringLiteral("SPX_PUT_5900.0");
    QHash<QString, double> mids;
    {
        OptionsPaperBook book(nullptr, stateId);
        book.setJournal(&store);
        book.setMidProvider([&mids](const QString& s) { return mids.value(s); });
        PositionsModel positions(nullptr);
        book.setPositionsModel(&positions);

        const QString refusal = book.submitLeg(call, QStringLiteral("buy"), 1, 12.5, 20.0, 0.0);
        EXPECT_TRUE(refusal.contains(QStringLiteral("take-profit or stop-loss"))) << refusal.toStdString();
        EXPECT_TRUE(book.engine() == nullptr || book.engine()->ordersFor(call).isEmpty());

        mids[call] = 13.0;
        EXPECT_TRUE(book.submitLeg(call, QStringLiteral("buy"), 2, 12.5, 0, 0).isEmpty());
        ASSERT_EQ(book.engine()->ordersFor(call).size(), 1) << "the mid is above the buy limit: it rests";
        EXPECT_TRUE(book.workingLegs().contains(call));
        EXPECT_TRUE(book.submitLeg(put, QStringLiteral("SELL"), 1, 8.0, 0, 0).isEmpty());

        mids[call] = 12.5; // the mid touches the limit
        book.evaluateLegFills();
        EXPECT_TRUE(book.engine()->ordersFor(call).isEmpty());
        EXPECT_EQ(book.engine()->positionFor(call).quantity, 2);
        EXPECT_DOUBLE_EQ(book.engine()->positionFor(call).averagePrice, 12.5);
        EXPECT_EQ(positions.positionQtyFor(call), 2);
        EXPECT_TRUE(book.workingLegs().contains(call)) << "an open leg stays working";
        TradeFilter all;
        const QList<RoundTripTrade> trips = store.trades(all);
        ASSERT_EQ(trips.size(), 1);
        EXPECT_EQ(trips[0].account, QStringLiteral("PAPER"));
        EXPECT_EQ(trips[0].symbol, call);
        ASSERT_EQ(trips[0].entryFills.size(), 1);
        EXPECT_EQ(trips[0].entryFills[0].source, QStringLiteral("SIM_THEO"));
        // The open leg is in the file as its trip's checkpoint.
        QSqlQuery q(db.database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT fills_json FROM open_trips")));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).toString().contains(QStringLiteral("\"src\":\"SIM_THEO\"")));

        // Closing the leg at the mid retires it.
        mids[call] = 14.0;
        EXPECT_TRUE(book.submitLeg(call, QStringLiteral("SELL"), 2, 14.0, 0, 0).isEmpty());
        EXPECT_EQ(book.engine()->positionFor(call).quantity, 0);
        EXPECT_FALSE(book.workingLegs().contains(call));
    }
    // A new run: the resting put is restored from the file, and the journal books nothing twice.
    {
        OptionsPaperBook book(nullptr, stateId);
        book.setJournal(&store);
        MessageLog::instance().clear();
        ASSERT_EQ(book.ensureEngine().ordersFor(put).size(), 1);
        ASSERT_EQ(MessageLog::instance().entries().size(), 1);
        EXPECT_TRUE(MessageLog::instance().entries().front().text.contains(put)) << "the trader is told it will not fill";
        EXPECT_DOUBLE_EQ(book.engine()->ordersFor(put).front().price, 8.0);
        QSqlQuery q(db.database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM fills")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
        // The restored put names no expiry: today's chain mid may be another contract's. A mid
        // through its limit fills nothing, and the same leg sent again beside it is refused, so
        // the mid fed for the new one never reaches the old one.
        mids[put] = 8.5;
        book.setMidProvider([&mids](const QString& s) { return mids.value(s); });
        book.evaluateLegFills();
        EXPECT_FALSE(book.submitLeg(put, QStringLiteral("SELL"), 1, 8.5, 0, 0).isEmpty());
        EXPECT_EQ(book.engine()->ordersFor(put).size(), 1);
        EXPECT_DOUBLE_EQ(book.engine()->ordersFor(put).front().price, 8.0) << "kept as it was";
        EXPECT_EQ(book.engine()->positionFor(put).quantity, 0);
    }
    QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
    fixedNowMsRef() = 0;
}

// A leg sent at market rests when no mid has come; the restart cancels it and says so where the
// trader reads it (the messages every notice lands in), not only in the log file, in the
// trader's language down to the order's side.
TEST(OptionsPaperBook, AMarketLegTheRestartCancelledIsSaidToTheTrader) {
    testkit::Sandbox box;
    fixedNowMsRef() = 1765900800000;
    const QString stateId = QStringLiteral("options-restart-notice");
    const QString call = QStringLiteral("SPX_CALL_6100.0");
    struct Case {
        const char* locale;
        QString words;
    };
    for (const Case& c : {Case{"en", QStringLiteral("BUY 2 ") + call}, Case{"de", QStringLiteral("KAUF 2 ") + call}}) {
        SCOPED_TRACE(c.locale);
        QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
        {
            PaperTradingEngine before;
            before.enablePersistence(stateId);
            ASSERT_NE(before.submit(call, true, 2, 0.0, true, 0, 0, 0.05), 0u);
            ASSERT_EQ(before.ordersFor(call).size(), 1);
        }
        const auto said = [&c] {
            int n = 0;
            for (const MessageLog::Entry& e : MessageLog::instance().entries())
                n += e.kind == MessageLog::Kind::Warn && e.text.contains(c.words);
            return n;
        };
        const int before = said();
        setCurrentLocale(QString::fromLatin1(c.locale));
        OptionsPaperBook book(nullptr, stateId);
        book.ensureEngine();
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_TRUE(book.engine()->ordersFor(call).isEmpty());
        EXPECT_EQ(said(), before + 1);
    }
    QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
    fixedNowMsRef() = 0;
}

// A leg that fills while another terminal holds the journal's write lock waits in memory, and
// the quit takes it with it; the book kept the fill, so the next start books it, once.
TEST(OptionsPaperBook, ALegFilledWhileTheJournalIsHeldIsBookedOnceAtTheNextStart) {
    testkit::Sandbox box;
    fixedNowMsRef() = 1765900800000;
    const QString path = box.path(QStringLiteral("journal.db"));
    const QString stateId = QStringLiteral("options-held-journal");
    QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
    const QString call = QStringLiteral("SPX_CALL_6000.0");
    QHash<QString, double> mids{{call, 12.5}};
    { JournalDb made(path); }
    {
        // The other terminal, in the middle of its own write.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-terminal"));
        other.setDatabaseName(path);
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
        {
            JournalDb db(path);
            TradeStore store(db);
            OptionsPaperBook book(nullptr, stateId);
            book.setJournal(&store);
            book.setMidProvider([&mids](const QString& s) { return mids.value(s); });
            ASSERT_TRUE(book.submitLeg(call, QStringLiteral("BUY"), 2, 12.5, 0, 0).isEmpty());
            ASSERT_EQ(book.engine()->positionFor(call).quantity, 2);
            EXPECT_FALSE(store.saving());
            EXPECT_TRUE(store.trades(TradeFilter{}).isEmpty()) << "the held journal took the fill";
        }
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-terminal"));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        JournalDb db(path);
        TradeStore store(db);
        OptionsPaperBook book(nullptr, stateId);
        book.setJournal(&store);
        ASSERT_EQ(book.ensureEngine().positionFor(call).quantity, 2);
        const QList<RoundTripTrade> trips = store.trades(TradeFilter{});
        ASSERT_EQ(trips.size(), 1);
        EXPECT_EQ(trips[0].symbol, call);
        EXPECT_EQ(trips[0].direction, 1);
        ASSERT_EQ(trips[0].entryFills.size(), 1) << "the leg's fill is booked, and once";
        EXPECT_EQ(trips[0].entryFills[0].qty, 2);
        EXPECT_EQ(trips[0].entryFills[0].source, QStringLiteral("SIM_THEO"));
    }
    QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
    fixedNowMsRef() = 0;
}

} // namespace
