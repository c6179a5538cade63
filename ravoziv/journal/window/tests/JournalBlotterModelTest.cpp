// The blotter's model over a real journal: every cell's text, colour and sort value, the
// helpers the journal's widgets share, open trips first whatever the sort, and a tick on an
// open trip that changes its row and the strip without resetting a large journal's table.
#include "journal/tests/JournalTestKit.h"

#include "core/Theme.h"
#include "core/UiPreferences.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalCards.h"
#include "journal/window/JournalWindow.h"

#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace quorvane;
using quorvane::journaltest::StoreWorld;

namespace {

// Books fills into a temporary journal, puts the blotter model, its sorting proxy or the whole
// window over it, and reads the results back through model roles. Small journals check cell text,
// colours, fee states and the place of open trips; a large one is compared row by row with a list
// of plain records that the test filters and sorts itself. Store edits and ticks reach models that
// already exist, so several tests look a row up again by trade id instead of keeping its number.
// The fixed opening time below is local time, from which the bookings of past trades are offset.
const qint64 kOpenAt = QDateTime(QDate(2024, 6, 3), QTime(14, 30)).toMSecsSinceEpoch();

// A role that has no data gives an invalid variant, which reads here as an empty string; the
// tooltip check on the quantity column uses that.
QString cellText(const QAbstractItemModel& m, int row, int column, int role = Qt::DisplayRole) {
    return m.index(row, column).data(role).toString();
}

} // namespace

TEST(JournalBlotter, HoldTimesAndSignedDollars) {
    // The values sit on both sides of each change of unit. Parts are cut, not rounded: 59999 ms is
    // still 59s, and 90061000 ms, which is a day, an hour, a minute and a second, shows only "1d
    // 1h". Zero and negative times give a dash.
    const struct {
        qint64 ms;
        const char* text;
    } holds[] = {{0, "—"},           {-5, "—"},          {59999, "59s"},      {60000, "1m 00s"},
                 {65000, "1m 05s"},  {3599999, "59m 59s"}, {3600000, "1h 00m"}, {7620000, "2h 07m"},
                 {86399999, "23h 59m"}, {86400000, "1d 0h"}, {90061000, "1d 1h"}, {97200000, "1d 3h"}};
    for (const auto& h : holds)
        EXPECT_EQ(JournalBlotterModel::fmtHold(h.ms), QString::fromUtf8(h.text)) << h.ms;
    testkit::Sandbox box;
    // The sign follows the rounded figure, so -0.004 rounds to zero cents and is written without a
    // minus.
    const struct {
        double v;
        const char* text;
    } dollars[] = {{12.5, "+$12.50"}, {-3, "-$3.00"}, {0, "$0.00"}, {-0.004, "$0.00"}, {0.004, "$0.00"}};
    for (const auto& d : dollars)
        EXPECT_EQ(fmtSignedDollars(d.v), QString::fromUtf8(d.text));
    // Set after the table has been checked, because from here on the same amount comes out as the
    // mask and no longer as dollars.
    QSettings().setValue(QStringLiteral("ui/hide_trade_mode_labels"), true);
    EXPECT_EQ(fmtSignedDollars(12.5), kMaskedMoneyGlyph);
}

// The two ES fills close a trip 65 seconds after it opened, while the lone NQ sale stays open, so
// one model shows both kinds of row. The last argument of each fill is its fee source: 1 and 2 on
// the ES trip make its fee cell read as estimated, and the 0 on NQ makes its cell a question mark.
TEST(JournalBlotter, CellsColoursAndFeeStates) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("ES", "BUY", 2, 5000, kOpenAt, "LIVE", 1.0, QStringLiteral("a"), QString(), 1));
    ASSERT_TRUE(w.fill("ES", "SELL", 2, 5002.5, kOpenAt + 65000, "LIVE", 1.0, QStringLiteral("b"), QString(), 2));
    ASSERT_TRUE(w.fill("NQ", "SELL", 1, 20000, kOpenAt + 100000, "LIVE", 0, QStringLiteral("c"), QString(), 0));
    JournalBlotterModel m(*w.store, nullptr);
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 12);
    // The open row is found by its role, and with two rows the other one is 1 - open, so the cell
    // checks don't depend on which comes first.
    const int open = m.index(0, 0).data(JournalBlotterModel::IsOpenRole).toBool() ? 0 : 1;
    const int closed = 1 - open;
    EXPECT_EQ(cellText(m, open, 6), QStringLiteral("LIVE"));
    EXPECT_EQ(m.index(open, 6).data(Qt::ForegroundRole).value<QColor>(), kAccent);
    EXPECT_EQ(cellText(m, open, 5), QStringLiteral("—"));
    // A missing exit has a real sort value, the lowest double, so it compares as smaller than a
    // price.
    EXPECT_EQ(m.index(open, 5).data(JournalBlotterModel::SortValueRole).toDouble(),
              std::numeric_limits<double>::lowest());
    EXPECT_EQ(cellText(m, open, 2), QStringLiteral("SHORT"));
    EXPECT_EQ(cellText(m, open, 8), QStringLiteral("?")) << "a fill without a fee source";
    EXPECT_EQ(cellText(m, closed, 1), QStringLiteral("ES"));
    EXPECT_EQ(cellText(m, closed, 3), QStringLiteral("2"));
    EXPECT_EQ(cellText(m, closed, 4), QStringLiteral("5000.00"));
    EXPECT_EQ(cellText(m, closed, 5), QStringLiteral("5002.50"));
    EXPECT_EQ(cellText(m, closed, 6), QStringLiteral("1m 05s"));
    EXPECT_EQ(cellText(m, closed, 8), QStringLiteral("≈")) << "one estimated fee";
    EXPECT_EQ(cellText(m, closed, 9), QStringLiteral("—"));
    EXPECT_EQ(cellText(m, closed, 10), QStringLiteral("·"));
    EXPECT_EQ(m.index(closed, 7).data(Qt::ForegroundRole).value<QColor>(), kLong);
    EXPECT_TRUE(cellText(m, closed, 7).startsWith(QStringLiteral("+$")));
    EXPECT_TRUE(cellText(m, closed, 8, Qt::ToolTipRole).startsWith(QStringLiteral("Commission: estimated")));
    EXPECT_TRUE(cellText(m, closed, 3, Qt::ToolTipRole).isEmpty());
    // Qt's alignment flags added up: 128 centres vertically, and 2, 4 or 1 puts the text right,
    // centred or left. Quantity is therefore right-aligned, the fee mark centred and the first
    // column left-aligned.
    EXPECT_EQ(m.index(closed, 3).data(Qt::TextAlignmentRole).toInt(), 130);
    EXPECT_EQ(m.index(closed, 8).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(m.index(closed, 0).data(Qt::TextAlignmentRole).toInt(), 129);
    // 33 is ItemIsSelectable (1) plus ItemIsEnabled (32), so cells can be picked but not edited in
    // place.
    EXPECT_EQ(m.flags(m.index(0, 0)), Qt::ItemFlags(33));
    EXPECT_EQ(m.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(m.headerData(9, Qt::Horizontal).toString(), QStringLiteral("R"));
    EXPECT_TRUE(m.headerData(8, Qt::Horizontal, Qt::ToolTipRole).toString().startsWith(QStringLiteral("FEE — ")));
    EXPECT_FALSE(m.headerData(0, Qt::Vertical).isValid());

    // Ratings as stars.
    const qint64 id = m.index(closed, 0).data(JournalBlotterModel::TradeIdRole).toLongLong();
    // Three stars are the most the cell draws: a stored rating of 5 looks the same as a 3.
    const struct {
        int rating;
        const char* stars;
    } ratings[] = {{1, "★☆☆"}, {2, "★★☆"}, {3, "★★★"}, {5, "★★★"}};
    for (const auto& r : ratings) {
        // The rating goes through the store while the model is alive, and the row is looked up
        // anew, so this also checks that the model picks up the change.
        ASSERT_TRUE(w.store->setRating(id, r.rating));
        EXPECT_EQ(cellText(m, m.rowForTradeId(id), 10), QString::fromUtf8(r.stars)) << r.rating;
    }
}

// A round trip in a future of a root the contract table does not hold has no money result: its
// cell says unknown and it adds nothing to the journal's sums, after a restart too; a share's
// trip keeps its dollar a point.
TEST(JournalBlotter, AnUnknownContractsResultReadsUnknownNeverAGuess) {
    // Both trips are closed with a gain in points. Only the share has a known value per point: 10
    // shares times 1 point is the +$10.00 expected below.
    StoreWorld w;
    ASSERT_TRUE(w.fill("ZRH6", "BUY", 2, 1100, kOpenAt, "LIVE", 0, QStringLiteral("z1")));
    ASSERT_TRUE(w.fill("ZRH6", "SELL", 2, 1112, kOpenAt + 60000, "LIVE", 0, QStringLiteral("z2")));
    ASSERT_TRUE(w.fill("AAPL", "BUY", 10, 200, kOpenAt + 120000, "LIVE", 0, QStringLiteral("a1")));
    ASSERT_TRUE(w.fill("AAPL", "SELL", 10, 201, kOpenAt + 180000, "LIVE", 0, QStringLiteral("a2")));
    // The first pass reads what was just booked and the second reads it back after the store is
    // reopened, so an unknown result must survive storage without turning into a number.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "after a restart" : "as booked");
        if (pass)
            w.reopen();
        JournalBlotterModel m(*w.store, nullptr);
        ASSERT_EQ(m.rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            // The rows are told apart by symbol, so the check holds in either order.
            const bool unknown = cellText(m, r, 1) == QLatin1String("ZRH6");
            EXPECT_EQ(cellText(m, r, 7), unknown ? QStringLiteral("unknown") : QStringLiteral("+$10.00"));
        }
        double sum = 0;
        // Sums the trades themselves and not the cells, since a hidden amount in netPnl would
        // still spoil totals even if the cell said unknown.
        for (const RoundTripTrade& t : w.store->trades({}))
            sum += t.netPnl;
        EXPECT_DOUBLE_EQ(sum, 10.0) << "the unknown trip's 12 points are no 24 dollars";
    }
}

TEST(JournalBlotter, OpenTripsSortFirstInEitherOrder) {
    StoreWorld w;
    // Three closed trips, the middle one booked in lower case, so that a sort by symbol meets
    // names that differ only in case.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(w.fill(i == 1 ? "es" : "ES", "BUY", 1, 100, kOpenAt + i * 1000000, "LIVE", 0, QStringLiteral("a%1").arg(i)));
        ASSERT_TRUE(w.fill(i == 1 ? "es" : "ES", "SELL", 1, 100 + i, kOpenAt + i * 1000000 + 60000, "LIVE", 0,
                           QStringLiteral("b%1").arg(i)));
    }
    // Opened before the closed trips, so a plain descending sort by opening time would put it
    // last; it has to be first all the same.
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70, kOpenAt - 5000000, "LIVE", 0, QStringLiteral("open")));
    JournalBlotterModel m(*w.store, nullptr);
    JournalBlotterProxy proxy;
    proxy.setSourceModel(&m);
    // Each column is tried in both directions, because a rule that only worked by giving the open
    // trip an extreme value would fail when the order is turned round.
    for (int column = 0; column < 12; ++column)
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            proxy.sort(column, order);
            EXPECT_TRUE(proxy.index(0, 0).data(JournalBlotterModel::IsOpenRole).toBool()) << column << " " << order;
        }
    proxy.sort(1, Qt::AscendingOrder);
    // "es" and "ES" compare equal: the store's order (newest first) stands among them.
    EXPECT_EQ(proxy.index(1, 1).data().toString().toUpper(), QStringLiteral("ES"));
}

// Sorted by net P&L, a tick that lifts one open trip past another moves it up among the open
// trips, the closed trade staying below them; a held index follows the trip it was on.
TEST(JournalBlotter, ATickMovesAnOpenTripAmongTheOpenTripsOfASortedBlotter) {
    // One closed trip and two open ones: the closed ES trip has a gain, so its place at the bottom
    // comes from its state and not from its result.
    StoreWorld w;
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 100, kOpenAt, "LIVE", 0, QStringLiteral("a")));
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 101, kOpenAt + 60000, "LIVE", 0, QStringLiteral("b")));
    ASSERT_TRUE(w.fill("NQ", "BUY", 1, 20000, kOpenAt + 120000, "LIVE", 0, QStringLiteral("c")));
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70, kOpenAt + 180000, "LIVE", 0, QStringLiteral("d")));
    JournalBlotterModel m(*w.store, nullptr);
    JournalBlotterProxy proxy;
    proxy.setSourceModel(&m);
    ASSERT_EQ(proxy.rowCount(), 3);
    qint64 nq = 0;
    qint64 cl = 0;
    // Picks the variable by symbol and stores the trip's id in it, so the final checks can name
    // the trips wherever their rows end up.
    for (const auto& trip : w.store->openTrips())
        (trip.trade.symbol == QLatin1String("NQ") ? nq : cl) = trip.trade.id;
    // Sorted once, before the ticks; the proxy has to keep this order by itself as results change.
    proxy.sort(7, Qt::DescendingOrder);
    // Reads the symbols from top to bottom as one string, so each check compares the whole order
    // at once.
    const auto symbols = [&proxy] {
        QStringList out;
        for (int r = 0; r < proxy.rowCount(); ++r)
            out << proxy.index(r, 1).data().toString();
        return out.join(QLatin1Char(' '));
    };
    w.store->onTick(QStringLiteral("CL"), 75);
    EXPECT_EQ(symbols(), QStringLiteral("CL NQ ES"));
    // Taken while CL is on top. A persistent index survives a move only if the proxy reports it
    // properly, and after the next tick it must still lead to CL although CL is then in row 1.
    const QPersistentModelIndex held = proxy.index(0, 0);
    // 500 points at 20 dollars a point is 10,000 dollars, enough to lift NQ above CL.
    w.store->onTick(QStringLiteral("NQ"), 20500);
    EXPECT_EQ(symbols(), QStringLiteral("NQ CL ES"));
    EXPECT_EQ(held.data(JournalBlotterModel::TradeIdRole).toLongLong(), cl);
    EXPECT_EQ(proxy.index(0, 0).data(JournalBlotterModel::TradeIdRole).toLongLong(), nq);
}

TEST(JournalBlotter, ATickOnAnOpenTripChangesItsRowAndTheStripWithoutAReset) {
    StoreWorld w;
    QList<TradeStore::ImportedFill> fills;
    // 3000 closed round trips, each opened two minutes after the last and closed a minute later,
    // so they never overlap. With the open NQ trip booked below, the table has 3001 rows.
    for (int i = 0; i < 3000; ++i) {
        const qint64 at = kOpenAt + qint64(i) * 120000;
        fills << TradeStore::ImportedFill{at, QStringLiteral("ES"), QStringLiteral("BUY"), 1, 100, 0,
                                          QStringLiteral("ACME"), QStringLiteral("b%1").arg(i), QString()};
        fills << TradeStore::ImportedFill{at + 60000, QStringLiteral("ES"), QStringLiteral("SELL"), 1, 101, 0,
                                          QStringLiteral("ACME"), QStringLiteral("s%1").arg(i), QString()};
    }
    ASSERT_TRUE(w.store->importFills(fills, QStringLiteral("IMPORT"), QString(), QStringLiteral("bench")).ok);
    ASSERT_TRUE(w.store->recordFill(QStringLiteral("NQ"), QStringLiteral("BUY"), 1, 20000, 0, QString(), 0,
                                    QStringLiteral("PAPER")));
    JournalWindow window(*w.store, nullptr);
    // The imported trips date from 2024, so the range must be opened up for them all to count.
    window.selectAllRange();
    JournalBlotterModel* m = window.blotterModel();
    ASSERT_EQ(m->rowCount(), 3001);
    qint64 openId = 0;
    // Stops at the first open row, which is the only one here.
    for (int r = 0; r < m->rowCount() && openId == 0; ++r)
        if (m->index(r, 0).data(JournalBlotterModel::IsOpenRole).toBool())
            openId = m->index(r, 0).data(JournalBlotterModel::TradeIdRole).toLongLong();
    ASSERT_NE(openId, 0);
    // Read before the tick, so the later check needs only the difference and not the sum of 3000
    // trips.
    const double before = window.summaryStrip()->stats.net;
    // The spies are attached after the window has loaded, so they count only what the tick causes.
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    w.store->onTick(QStringLiteral("NQ"), 20010);
    EXPECT_EQ(resets.count(), 0) << "a tick never re-reads the whole journal";
    // One tick on one trip gives a single change signal, and its first index names that trip's
    // row.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toModelIndex().row(), m->rowForTradeId(openId));
    // One NQ contract bought at 20000 gains 10 points at 20 dollars each, which is 200.
    EXPECT_EQ(m->tradeAt(m->rowForTradeId(openId)).grossPnl, 200);
    EXPECT_EQ(window.summaryStrip()->stats.net, before + 200) << "the strip follows the tick";
    // A trade that leaves the filter still resets: the table's shape changed.
    window.directionCombo()->setCurrentIndex(2);
    // Each trip here was opened with a BUY, so this direction choice leaves no row, not even the
    // open one.
    EXPECT_EQ(m->rowCount(), 0);
}

namespace {

// What the test booked, as a book in memory held it.
struct BlotterRef {
    qint64 id = 0;
    qint64 openMs = 0;
    qint64 closeMs = 0;
    QString symbol;
    QString account;
    int rating = 0;
    int direction = 1;
    int qty = 1;
    double entry = 0;
    double exit = 0;
    int tags = 0;
    // Point values for the only two symbols booked as closed trips here: 50 dollars for ES, 20
    // otherwise. A long of one ES from 100 to 101 is +50, and a short of the same is -50.
    double netPnl() const { return direction * (exit - entry) * qty * (symbol == QLatin1String("ES") ? 50 : 20); }
};

// Takes the abstract model, so the same helper reads the blotter model and the proxy above it.
QList<qint64> blotterRows(const QAbstractItemModel& m) {
    QList<qint64> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, 0).data(JournalBlotterModel::TradeIdRole).toLongLong();
    return out;
}

} // namespace

// A journal of more closed trips than the store reads from the file at once, five closing at
// each time, with an edit waiting for the file and a deletion in its undo window: the blotter
// shows the rows a book in memory showed, in its order, filtered and sorted the same way.
TEST(JournalBlotter, ALargeJournalShowsTheBooksRowsInItsOrderFilteredAndSorted) {
    StoreWorld w;
    // Read together, the two lists give five different pairs of account and symbol. The five trips
    // of one group can thus be open at the same time without being matched with each other.
    const char* const accounts[] = {"LIVE", "LIVE", "PAPER", "PAPER", "SWING"};
    const char* const symbols[] = {"ES", "NQ", "ES", "NQ", "ES"};
    QList<TradeStore::ImportedFill> fills;
    QList<BlotterRef> ref;
    // 1100 trips make 220 groups of five, a minute apart.
    for (int k = 0; k < 1100; ++k) {
        BlotterRef t;
        t.account = QString::fromLatin1(accounts[k % 5]);
        t.symbol = QString::fromLatin1(symbols[k % 5]);
        // The added k % 5 milliseconds give each trip of a group its own opening time, which the
        // lookup of ids below relies on.
        t.openMs = kOpenAt + qint64(k / 5) * 60000 + 1000 + k % 5;
        // Closes fall 30 to 32 seconds into the group's minute, before the next group opens.
        // Several trips share a close time, so the order among equals is tested too.
        t.closeMs = kOpenAt + qint64(k / 5) * 60000 + 30000 + (k % 7 == 3 ? 0 : 1000 * (k % 3));
        t.direction = k % 6 == 0 ? -1 : 1;
        t.qty = 1 + k % 3;
        t.entry = 100 + 0.25 * (k % 5);
        t.exit = 101 + k % 4;
        const QString opening = t.direction > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
        const QString closing = t.direction > 0 ? QStringLiteral("SELL") : QStringLiteral("BUY");
        fills.append({t.openMs, t.symbol, opening, t.qty, t.entry, 0, t.account, QStringLiteral("o%1").arg(k),
                      QString()});
        fills.append({t.closeMs, t.symbol, closing, t.qty, t.exit, 0, t.account, QStringLiteral("c%1").arg(k),
                      QString()});
        ref << t;
    }
    ASSERT_TRUE(w.store->importFills(fills, QStringLiteral("LIVE"), QString(), QStringLiteral("blotter")).ok);
    // The ids are read from the database and matched by account and opening time, which together
    // name one trip.
    QSqlQuery q(w.db->database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, account, open_ms FROM trades")));
    QHash<QString, qint64> ids;
    while (q.next())
        ids.insert(q.value(1).toString() + QString::number(q.value(2).toLongLong()), q.value(0).toLongLong());
    for (BlotterRef& t : ref) {
        t.id = ids.value(t.account + QString::number(t.openMs));
        ASSERT_GT(t.id, 0);
        if (t.id % 3 == 0) {
            // Gives ratings from 1 to 3: id 9 has 9 % 7 = 2 and is rated 3.
            t.rating = 1 + int(t.id % 7) % 3;
            ASSERT_TRUE(w.store->setRating(t.id, t.rating));
        }
    }
    const int setup = w.store->createTag(QStringLiteral("breakout"), JournalTag::Setup, 1, 0);
    const int late = w.store->createTag(QStringLiteral("late"), JournalTag::Mistake, 2, 0);
    QList<qint64> tagged;
    QList<qint64> twice;
    for (BlotterRef& t : ref) {
        // An id with remainder 1 gets one tag, with remainder 2 both, and otherwise none. Trips in
        // twice are in tagged as well, so they collect the two tags in two calls.
        t.tags = t.id % 4 == 1 ? 1 : t.id % 4 == 2 ? 2 : 0;
        if (t.tags > 0)
            tagged << t.id;
        if (t.tags > 1)
            twice << t.id;
    }
    ASSERT_GT(w.store->applyTagsToTrades(tagged, {setup}, {}), 0);
    ASSERT_GT(w.store->applyTagsToTrades(twice, {late}, {}), 0);
    ASSERT_TRUE(w.refuse(QStringLiteral("no_edit"), QStringLiteral("trades"), QStringLiteral("1"), "UPDATE"));
    // Kept by id, since the deletion and the sort below change what stands at position 500.
    const qint64 edited = ref[500].id;
    EXPECT_FALSE(w.store->setRating(edited, 3)) << "the file refuses it: it waits in memory";
    // The reference takes the new rating although the call returned false, because the blotter has
    // to show the waiting edit.
    ref[500].rating = 3;
    ASSERT_TRUE(w.allow(QStringLiteral("no_edit")));
    ASSERT_TRUE(w.store->removeTrade(ref[700].id));
    // Must come before the sort, while position 700 still means the trip just removed from the
    // store.
    ref.removeAt(700);
    // This trip opened before the others, yet it belongs at the top, because it is the one still
    // open.
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70, kOpenAt - 5000000, "LIVE"));
    const qint64 openId = w.store->openTrips().cbegin()->trade.id;
    // The store's order: the open trip, then newest close first, equal closes newest id first.
    std::sort(ref.begin(), ref.end(), [](const BlotterRef& a, const BlotterRef& b) {
        return a.closeMs != b.closeMs ? a.closeMs > b.closeMs : a.id > b.id;
    });
    // Each expected list starts with the open trip; the reference rows hold only closed ones.
    const auto idsOf = [&](const QList<BlotterRef>& rows) {
        QList<qint64> out{openId};
        for (const BlotterRef& t : rows)
            out << t.id;
        return out;
    };

    JournalBlotterModel m(*w.store, nullptr);
    EXPECT_EQ(blotterRows(m), idsOf(ref));
    JournalBlotterProxy proxy;
    proxy.setSourceModel(&m);
    using Before = std::function<bool(const BlotterRef&, const BlotterRef&)>;
    // One comparison per column, in the model's column order, as the loop below picks them by
    // column number.
    const Before byColumn[JournalBlotterModel::kColumns] = {
        [](const BlotterRef& a, const BlotterRef& b) { return a.openMs < b.openMs; },
        [](const BlotterRef& a, const BlotterRef& b) { return a.symbol.compare(b.symbol, Qt::CaseInsensitive) < 0; },
        [](const BlotterRef& a, const BlotterRef& b) { return a.direction < b.direction; },
        [](const BlotterRef& a, const BlotterRef& b) { return a.qty < b.qty; },
        [](const BlotterRef& a, const BlotterRef& b) { return a.entry < b.entry; },
        [](const BlotterRef& a, const BlotterRef& b) { return a.exit < b.exit; },
        [](const BlotterRef& a, const BlotterRef& b) { return a.closeMs - a.openMs < b.closeMs - b.openMs; },
        [](const BlotterRef& a, const BlotterRef& b) { return a.netPnl() < b.netPnl(); },
        [](const BlotterRef&, const BlotterRef&) { return false; }, // every fee the same: the order stands
        [](const BlotterRef&, const BlotterRef&) { return false; }, // no planned risk: no R
        [](const BlotterRef& a, const BlotterRef& b) { return a.rating < b.rating; },
        [](const BlotterRef& a, const BlotterRef& b) { return a.tags < b.tags; },
    };
    // A descending sort swaps the arguments instead of reversing the ascending result. Reversing
    // would also turn round the rows that compare equal, which have to keep their order.
    const auto sortedAs = [](QList<BlotterRef> rows, const Before& before, Qt::SortOrder order) {
        if (order == Qt::AscendingOrder)
            std::stable_sort(rows.begin(), rows.end(), before);
        else
            std::stable_sort(rows.begin(), rows.end(),
                             [&before](const BlotterRef& a, const BlotterRef& b) { return before(b, a); });
        return rows;
    };
    for (int column = 0; column < JournalBlotterModel::kColumns; ++column)
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // From the store's order each time: the view sorts the rows in the order they stand,
            // stably (equal values keep it), the open trip first either way.
            proxy.sort(-1);
            proxy.sort(column, order);
            EXPECT_EQ(blotterRows(proxy), idsOf(sortedAs(ref, byColumn[column], order)))
                << "column " << column << " order " << order;
        }
    // One sort after another: each keeps the last one's order among its equal values.
    proxy.sort(-1);
    // The reference carries its order from one step to the next, just as the proxy sorts the rows
    // as they stand. Rows equal in quantity at the end are still ordered by tag count, then
    // symbol, then rating.
    QList<BlotterRef> chained = ref;
    for (const auto& [column, order] : {std::pair{10, Qt::DescendingOrder}, std::pair{1, Qt::AscendingOrder},
                                        std::pair{11, Qt::DescendingOrder}, std::pair{3, Qt::AscendingOrder}}) {
        proxy.sort(column, order);
        chained = sortedAs(chained, byColumn[column], order);
        EXPECT_EQ(blotterRows(proxy), idsOf(chained)) << "then column " << column;
    }
    // Every row read, sorted and unsorted: the model never holds more than its cache.
    for (int r = 0; r < proxy.rowCount(); ++r)
        ASSERT_FALSE(proxy.index(r, 7).data().toString().isEmpty());
    // The loop above has touched every row, so a model that kept what it read would exceed this
    // limit by now.
    EXPECT_LE(m.tradesHeld(), JournalBlotterModel::kCachedRows);
    EXPECT_LT(w.store->closedTradesHeld(), 2 * TradeStore::kRecentTrades);
    proxy.sort(-1);
    // The edit that the file refused is still shown after all the sorting and cache turnover.
    EXPECT_EQ(m.tradeAt(m.rowForTradeId(edited)).rating, 3);
    TradeFilter f;
    f.symbol = QStringLiteral("NQ");
    f.account = QStringLiteral("PAPER");
    f.minRating = 1;
    m.setFilter(f);
    QList<BlotterRef> chosen;
    for (const BlotterRef& t : ref)
        if (t.symbol == QLatin1String("NQ") && t.account == QLatin1String("PAPER") && t.rating >= 1)
            chosen << t;
    // Guards the comparison below, which would prove little with nothing chosen.
    ASSERT_FALSE(chosen.isEmpty());
    QList<qint64> expected = idsOf(chosen);
    // idsOf puts the open trip first in any list, so it is taken out again here.
    expected.removeFirst(); // the open trip is neither NQ nor PAPER
    EXPECT_EQ(blotterRows(m), expected);
}
