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

#include <limits>

using namespace quorvane;
using quorvane::journaltest::StoreWorld;

namespace {

const qint64 kOpenAt = QDateTime(QDate(2024, 6, 3), QTime(14, 30)).toMSecsSinceEpoch();

QString cellText(const QAbstractItemModel& m, int row, int column, int role = Qt::DisplayRole) {
    return m.index(row, column).data(role).toString();
}

} // namespace

TEST(JournalBlotter, HoldTimesAndSignedDollars) {
    const struct {
        qint64 ms;
        const char* text;
    } holds[] = {{0, "—"},           {-5, "—"},          {59999, "59s"},      {60000, "1m 00s"},
                 {65000, "1m 05s"},  {3599999, "59m 59s"}, {3600000, "1h 00m"}, {7620000, "2h 07m"},
                 {86399999, "23h 59m"}, {86400000, "1d 0h"}, {90061000, "1d 1h"}, {97200000, "1d 3h"}};
    for (const auto& h : holds)
        EXPECT_EQ(JournalBlotterModel::fmtHold(h.ms), QString::fromUtf8(h.text)) << h.ms;
    testkit::Sandbox box;
    const struct {
        double v;
        const char* text;
    } dollars[] = {{12.5, "+$12.50"}, {-3, "-$3.00"}, {0, "$0.00"}};
    for (const auto& d : dollars)
        EXPECT_EQ(fmtSignedDollars(d.v), QString::fromUtf8(d.text));
    QSettings().setValue(QStringLiteral("ui/hide_trade_mode_labels"), true);
    EXPECT_EQ(fmtSignedDollars(12.5), kMaskedMoneyGlyph);
}

TEST(JournalBlotter, CellsColoursAndFeeStates) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("ES", "BUY", 2, 5000, kOpenAt, "LIVE", 1.0, QStringLiteral("a"), QString(), 1));
    ASSERT_TRUE(w.fill("ES", "SELL", 2, 5002.5, kOpenAt + 65000, "LIVE", 1.0, QStringLiteral("b"), QString(), 2));
    ASSERT_TRUE(w.fill("NQ", "SELL", 1, 20000, kOpenAt + 100000, "LIVE", 0, QStringLiteral("c"), QString(), 0));
    JournalBlotterModel m(*w.store, nullptr);
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 12);
    const int open = m.index(0, 0).data(JournalBlotterModel::IsOpenRole).toBool() ? 0 : 1;
    const int closed = 1 - open;
    EXPECT_EQ(cellText(m, open, 6), QStringLiteral("LIVE"));
    EXPECT_EQ(m.index(open, 6).data(Qt::ForegroundRole).value<QColor>(), kAccent);
    EXPECT_EQ(cellText(m, open, 5), QStringLiteral("—"));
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
    EXPECT_EQ(m.index(closed, 3).data(Qt::TextAlignmentRole).toInt(), 130);
    EXPECT_EQ(m.index(closed, 8).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(m.index(closed, 0).data(Qt::TextAlignmentRole).toInt(), 129);
    EXPECT_EQ(m.flags(m.index(0, 0)), Qt::ItemFlags(33));
    EXPECT_EQ(m.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(m.headerData(9, Qt::Horizontal).toString(), QStringLiteral("R"));
    EXPECT_TRUE(m.headerData(8, Qt::Horizontal, Qt::ToolTipRole).toString().startsWith(QStringLiteral("FEE — ")));
    EXPECT_FALSE(m.headerData(0, Qt::Vertical).isValid());

    // Ratings as stars.
    const qint64 id = m.index(closed, 0).data(JournalBlotterModel::TradeIdRole).toLongLong();
    const struct {
        int rating;
        const char* stars;
    } ratings[] = {{1, "★☆☆"}, {2, "★★☆"}, {3, "★★★"}, {5, "★★★"}};
    for (const auto& r : ratings) {
        ASSERT_TRUE(w.store->setRating(id, r.rating));
        EXPECT_EQ(cellText(m, m.rowForTradeId(id), 10), QString::fromUtf8(r.stars)) << r.rating;
    }
}

TEST(JournalBlotter, OpenTripsSortFirstInEitherOrder) {
    StoreWorld w;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(w.fill(i == 1 ? "es" : "ES", "BUY", 1, 100, kOpenAt + i * 1000000, "LIVE", 0, QStringLiteral("a%1").arg(i)));
        ASSERT_TRUE(w.fill(i == 1 ? "es" : "ES", "SELL", 1, 100 + i, kOpenAt + i * 1000000 + 60000, "LIVE", 0,
                           QStringLiteral("b%1").arg(i)));
    }
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70, kOpenAt - 5000000, "LIVE", 0, QStringLiteral("open")));
    JournalBlotterModel m(*w.store, nullptr);
    JournalBlotterProxy proxy;
    proxy.setSourceModel(&m);
    for (int column = 0; column < 12; ++column)
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            proxy.sort(column, order);
            EXPECT_TRUE(proxy.index(0, 0).data(JournalBlotterModel::IsOpenRole).toBool()) << column << " " << order;
        }
    proxy.sort(1, Qt::AscendingOrder);
    // "es" and "ES" compare equal: the store's order (newest first) stands among them.
    EXPECT_EQ(proxy.index(1, 1).data().toString().toUpper(), QStringLiteral("ES"));
}

TEST(JournalBlotter, ATickOnAnOpenTripChangesItsRowAndTheStripWithoutAReset) {
    StoreWorld w;
    QList<TradeStore::ImportedFill> fills;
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
    window.selectAllRange();
    JournalBlotterModel* m = window.blotterModel();
    ASSERT_EQ(m->rowCount(), 3001);
    qint64 openId = 0;
    for (int r = 0; r < m->rowCount() && openId == 0; ++r)
        if (m->index(r, 0).data(JournalBlotterModel::IsOpenRole).toBool())
            openId = m->index(r, 0).data(JournalBlotterModel::TradeIdRole).toLongLong();
    ASSERT_NE(openId, 0);
    const double before = window.summaryStrip()->stats.net;
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    w.store->onTick(QStringLiteral("NQ"), 20010);
    EXPECT_EQ(resets.count(), 0) << "a tick never re-reads the whole journal";
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toModelIndex().row(), m->rowForTradeId(openId));
    EXPECT_EQ(m->tradeAt(m->rowForTradeId(openId)).grossPnl, 200);
    EXPECT_EQ(window.summaryStrip()->stats.net, before + 200) << "the strip follows the tick";
    // A trade that leaves the filter still resets: the table's shape changed.
    window.directionCombo()->setCurrentIndex(2);
    EXPECT_EQ(m->rowCount(), 0);
}
