// The closed history read from the file a page at a time: every reader sees the trades, their
// order and the filters' choice as a book held in memory showed them (checked against a small
// reference the test keeps itself), what has not reached the file yet is laid over it, and the
// store holds a bounded part of the history however much of it is booked.
#include "JournalTestKit.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

constexpr qint64 kBase = 1767225600000; // 2026-01-01 UTC
const QString kSource = QStringLiteral("history-test");

struct Key {
    const char* account;
    const char* symbol;
};
// Five trips share each close time: pages of the file's reading end inside a group of ties.
const Key kKeys[] = {{"LIVE", "ES"}, {"LIVE", "NQ"}, {"PAPER", "ES"}, {"PAPER", "NQ"}, {"SWING", "ES"}};

RoundTripTrade thTrip(const char* account, const char* symbol, int direction, qint64 openMs, qint64 closeMs,
                      const QString& source) {
    RoundTripTrade t;
    t.account = QString::fromLatin1(account);
    t.symbol = QString::fromLatin1(symbol);
    t.direction = direction;
    t.openMs = openMs;
    t.closeMs = closeMs;
    TradeFill in;
    in.unixMs = openMs;
    in.source = source;
    TradeFill out;
    out.unixMs = closeMs;
    out.source = source;
    t.entryFills = {in};
    t.exitFills = {out};
    return t;
}

// The order a book in memory kept: by close time, equal times by id, a close still waiting for
// the file after the file's trades of its time.
bool thEarlier(const RoundTripTrade& a, const RoundTripTrade& b) {
    const auto order = [](const RoundTripTrade& t) { return t.id > 0 ? t.id : std::numeric_limits<qint64>::max(); };
    return a.closeMs != b.closeMs ? a.closeMs < b.closeMs : order(a) < order(b);
}

QList<qint64> thIds(const QList<RoundTripTrade>& trades) {
    QList<qint64> out;
    for (const RoundTripTrade& t : trades)
        out << t.id;
    return out;
}

qint64 thIdOf(StoreWorld& w, const RoundTripTrade& t) {
    QSqlQuery q(w.db->database());
    q.prepare(QStringLiteral("SELECT id FROM trades WHERE account = ? AND symbol = ? AND open_ms = ?"));
    q.addBindValue(t.account);
    q.addBindValue(t.symbol);
    q.addBindValue(t.openMs);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

TEST(TradeStoreHistory, ReadersWalkTheFileAsTheBookInMemoryShowedIt) {
    StoreWorld w;
    QList<RoundTripTrade> ref;
    // An import of 1,300 round trips, five closing at each time, longs and shorts.
    QList<TradeStore::ImportedFill> fills;
    for (int k = 0; k < 1300; ++k) {
        const Key& key = kKeys[k % 5];
        const qint64 slot = k / 5;
        const int direction = (k / 5) % 3 == 0 ? -1 : 1;
        const RoundTripTrade t = thTrip(key.account, key.symbol, direction, kBase + slot * 60000 + 1000 + k % 5,
                                        kBase + slot * 60000 + 30000, kSource);
        const QString open = direction > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
        const QString close = direction > 0 ? QStringLiteral("SELL") : QStringLiteral("BUY");
        fills.append({t.openMs, t.symbol, open, 1, 100, 0, t.account, QStringLiteral("k%1o").arg(k), QString()});
        fills.append(
            {t.closeMs, t.symbol, close, 1, 100.5 + k % 7, 0, t.account, QStringLiteral("k%1c").arg(k), QString()});
        ref << t;
    }
    const TradeStore::ImportSummary sum = w.store->importFills(fills, QStringLiteral("LIVE"), QString(), kSource);
    ASSERT_TRUE(sum.ok) << sum.error.toStdString();
    ASSERT_EQ(sum.roundTrips, 1300);
    for (RoundTripTrade& t : ref)
        t.id = thIdOf(w, t);
    // Live trips booked afterwards that close at the import's times: later ids, earlier closes.
    for (int s = 0; s < 24; ++s) {
        const qint64 closeMs = kBase + (s * 11) * 60000 + 30000;
        const RoundTripTrade t = thTrip("LIVE", "YM", 1, closeMs - 20000, closeMs, QString());
        ASSERT_TRUE(w.fill("YM", "BUY", 1, 40000, t.openMs));
        ASSERT_TRUE(w.fill("YM", "SELL", 1, 40010, t.closeMs));
        ref << t;
        ref.last().id = thIdOf(w, t);
    }
    // Judgements the filters read.
    const int tag = w.store->createTag(QStringLiteral("History"), JournalTag::Setup, 2, 0);
    ASSERT_GT(tag, 0);
    for (RoundTripTrade& t : ref) {
        if (t.id % 7 == 0) {
            t.rating = 1 + int(t.id % 3);
            ASSERT_TRUE(w.store->setRating(t.id, t.rating));
        }
        if (t.id % 5 == 1) {
            t.tagIds << tag;
            ASSERT_TRUE(w.store->toggleTag(t.id, tag));
        }
    }
    // An edit the file refuses waits in memory: the book shows it.
    const qint64 edited = ref[600].id;
    ASSERT_TRUE(w.refuse(QStringLiteral("no_edit"), QStringLiteral("trades"), QStringLiteral("1"), "UPDATE"));
    EXPECT_FALSE(w.store->setRating(edited, 3));
    ref[600].rating = 3;
    ASSERT_TRUE(w.allow(QStringLiteral("no_edit")));
    // A close the file refuses waits in memory, at a time the file's trades share.
    w.store->failCloseWritesForTest() = true;
    {
        const qint64 closeMs = kBase + 130 * 60000 + 30000;
        RoundTripTrade t = thTrip("LIVE", "YM", 1, closeMs - 20000, closeMs, QString());
        ASSERT_TRUE(w.fill("YM", "BUY", 1, 40000, t.openMs));
        ASSERT_TRUE(w.fill("YM", "SELL", 1, 40010, t.closeMs));
        ASSERT_EQ(w.store->pendingCloseWrites().size(), 1);
        t.id = w.store->pendingCloseWrites().first().id;
        ref << t;
    }
    w.store->failCloseWritesForTest() = false;
    // A deletion in its undo window is out of the book while its rows are still in the file.
    const qint64 deleted = ref[900].id;
    ASSERT_TRUE(w.store->removeTrade(deleted));
    ref.removeAt(900);
    ASSERT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE id = %1").arg(deleted)), 1);
    std::sort(ref.begin(), ref.end(), thEarlier);

    const auto filterOf = [](auto set) {
        TradeFilter f;
        set(f);
        return f;
    };
    const struct {
        const char* what;
        TradeFilter filter;
    } cases[] = {
        {"everything", {}},
        {"closed only", filterOf([](TradeFilter& f) { f.includeOpen = false; })},
        {"one symbol", filterOf([](TradeFilter& f) { f.symbol = QStringLiteral("nq"); })},
        {"one account", filterOf([](TradeFilter& f) { f.account = QStringLiteral("PAPER"); })},
        {"not one account", filterOf([](TradeFilter& f) { f.excludeAccount = QStringLiteral("LIVE"); })},
        {"shorts", filterOf([](TradeFilter& f) { f.direction = -1; })},
        {"rated 2 and up", filterOf([](TradeFilter& f) { f.minRating = 2; })},
        {"tagged", filterOf([&tag](TradeFilter& f) { f.tagIds = {tag}; })},
        {"not imported", filterOf([](TradeFilter& f) { f.excludeSource = kSource; })},
        {"opened in a window", filterOf([](TradeFilter& f) {
             f.from = QDateTime::fromMSecsSinceEpoch(kBase + 100 * 60000);
             f.to = QDateTime::fromMSecsSinceEpoch(kBase + 140 * 60000);
         })},
        {"filled since", filterOf([](TradeFilter& f) { f.fillsSinceMs = kBase + 200 * 60000 + 30000; })},
        {"a tagged ES short of PAPER since", filterOf([&tag](TradeFilter& f) {
             f.tagIds = {tag};
             f.symbol = QStringLiteral("ES");
             f.account = QStringLiteral("PAPER");
             f.fillsSinceMs = kBase + 50 * 60000;
         })},
    };
    for (const auto& c : cases) {
        QList<RoundTripTrade> expected;
        for (const RoundTripTrade& t : ref)
            if (c.filter.matches(t))
                expected.prepend(t);
        const QList<RoundTripTrade> listed = w.store->trades(c.filter);
        ASSERT_EQ(thIds(listed), thIds(expected)) << c.what;
        QList<RoundTripTrade> ascending = expected;
        std::reverse(ascending.begin(), ascending.end());
        EXPECT_EQ(thIds(w.store->closedAscending(c.filter)), thIds(ascending)) << c.what;
        EXPECT_EQ(w.store->countTrades(c.filter), expected.size()) << c.what;
        EXPECT_EQ(w.store->stats(c.filter).trades, expected.size()) << c.what;
        for (qsizetype i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].rating, expected[i].rating) << c.what << " trade " << listed[i].id;
            EXPECT_EQ(listed[i].tagIds, expected[i].tagIds) << c.what << " trade " << listed[i].id;
            EXPECT_EQ(listed[i].closeMs, expected[i].closeMs) << c.what << " trade " << listed[i].id;
        }
        // A reader that has seen enough stops the walk.
        QList<qint64> seen;
        w.store->forEachClosed(c.filter, true, [&seen](const RoundTripTrade& t) {
            seen << t.id;
            return seen.size() < 7;
        });
        EXPECT_EQ(seen, thIds(expected).mid(0, 7)) << c.what;
    }
    RoundTripTrade read;
    ASSERT_TRUE(w.store->trade(edited, &read));
    EXPECT_EQ(read.rating, 3) << "the edit waiting for the file is the book's";
    EXPECT_FALSE(w.store->trade(deleted, nullptr)) << "a trade deleted is out of the book in its undo window";
    EXPECT_EQ(w.store->restoreLastDeleted(), deleted);
    EXPECT_TRUE(w.store->trade(deleted, nullptr));
    EXPECT_EQ(w.store->countTrades({}), ref.size() + 1);
}

TEST(TradeStoreHistory, TheStoreHoldsABoundedPartOfItsHistory) {
    StoreWorld w;
    constexpr int kTrips = 100000;
    QList<TradeStore::ImportedFill> fills;
    fills.reserve(2 * kTrips);
    for (int k = 0; k < kTrips; ++k) {
        const qint64 at = kBase + qint64(k) * 60000;
        fills.append({at, QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000, 1.0, QStringLiteral("LIVE"),
                      QStringLiteral("b%1o").arg(k), QString()});
        fills.append({at + 30000, QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5000.25 + k % 9, 1.0,
                      QStringLiteral("LIVE"), QStringLiteral("b%1c").arg(k), QString()});
    }
    qsizetype most = 0;
    const TradeStore::ImportSummary sum =
        w.store->importFills(std::move(fills), QStringLiteral("LIVE"), QString(), kSource, [&](int, int) {
            most = std::max(most, w.store->closedTradesHeld());
            return true;
        });
    ASSERT_TRUE(sum.ok) << sum.error.toStdString();
    ASSERT_EQ(sum.roundTrips, kTrips);
    EXPECT_EQ(most, 0) << "an import holds none of the trades it books";
    EXPECT_EQ(w.store->closedTradesHeld(), 0);
    // Live trips after it, and a look at many old trades: the recent ones are kept, no more.
    for (int k = 0; k < 2 * TradeStore::kRecentTrades; ++k) {
        const qint64 at = kBase + qint64(kTrips + k) * 60000;
        ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, at));
        ASSERT_TRUE(w.fill("ES", "SELL", 1, 5001, at + 30000));
        most = std::max(most, w.store->closedTradesHeld());
    }
    for (qint64 id = 1; id <= 5000; id += 3) {
        ASSERT_TRUE(w.store->trade(id, nullptr));
        most = std::max(most, w.store->closedTradesHeld());
    }
    EXPECT_LE(most, TradeStore::kRecentTrades);
    const int total = kTrips + 2 * TradeStore::kRecentTrades;
    EXPECT_EQ(w.store->countTrades({}), total);
    EXPECT_TRUE(w.store->keysNotInFileSnapshot().isEmpty()) << "closed fills' keys are looked up in the file";
    EXPECT_TRUE(w.store->isImported(kSource, QStringLiteral("b77c")));
    EXPECT_FALSE(w.fill("ES", "BUY", 1, 5000, kBase, "LIVE", 1.0, QStringLiteral("b0o"), kSource))
        << "a key booked long ago is still found";
    // A start on the same file holds none of it, and reads all of it.
    w.reopen();
    EXPECT_EQ(w.store->closedTradesHeld(), 0);
    EXPECT_EQ(w.store->countTrades({}), total);
    const QList<RoundTripTrade> newest = w.store->trades({});
    ASSERT_EQ(newest.size(), total);
    EXPECT_EQ(newest.first().closeMs, kBase + qint64(total - 1) * 60000 + 30000);
    EXPECT_EQ(newest.last().closeMs, kBase + 30000);
    EXPECT_EQ(w.store->closedTradesHeld(), 0) << "a reader's walk keeps nothing in the store";
}
