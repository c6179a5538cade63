// The watchlist: its model (texts, tint, flash, raw-value sort), named lists in sandboxed
// settings (first start, migration, add, rename, delete), "btc" adding BTC-PERP, prints beating
// polled quotes, quotes from a loopback service, and the status line; a picture in both themes;
// the list names in the chooser across a language switch and in the manage menu.
#include "trading/panels/WatchlistWindow.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QCoreApplication>
#include <QHeaderView>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "GlyphRuns.h"
#include "HttpService.h"
#include "KeptScreen.h"
#include "Sandbox.h"
#include "TraderLook.h"
#include "TradingDayBars.h"
#include "PanelShots.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "trading/panels/ColoredPnlDelegate.h"
#include "trading/panels/OneLineLabel.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/WashSteps.h"
#include "core/Translation.h"
#include "render/tests/TextRecorder.h"

using namespace quorvane;
using testkit::HttpReply;

namespace {

void watchClearSettings() {
    QSettings s;
    s.remove(QStringLiteral("watchlist"));
}

// Sees every menu and dialog of the process as it opens, so a test can read and answer one
// that blocks in its own event loop.
class WatchPopupCatcher : public QObject {
public:
    explicit WatchPopupCatcher(std::function<void(QWidget*)> onShown) : m_onShown(std::move(onShown)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (qobject_cast<QMenu*>(widget) || qobject_cast<QDialog*>(widget))
                m_onShown(widget);
        }
        return false;
    }

private:
    std::function<void(QWidget*)> m_onShown;
};

// The flash's decay reports a row only when its wash turns a step, ends the flash once the
// wash has gone, and stops its timer when no row flashes. Every wash turns a step on the same
// frames, 33 ms apart on the clock (1122, 1155, 1188 ms ...), and is gone at the first frame
// 270 ms or more after its move; the timer wakes once a frame for all rows.
// ES moves at 1000 ms, ZB at 1150 ms.
TEST(WatchlistModel, TheFlashDecayReportsOnlyRowsWhoseWashTurnsAStep) {
    WatchlistModel m;
    int64_t now = 1000;
    m.setClock([&] { return now; });
    WatchlistRow es;
    es.symbol = QStringLiteral("ES");
    WatchlistRow zb;
    zb.symbol = QStringLiteral("ZB");
    m.setRows({es, zb});
    m.setLast(0, 5000.0);
    now = 1150;
    m.setLast(1, 110.0);
    auto* timer = m.findChild<WashSteps*>();
    ASSERT_NE(timer, nullptr);

    QList<int> reported;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { reported << from.row(); });
    const struct {
        int64_t at;
        QList<int> rows;
        bool flashing;
        int wakeInMs; // when the timer wakes next, while it runs
        const char* why;
    } ticks[] = {
        {1150, {0}, true, 5, "ES has faded since its move, ZB is at its full wash; both step at the next frame"},
        {1150, {}, true, 5, "a second tick in the same moment changes no wash"},
        {1155, {0, 1}, true, 33, "one frame turns both: ZB's first step and ES's next"},
        {1170, {}, true, 18, "between two frames no wash changes"},
        {1287, {0, 1}, true, 33, "ES's wash is gone: reported once, its flash over"},
        {1320, {1}, true, 33, "ES flashes no more"},
        {1452, {1}, false, 0, "ZB's wash is gone and no row flashes"},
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
    EXPECT_EQ(m.index(0, 1).data(WatchlistModel::kFlashRole).toLongLong(), 0);
    EXPECT_EQ(m.index(1, 1).data(WatchlistModel::kFlashRole).toLongLong(), 0);
}

// A wake of the wash timer reports the rows in sight whose wash turned a step, and asks each
// flashing row whether it is in sight once, however many of its rows it reports or weighs for
// its next wake; a row out of sight steps unreported and keeps the timer from nothing.
TEST(WatchlistModel, AWashWakeAsksEachFlashingRowsSightOnce) {
    WatchlistModel m;
    int64_t now = 1000;
    m.setClock([&] { return now; });
    QVector<WatchlistRow> rows(4);
    const char* const names[] = {"ES", "NQ", "GC", "CL"};
    for (int r = 0; r < 4; ++r)
        rows[r].symbol = QString::fromLatin1(names[r]);
    m.setRows(rows);
    QSet<int> inSight{0, 2};
    QMap<int, int> asked;
    m.setFlashInSight([&](int row) {
        ++asked[row];
        return inSight.contains(row);
    });
    for (int r = 0; r < 4; ++r)
        m.setLast(r, 100.0 * (r + 1));
    QList<int> reported;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { reported << from.row(); });
    const struct {
        int64_t at;
        QSet<int> sight;
        QList<int> rows;
        const char* why;
    } wakes[] = {
        {1023, {0, 2}, {0, 2}, "the first step: the rows in sight"},
        {1056, {0, 1, 2, 3}, {0, 1, 2, 3}, "every row in sight"},
        {1089, {3}, {3}, "one row in sight"},
        {1122, {}, {}, "none in sight"},
        {1500, {0, 1, 2, 3}, {0, 1, 2, 3}, "the washes gone in sight"},
    };
    for (const auto& wake : wakes) {
        SCOPED_TRACE(wake.why);
        now = wake.at;
        inSight = wake.sight;
        asked.clear();
        reported.clear();
        m.onFlashDecay();
        EXPECT_EQ(reported, wake.rows) << "rows reported";
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << "row " << it.key() << " asked more than once";
    }
}

// A wash begun while the timer is due to wake by its next step leaves the row's sight to that
// wake, which reports it in sight as any other; a wash begun while the timer sleeps, or due
// later than its step, asks whether its row is in sight before the timer is set for it.
TEST(WatchlistModel, AWashBegunBeforeAWakeDueLeavesItsSightToTheWake) {
    WatchlistModel m;
    int64_t now = 1000;
    m.setClock([&] { return now; });
    QVector<WatchlistRow> rows(4);
    const char* const names[] = {"ES", "NQ", "GC", "CL"};
    for (int r = 0; r < 4; ++r)
        rows[r].symbol = QString::fromLatin1(names[r]);
    m.setRows(rows);
    QMap<int, int> asked;
    QSet<int> inSight{0, 1, 2, 3};
    m.setFlashInSight([&](int row) {
        ++asked[row];
        return inSight.contains(row);
    });
    QList<int> reported;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { reported << from.row(); });
    const auto price = [&](int row, double p) { return [&m, row, p] { m.setLast(row, p); }; };
    const auto wake = [&](int64_t at) {
        return [&m, &now, at] {
            now = at;
            m.onFlashDecay();
        };
    };
    const struct {
        const char* what;
        std::function<void()> change;
        QMap<int, int> asks;
        QList<int> reports; // a row twice where its tint turns: its cells, then the whole row
        bool awake;         // the wash timer is due to wake after the step
    } steps[] = {
        {"a first price on a quiet list", price(0, 100.0), {{0, 1}}, {0}, true},
        {"another row's price before the wake", price(1, 200.0), {}, {1}, true},
        {"a third, a moment later",
         [&] {
             now += 10;
             m.setLast(2, 300.0);
         },
         {},
         {2},
         true},
        {"the wake: every flashing row weighed once", wake(1023), {{0, 1}, {1, 1}, {2, 1}}, {0, 1, 2}, true},
        {"a price on a flashing row", price(0, 100.25), {}, {0, 0}, true},
        {"the washes gone", wake(2000), {{0, 1}, {1, 1}, {2, 1}}, {0, 1, 2}, false},
        {"a price out of sight on the quiet list",
         [&] {
             inSight = {0};
             m.setLast(3, 400.0);
         },
         {{3, 1}},
         {3},
         false},
        {"a price in sight on the quiet list", price(0, 100.5), {{0, 1}}, {0, 0}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        asked.clear();
        reported.clear();
        step.change();
        EXPECT_EQ(asked, step.asks) << "rows asked whether in sight";
        EXPECT_EQ(reported, step.reports) << "rows reported";
        EXPECT_EQ(m.flashTimerActive(), step.awake);
    }
}

// A price report of the price a row already shows (most of a quiet market's) repaints nothing;
// a new price repaints its row.
TEST(WatchlistModel, OnlyAPriceThatChangesTheRowReportsIt) {
    WatchlistModel m;
    int64_t now = 1000;
    m.setClock([&] { return now; });
    WatchlistRow es;
    es.symbol = QStringLiteral("ES");
    m.setRows({es});
    QList<int> reported;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { reported << from.row(); });
    m.setLast(0, 5000.0);
    EXPECT_EQ(reported, QList<int>{0}) << "the first price";
    reported.clear();
    for (int i = 0; i < 5; ++i)
        m.setLast(0, 5000.0);
    EXPECT_TRUE(reported.isEmpty()) << "the same price again";
    m.setLast(0, 5000.25);
    EXPECT_EQ(reported, QList<int>{0}) << "a new price";
    EXPECT_EQ(m.index(0, 1).data(WatchlistModel::kRawRole).toDouble(), 5000.25);
}

// Each change repaints the cells it paints otherwise and no others: a price moves the change
// columns of its own row, and the whole row only when the tint under it turns (a new depth or
// the other side of the reference), so no cell of the row is left on the old tint.
TEST(WatchlistModel, AChangeRepaintsTheCellsItPaintsOtherwise) {
    WatchlistModel m;
    int64_t now = 1000;
    m.setClock([&] { return now; });
    WatchlistRow es;
    es.symbol = QStringLiteral("ES");
    WatchlistRow nq;
    nq.symbol = QStringLiteral("NQ");
    m.setRows({es, nq});
    m.setLast(1, 18000.0);
    now = 1500;
    m.onFlashDecay(); // NQ's flash is over before the steps
    m.setBasis(0, 5000.0);

    using Cell = QPair<int, int>;
    // What a cell shows: its text, its colours and the wash of its flash as the painter finds it.
    const auto painted = [&] {
        QMap<Cell, QString> out;
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c) {
                const QModelIndex i = m.index(r, c);
                out[{r, c}] =
                    i.data().toString() + u'|' + i.data(Qt::ForegroundRole).value<QColor>().name(QColor::HexArgb) +
                    u'|' + i.data(Qt::BackgroundRole).value<QBrush>().color().name(QColor::HexArgb) + u'|' +
                    QString::number(
                        ColoredPnlDelegate::washStepAlpha(i.data(WatchlistModel::kFlashRole).toLongLong(), now, false));
            }
        return out;
    };
    QSet<Cell> reported;
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int r = from.row(); r <= to.row(); ++r)
            for (int c = from.column(); c <= to.column(); ++c)
                reported.insert({r, c});
    });
    const QList<int> changeColumns{1, 2, 3}, barColumns{4, 5, 6, 7, 8}, wholeRow{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* what;
        int64_t at;
        std::function<void()> change;
        QList<int> columns;
    } steps[] = {
        {"a reference before any price tints nothing", 1500, [&] { m.setBasis(0, 4999.0); }, changeColumns},
        {"the first price, on the reference", 2000, [&] { m.setLast(0, 4999.0); }, changeColumns},
        {"up 0.02 %: still untinted", 3000, [&] { m.setLast(0, 5000.0); }, changeColumns},
        {"up 0.2 %: the row turns green", 4000, [&] { m.setLast(0, 5009.0); }, wholeRow},
        {"a tick more, the same green", 5000, [&] { m.setLast(0, 5009.25); }, changeColumns},
        {"the wash fades a step", 5100, [&] { m.onFlashDecay(); }, changeColumns},
        {"down 0.2 %: the row turns red", 6000, [&] { m.setLast(0, 4990.0); }, wholeRow},
        {"a lower reference: green again", 7000, [&] { m.setBasis(0, 4980.0); }, wholeRow},
        {"a new bar", 7000, [&] { m.setBar(0, 4985, 4995, 4975, 1200, 40); }, barColumns},
        {"the same price again", 8000, [&] { m.setLast(0, 4990.0); }, {}},
    };
    for (const auto& s : steps) {
        now = s.at;
        const QMap<Cell, QString> before = painted();
        reported.clear();
        s.change();
        const QMap<Cell, QString> after = painted();
        QSet<Cell> expected;
        for (int c : s.columns)
            expected.insert({0, c});
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before.value(it.key()) != it.value())
                EXPECT_TRUE(reported.contains(it.key())) << s.what << ": cell " << it.key().second << " shows "
                                                         << qPrintable(it.value()) << " but was not repainted";
        EXPECT_EQ(reported, expected) << s.what;
    }
}

TEST(WatchlistModel, TextsTintFlashAndSort) {
    WatchlistModel m;
    WatchlistRow es;
    es.symbol = QStringLiteral("ES");
    WatchlistRow zb;
    zb.symbol = QStringLiteral("ZB");
    m.setRows({es, zb});
    EXPECT_EQ(m.index(0, 1).data().toString(), QStringLiteral("\u2014"));
    EXPECT_EQ(m.index(0, 2).data().toString(), QStringLiteral("\u2014"));
    m.setLast(0, 5000.0);
    EXPECT_EQ(m.index(0, 2).data().toString(), QStringLiteral("0.00"));
    EXPECT_EQ(m.index(0, 3).data().toString(), QStringLiteral("0.00%"));
    EXPECT_FALSE(m.index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_GT(m.index(0, 1).data(WatchlistModel::kFlashRole).toLongLong(), 0) << "the first price flashes up";
    EXPECT_TRUE(m.flashTimerActive());
    m.setBasis(0, 0.0);
    EXPECT_DOUBLE_EQ(m.rowAt(0)->basis, 5000.0) << "0 is no reference";
    m.setBasis(0, 100.0);
    m.setLast(0, 103.0);
    EXPECT_EQ(m.index(0, 3).data().toString(), QStringLiteral("+3.00%"));
    EXPECT_EQ(m.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color().alpha(), 60);
    m.setLast(0, 110.0);
    EXPECT_EQ(m.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color().alpha(), 88);
    m.setLast(1, 110.0 + 16.0 / 32.0);
    m.setBasis(1, 110.0);
    EXPECT_EQ(m.index(1, 2).data().toString(), QStringLiteral("+0'16"));
    m.setBar(1, 1, 2, 0.5, 0, -350);
    EXPECT_EQ(m.index(1, 7).data().toString(), QStringLiteral("0"));
    EXPECT_EQ(m.index(1, 8).data().toString(), QStringLiteral("-350"));
    m.setBar(1, 1, 2, 0.5, -1, 1234);
    EXPECT_EQ(m.index(1, 7).data().toString(), QStringLiteral("\u2014"));
    EXPECT_EQ(m.index(1, 8).data().toString(), QStringLiteral("+1.2K"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Last"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.flashTimerActive(); }, 2000)) << "the flash ends by itself";
    EXPECT_EQ(m.index(0, 1).data(WatchlistModel::kFlashRole).toLongLong(), 0);

    // Sorting the Last column by raw value puts an unpriced row first.
    WatchlistRow empty;
    empty.symbol = QStringLiteral("AAPL");
    m.appendRow(empty);
    m.setBasis(2, -3.0);
    EXPECT_DOUBLE_EQ(m.rowAt(2)->basis, 0.0) << "a share's reference below zero is none";
    WatchlistSortProxy proxy;
    proxy.setSourceModel(&m);
    proxy.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("AAPL"));
    EXPECT_EQ(proxy.index(1, 0).data().toString(), QStringLiteral("ES"));
    EXPECT_EQ(proxy.index(2, 0).data().toString(), QStringLiteral("ZB"));
}

// The text a row's column shows.
struct CellText {
    int row, col;
    const char* text;
};

void expectCells(const WatchlistModel& m, std::initializer_list<CellText> cells) {
    for (const CellText& c : cells)
        EXPECT_EQ(m.index(c.row, c.col).data().toString().toStdString(), c.text) << c.row << "/" << c.col;
}

// A coin far below a cent and a share under a dollar show the digits they trade in, in every price
// column of the row and its change; a share that climbs past a dollar goes back to its cents.
TEST(WatchlistModel, PricesBelowOneShowTheDigitsTheyTradeIn) {
    WatchlistModel m;
    WatchlistRow shib;
    shib.symbol = QStringLiteral("SHIB-PERP");
    WatchlistRow penny;
    penny.symbol = QStringLiteral("ABCD");
    m.setRows({shib, penny});
    m.setBasis(0, 0.00001246);
    m.setLast(0, 0.00001234);
    m.setBar(0, 0.00001250, 0.00001261, 0.00001229, 3e9, -1.5e9);
    m.setBasis(1, 0.9);
    m.setLast(1, 0.8512);
    expectCells(m, {
                       {0, 1, "0.00001234"},
                       {0, 2, "-0.00000012"},
                       {0, 4, "0.00001250"},
                       {0, 5, "0.00001261"},
                       {0, 6, "0.00001229"},
                       {0, 7, "3B"},
                       {0, 8, "-1.5B"},
                       {1, 1, "0.8512"},
                       {1, 2, "-0.0488"},
                   });
    m.setLast(1, 1.2512);
    EXPECT_EQ(m.index(1, 1).data().toString().toStdString(), "1.25");
    EXPECT_EQ(m.index(1, 2).data().toString().toStdString(), "+0.35");
}

// A currency pair reads to the tenth of a pip, its change too: at the cent EURUSD's 1.08765 read
// "1.09" and a 6.5-pip move "+0.00".
TEST(WatchlistModel, CurrencyPairsReadToTheTenthOfAPip) {
    WatchlistModel m;
    QVector<WatchlistRow> rows;
    for (const char* s : {"EURUSD", "USDJPY", "GBPUSD"}) {
        WatchlistRow r;
        r.symbol = QString::fromLatin1(s);
        rows.append(r);
    }
    m.setRows(rows);
    m.setBasis(0, 1.087);
    m.setLast(0, 1.08765);
    m.setBasis(1, 151.5);
    m.setLast(1, 151.234);
    m.setBasis(2, 1.27);
    m.setLast(2, 1.2703);
    expectCells(m, {
                       {0, 1, "1.08765"},
                       {0, 2, "+0.00065"},
                       {1, 1, "151.234"},
                       {1, 2, "-0.266"},
                       {2, 1, "1.27030"},
                       {2, 2, "+0.00030"},
                   });
}

// A cell keeps the text it last showed until what it shows changes: after each step (prices,
// references and bars, a language switch, rows coming, going or replaced under another symbol's
// tick), every cell reads what a fresh model over the same rows writes.
TEST(WatchlistModel, EveryCellReadsWhatAFreshModelWrites) {
    testkit::Sandbox sandbox;
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    WatchlistModel m;
    QVector<WatchlistRow> start;
    for (const char* s : {"ES", "ZN", "CL", "AAPL", "6E"}) {
        WatchlistRow r;
        r.symbol = QString::fromLatin1(s);
        start.append(r);
    }
    m.setRows(start);
    const auto readAll = [](const QAbstractItemModel& model) {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                texts.append(model.index(r, c).data().toString());
        return texts.join(QStringLiteral(" | ")).toStdString();
    };
    const auto rowsOf = [](const WatchlistModel& model) {
        QVector<WatchlistRow> rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows.append(*model.rowAt(r));
        return rows;
    };
    const auto sameRowsSwapped = [&](int a, int b) {
        QVector<WatchlistRow> rows = rowsOf(m);
        std::swap(rows[a].symbol, rows[b].symbol);
        m.setRows(rows);
    };
    const auto prices = [&](double step) {
        // The same moves for every row, so rows of other ticks hold equal values.
        for (int r = 0; r < m.rowCount(); ++r) {
            m.setLast(r, 100.0 + step);
            m.setLast(r, 100.0 + step); // a repeat changes nothing
        }
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"no prices yet", [] {}},
        {"first prices", [&] { prices(0.5); }},
        {"a rise", [&] { prices(1.0 + 16.0 / 32.0); }},
        {"a fall below the reference", [&] { prices(-2.25); }},
        {"back to the reference", [&] { prices(0.5); }},
        {"new references",
         [&] {
             for (int r = 0; r < m.rowCount(); ++r)
                 m.setBasis(r, 99.0);
         }},
        {"a quiet first bar", [&] { m.setBar(0, 0, 0, 0, 0, 0); }},
        {"bars",
         [&] {
             for (int r = 0; r < m.rowCount(); ++r)
                 m.setBar(r, 99.5, 101.25, 98.0, 1234, -350);
         }},
        {"a bar with no volume", [&] { m.setBar(0, 99.5, 101.25, 98.0, -1, 12'500); }},
        {"Arabic", [&] { setCurrentLocale(QStringLiteral("ar")); }},
        {"a price in Arabic", [&] { prices(3.0); }},
        {"English again", [&] { setCurrentLocale(QStringLiteral("en")); }},
        {"the first row removed", [&] { m.removeRow(0); }},
        {"a row appended",
         [&] {
             WatchlistRow r;
             r.symbol = QStringLiteral("ZB");
             r.last = 103.0;
             r.basis = 99.0;
             r.hasLast = true;
             m.appendRow(r);
         }},
        {"two rows swap their ticks", [&] { sameRowsSwapped(0, 1); }},
        {"prices after the swap", [&] { prices(4.0); }},
    };
    for (const Step& step : steps) {
        step.run();
        WatchlistModel fresh;
        fresh.setRows(rowsOf(m));
        const std::string kept = readAll(m);
        EXPECT_EQ(kept, readAll(fresh)) << step.what;
        // A second read gives the same texts (what a repaint or a wash step shows).
        EXPECT_EQ(readAll(m), kept) << step.what;
    }
}

class WatchlistWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::withStatus(503));
        watchClearSettings();
    }
    void TearDown() override {
        watchClearSettings();
        fixedNowMsRef() = 0;
    }
    testkit::Sandbox sandbox;
    testkit::HttpService service;
};

TEST_F(WatchlistWindowTest, FirstStartMigrationAndNamedLists) {
    {
        WatchlistWindow w(nullptr);
        EXPECT_EQ(w.currentSymbols(), WatchlistWindow::defaultSeedSymbols());
        QSettings s;
        EXPECT_EQ(s.value("watchlist/list_names").toStringList(), QStringList{QStringLiteral("Default")});
        EXPECT_EQ(s.value("watchlist/active_list").toString(), QStringLiteral("Default"));
        EXPECT_EQ(s.value("watchlist/list/Default").toStringList().size(), 21);
    }
    watchClearSettings();
    QSettings().setValue("watchlist/symbols", QStringList{"es", "ES", " aapl"});
    WatchlistWindow w(nullptr);
    EXPECT_EQ(w.currentSymbols(), (QStringList{"ES", "AAPL"}));
    EXPECT_EQ(QSettings().value("watchlist/list/Default").toStringList(), (QStringList{"ES", "AAPL"}));
    EXPECT_EQ(QSettings().value("watchlist/symbols").toStringList().size(), 3) << "the old key stays";

    w.addEdit()->setText(QStringLiteral("btc"));
    w.onAddClicked();
    EXPECT_EQ(w.currentSymbols().last(), QStringLiteral("BTC-PERP"));
    EXPECT_TRUE(w.addEdit()->text().isEmpty());
    w.addEdit()->setText(QStringLiteral("es"));
    w.onAddClicked();
    EXPECT_EQ(w.currentSymbols().size(), 3) << "a listed symbol is not added twice";
    EXPECT_TRUE(w.addEdit()->text().isEmpty());

    w.addList(QStringLiteral("Metals"));
    EXPECT_EQ(w.activeList(), QStringLiteral("Metals"));
    EXPECT_TRUE(w.currentSymbols().isEmpty());
    w.addSymbol(QStringLiteral("gc"));
    w.renameActiveList(QStringLiteral("a/b"));
    w.renameActiveList(QStringLiteral("Default"));
    EXPECT_EQ(w.activeList(), QStringLiteral("Metals"));
    w.renameActiveList(QStringLiteral("Gold"));
    EXPECT_EQ(QSettings().value("watchlist/list/Gold").toStringList(), QStringList{"GC"});
    EXPECT_FALSE(QSettings().contains("watchlist/list/Metals"));
    w.deleteActiveList();
    EXPECT_EQ(w.activeList(), QStringLiteral("Default"));
    EXPECT_EQ(w.currentSymbols(), (QStringList{"ES", "AAPL", "BTC-PERP"}));
    w.deleteActiveList();
    EXPECT_EQ(w.activeList(), QStringLiteral("Default")) << "the last list is never deleted";
}

// The columns fit their texts again after a new price, at once, not after a fading wash, which
// reports its row many times a second and changes no text, nor for a price whose texts the
// columns have measured before or differ from measured ones in their digits alone.
TEST_F(WatchlistWindowTest, OnlyANewTextFitsTheColumnsAgain) {
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"ES"});
    WatchlistWindow w(nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ColumnFit* fit = w.columnFit();
    int64_t now = 1000;
    w.model()->setClock([&] { return now; });
    w.model()->setLast(0, 5000.0);
    const struct {
        const char* what;
        std::function<void()> change;
        qint64 measured;
    } steps[] = {
        {"a new price: the changes take a sign, Last keeps its shape", [&] { w.model()->setLast(0, 5000.25); }, 2},
        {"a fading wash changes no text",
         [&] {
             now = 1100;
             w.model()->onFlashDecay();
             ASSERT_TRUE(w.model()->flashTimerActive()) << "the wash fades on";
         },
         0},
        {"back to a price whose texts were measured", [&] { w.model()->setLast(0, 5000.0); }, 0},
        {"a price not seen yet, its texts shaped as ones measured", [&] { w.model()->setLast(0, 5001.0); }, 0},
        {"a price whose texts have new shapes", [&] { w.model()->setLast(0, 50010.0); }, 3},
    };
    for (const auto& step : steps) {
        const qint64 before = fit->measuredCells();
        step.change();
        EXPECT_EQ(fit->measuredCells() - before, step.measured) << step.what;
    }
}

// The wash fades on its timer only while a row the trader can see flashes: a row below the
// table's shown part, or a table hidden behind another tab, starts no timer; a flash scrolled
// into sight fades on from where it stands, and a flash in sight shows and ends.
TEST_F(WatchlistWindowTest, TheWashFadesOnlyWhereItIsSeen) {
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", WatchlistWindow::defaultSeedSymbols());
    WatchlistWindow w(nullptr);
    w.resize(520, 360);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* view = w.findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    WatchlistModel* m = w.model();
    const int last = m->rowCount() - 1;
    ASSERT_GT(view->rowAt(view->viewport()->height() - 1), 0);
    ASSERT_LT(view->rowAt(view->viewport()->height() - 1), last) << "the last rows lie below the shown part";
    // A cell's wash as painted: the middle pixel of the change cell against the same cell unwashed.
    const auto washOf = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 2));
        return view->viewport()->grab(QRect(cell.center(), QSize(1, 1))).toImage().pixel(0, 0);
    };
    for (int r = 0; r <= last; ++r)
        m->setLast(r, 100.0 + r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->flashTimerActive(); }, 5000)) << "the first prices' washes end";

    const struct {
        const char* what;
        std::function<void()> act;
        bool ticks;
    } steps[] = {
        {"a row below the shown part moves", [&] { m->setLast(last, 200.0); }, false},
        {"it is scrolled into sight mid-flash", [&] { view->scrollToBottom(); }, true},
        {"back at the top, a shown row moves",
         [&] {
             view->scrollToTop();
             m->setLast(0, 300.0);
         },
         true},
        {"the table is hidden behind another tab",
         [&] {
             view->hide();
             m->setLast(0, 301.0);
         },
         false},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m->flashTimerActive(); }, 5000)) << step.what;
        step.act();
        EXPECT_EQ(m->flashTimerActive(), step.ticks) << step.what;
    }
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->flashTimerActive(); }, 5000));
    m->setLast(0, 302.0);
    ASSERT_TRUE(m->flashTimerActive());
    const QRgb washed = washOf(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->flashTimerActive(); }, 5000));
    EXPECT_NE(washOf(0), washed) << "the wash showed and has ended";
}

// A dock holds the watchlist in a scroll area that shows only part of a window it does not
// resize: a flash below that part starts no timer, and the dock grown to show it mid-flash makes
// the wash fade on from where it stands, no event reaching the window itself.
TEST_F(WatchlistWindowTest, AFlashShownByAGrowingDockFadesOn) {
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", WatchlistWindow::defaultSeedSymbols());
    QScrollArea dock;
    dock.resize(520, 200);
    auto* w = new WatchlistWindow(nullptr);
    w->resize(520, 1000);
    dock.setWidget(w);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    auto* view = w->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    WatchlistModel* m = w->model();
    const int last = m->rowCount() - 1;
    const QRect lastCells = view->visualRect(view->model()->index(last, 1));
    ASSERT_GT(lastCells.top(), 300) << "the last row lies below the dock";
    ASSERT_LT(lastCells.bottom(), view->viewport()->height()) << "and inside the table";
    m->setLast(last, 100.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->flashTimerActive(); }, 5000));
    m->setLast(last, 100.25);
    EXPECT_FALSE(m->flashTimerActive()) << "out of sight";
    const QSize windowSize = w->size();
    dock.resize(540, 1060);
    ASSERT_EQ(w->size(), windowSize) << "the dock shows more of the window without resizing it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return m->flashTimerActive(); }, 5000)) << "in sight mid-flash";
}

// Prices leave the rows where the trader's sort put them (the list sorts again only when its head
// is clicked), each row showing its own cells; sorting again then orders them as a fresh sort of
// the same rows does. Unsorted, by the symbol, by the last price and by the change, down.
TEST_F(WatchlistWindowTest, PricesLeaveTheRowsInTheTradersSortWithTheirOwnCells) {
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", WatchlistWindow::defaultSeedSymbols());
    const struct {
        int column;
        Qt::SortOrder order;
    } sorts[] = {{-1, Qt::AscendingOrder}, {0, Qt::AscendingOrder}, {1, Qt::AscendingOrder}, {2, Qt::DescendingOrder}};
    for (const auto& sort : sorts) {
        SCOPED_TRACE(sort.column);
        WatchlistWindow w(nullptr);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QAbstractItemModel* shown = w.table()->model();
        const QStringList symbols = w.currentSymbols();
        const auto price = [](int row, int print) {
            return 1000.0 + row * 250.0 + ((print * 7 + row * 3) % 11 - 5) * 0.25;
        };
        for (int row = 0; row < symbols.size(); ++row)
            ASSERT_TRUE(w.applyTick(symbols[row], price(row, 0)));
        if (sort.column >= 0)
            w.table()->sortByColumn(sort.column, sort.order);
        const auto order = [&] {
            QStringList out;
            for (int r = 0; r < shown->rowCount(); ++r)
                out << shown->index(r, 0).data().toString();
            return out;
        };
        const QStringList sorted = order();
        for (int print = 1; print < 40; ++print)
            for (int row = 0; row < symbols.size(); ++row)
                ASSERT_TRUE(w.applyTick(symbols[(row * 5 + print) % symbols.size()], price(row, print)));
        EXPECT_EQ(order(), sorted) << "no print moves a row";
        for (int r = 0; r < shown->rowCount(); ++r) {
            const int source = w.model()->rowForSymbol(shown->index(r, 0).data().toString());
            for (int c = 0; c < shown->columnCount(); ++c)
                EXPECT_EQ(shown->index(r, c).data(), w.model()->index(source, c).data()) << r << "," << c;
        }
        if (sort.column < 0)
            continue;
        w.table()->sortByColumn(sort.column, sort.order);
        WatchlistSortProxy fresh;
        fresh.setSourceModel(w.model());
        fresh.sort(sort.column, sort.order);
        QStringList freshOrder;
        for (int r = 0; r < fresh.rowCount(); ++r)
            freshOrder << fresh.index(r, 0).data().toString();
        EXPECT_EQ(order(), freshOrder) << "sorted again as a fresh sort";
    }
}

// After each change the columns stand where resizeColumnsToContents would put them, at once,
// though only the changed cells are measured: wider, narrower, the widest cell narrowing, a head wider than
// its cells, rows that come and go, a font and a language change.
TEST_F(WatchlistWindowTest, EachChangeLeavesTheColumnsAsAFullFitWould) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"ES", "NQ", "GC"});
    WatchlistWindow w(nullptr);
    w.resize(520, 360);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* view = w.table();
    WatchlistModel* m = w.model();
    auto* lists = w.findChild<QComboBox*>();
    ASSERT_NE(lists, nullptr);
    const auto widths = [&] {
        QList<int> out;
        for (int c = 0; c < m->columnCount(); ++c)
            out.append(view->columnWidth(c));
        return out;
    };
    const struct {
        const char* what;
        bool moves; // whether the widths must differ from the step before
        std::function<void()> change;
    } steps[] = {
        {"first prices", true,
         [&] {
             m->setLast(0, 5001.25);
             m->setLast(1, 21010.5);
             m->setLast(2, 2410.1);
         }},
        {"a wider price", true, [&] { m->setLast(0, 1234567.25); }},
        {"a narrower price in another row", false, [&] { m->setLast(1, 2.5); }},
        {"the widest price narrowing", true, [&] { m->setLast(0, 5002.5); }},
        {"a bar wider than its heads", true, [&] { m->setBar(2, 1234567.5, 1234568.5, 1234566.5, 5, 1); }},
        {"the bar back under its heads", true, [&] { m->setBar(2, 1, 2, 0.5, 5, 1); }},
        {"a new row with a wider symbol", true, [&] { w.addSymbol(QStringLiteral("WWWWWWWWWWWW")); }},
        {"the widest row removed", true, [&] { m->removeRow(m->rowForSymbol(QStringLiteral("WWWWWWWWWWWW"))); }},
        {"a row above the widest removed right after a price", true,
         [&] {
             m->setLast(2, 987654.5);
             m->removeRow(0);
         }},
        {"the widest price narrowing after the rows moved", true, [&] { m->setLast(1, 2411.5); }},
        {"a larger font", true,
         [&] {
             QFont f = w.font();
             f.setPointSizeF(f.pointSizeF() + 4);
             w.setFont(f);
         }},
        {"a language change", true,
         [&] {
             setCurrentLocale(QStringLiteral("de"));
             // The switch repaints the window, and the chooser names its lists anew.
             w.update();
             ASSERT_TRUE(QTest::qWaitFor([&] { return lists->itemText(0) == QStringLiteral("Standard"); }, 5000));
         }},
    };
    QList<int> before = widths();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // At once: no fit waits for a later turn.
        const QList<int> fitted = widths();
        view->resizeColumnsToContents();
        EXPECT_EQ(fitted, widths()) << "as the full fit";
        if (step.moves)
            EXPECT_NE(fitted, before) << "the step changes a width";
        else
            EXPECT_EQ(fitted, before);
        before = widths();
    }
}

// A price whose texts differ from ones the columns measured only in their digits measures
// nothing, where the font lays every digit alike; a text of a new shape is measured and may widen
// its column. In a font whose digits differ in width every new text is measured. After each step
// the columns stand where the full fit puts them.
TEST_F(WatchlistWindowTest, APriceShapedAsOneMeasuredMeasuresNothing) {
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"ES", "NQ", "6E"});
    WatchlistWindow w(nullptr);
    w.resize(520, 360);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* view = w.table();
    WatchlistModel* m = w.model();
    ColumnFit* fit = w.columnFit();
    const auto unevenDigits = [](const QString& family) {
        QFont f(family);
        f.setPointSize(10);
        const QFontMetricsF metrics(f);
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (metrics.horizontalAdvance(QChar(d)) != metrics.horizontalAdvance(QLatin1Char('0')))
                return true;
        return false;
    };
    QString uneven;
    for (const QString& family : QFontDatabase::families())
        if (uneven.isEmpty() && unevenDigits(family))
            uneven = family;
    SCOPED_TRACE("digits of differing widths in " + uneven.toStdString());
    const auto widths = [&] {
        QList<int> out;
        for (int c = 0; c < m->columnCount(); ++c)
            out.append(view->columnWidth(c));
        return out;
    };
    m->setLast(0, 5000.0);
    m->setLast(1, 21000.0);
    m->setLast(2, 1.0825);
    const struct {
        const char* what;
        std::function<void()> change;
        qint64 measured; // -1: any
    } steps[] = {
        {"first moves: the changes take their signs",
         [&] {
             m->setLast(0, 5000.25);
             m->setLast(1, 21000.5);
         },
         -1},
        {"other digits, and the first move of 6E",
         [&] {
             m->setLast(0, 5003.75);
             m->setLast(1, 21004.25);
             m->setLast(2, 1.0826);
         },
         -1},
        {"more of the same shapes",
         [&] {
             m->setLast(0, 5001.5);
             m->setLast(1, 21009.75);
             m->setLast(2, 1.0827);
         },
         0},
        {"a price two digits longer, wider", [&] { m->setLast(0, 150001.5); }, 3},
        {"back under the others' width, of a shape measured", [&] { m->setLast(0, 5002.25); }, 0},
        {"a bar of prices shaped as the last ones", [&] { m->setBar(0, 5001.25, 5003.5, 5000.75, 1200, 35); }, -1},
        {"another bar, the same shapes", [&] { m->setBar(0, 5002.25, 5004.5, 5001.75, 1300, 45); }, 0},
        {"a font whose digits differ in width",
         [&] {
             if (uneven.isEmpty())
                 return;
             QFont f(uneven);
             f.setPointSize(11);
             w.setFont(f);
         },
         -1},
        {"there, a price of a shape measured", [&] { m->setLast(0, 5004.75); }, uneven.isEmpty() ? -1 : 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const qint64 before = fit->measuredCells();
        step.change();
        if (step.measured >= 0)
            EXPECT_EQ(fit->measuredCells() - before, step.measured) << "cells measured";
        const QList<int> fitted = widths();
        view->resizeColumnsToContents();
        EXPECT_EQ(fitted, widths()) << "as the full fit";
    }
    EXPECT_FALSE(uneven.isEmpty()) << "no installed font has digits of differing widths";
}

// A new price measures the cells it changed, not every row of the list.
TEST_F(WatchlistWindowTest, APriceMeasuresOnlyTheCellsItChanged) {
    WatchlistWindow w(nullptr);
    ASSERT_EQ(w.model()->rowCount(), WatchlistWindow::defaultSeedSymbols().size());
    ColumnFit* fit = w.columnFit();
    w.model()->setLast(3, 2210.5);
    const qint64 before = fit->measuredCells();
    // Each price a digit longer, so its texts take shapes not measured before.
    w.model()->setLast(3, 22100.5);
    w.model()->setLast(3, 221000.5);
    EXPECT_EQ(fit->measuredCells() - before, 6) << "Last, Chg and %Chg of one row, for each new price";
}

// The trader's watchlist at the size it opens: a print whose texts keep the shapes its cells had
// (only their digits move) keeps their widths without looking a text up, as a repeated price, a
// wash step or a bar of the same shapes do; a text of another shape (a change turning from up to
// down, a figure a digit longer) is looked up. After every step, a sort, a filter, a language and
// a theme change among them, the columns stand where the full fit puts them.
TEST_F(WatchlistWindowTest, APrintOfTheShapesItsCellsHadLooksNoTextUp) {
    const testkit::TraderLook look;
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
            panelshots::look(Theme::Dark);
        }
    } restore;
    WatchlistWindow w(nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* view = w.table();
    auto* shown = qobject_cast<QSortFilterProxyModel*>(view->model());
    ASSERT_NE(shown, nullptr);
    auto* lists = w.findChild<QComboBox*>();
    ASSERT_NE(lists, nullptr);
    WatchlistModel* m = w.model();
    ColumnFit* fit = w.columnFit();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    const QStringList symbols = w.currentSymbols();
    ASSERT_EQ(symbols.size(), WatchlistWindow::defaultSeedSymbols().size());
    const auto level = [](int row) { return 1000.0 + row * 250.0; };
    // Every row `up` whole points over its level (its first price, and so its reference).
    const auto prints = [&](double up) {
        now += 40;
        for (int r = 0; r < symbols.size(); ++r)
            ASSERT_TRUE(w.applyTick(symbols[r], level(r) + up));
    };
    const auto widths = [&] {
        QList<int> out;
        for (int c = 0; c < m->columnCount(); ++c)
            out.append(view->columnWidth(c));
        return out;
    };
    const struct {
        const char* what;
        std::function<void()> change;
        qint64 lookedUp; // -1: any
    } steps[] = {
        {"first prices", [&] { prints(0); }, -1},
        {"up a point: the changes take their signs, Last keeps its shape", [&] { prints(1); }, 2 * 21},
        {"up two points, the same shapes", [&] { prints(2); }, 0},
        {"up three points, the same shapes", [&] { prints(3); }, 0},
        {"the same prices again", [&] { prints(3); }, 0},
        {"a wash step",
         [&] {
             now += 100;
             m->onFlashDecay();
         },
         0},
        {"bars", [&] { m->setBar(0, 1001.25, 1004.5, 1000.75, 1200, 35); }, -1},
        {"a bar of the same shapes", [&] { m->setBar(0, 1002.25, 1005.5, 1001.75, 1300, 45); }, 0},
        {"one change the widest", [&] { ASSERT_TRUE(w.applyTick(symbols[0], level(0) + 123)); }, -1},
        {"the widest change turning down, as long: each text of another shape",
         [&] { ASSERT_TRUE(w.applyTick(symbols[0], level(0) - 123)); }, 3},
        {"a far wider figure",
         [&] {
             const int before = view->columnWidth(1);
             ASSERT_TRUE(w.applyTick(symbols[1], 987654321.25));
             ASSERT_GT(view->columnWidth(1), before) << "the figure widens its column";
         },
         -1},
        {"both back among the others", [&] { prints(3); }, -1},
        {"sorted by the change", [&] { view->sortByColumn(2, Qt::DescendingOrder); }, -1},
        {"sorted, up four points, the same shapes", [&] { prints(4); }, 0},
        {"the rows filtered to the metals",
         [&] {
             shown->setFilterRegularExpression(QStringLiteral("^(GC|SI)$"));
             ASSERT_EQ(shown->rowCount(), 2);
         },
         -1},
        {"filtered, up five points, the same shapes", [&] { prints(5); }, 0},
        {"the filter lifted", [&] { shown->setFilterRegularExpression(QString()); }, -1},
        {"German",
         [&] {
             setCurrentLocale(QStringLiteral("de"));
             // The switch repaints the window, and the chooser names its lists anew.
             w.update();
             ASSERT_TRUE(QTest::qWaitFor([&] { return lists->itemText(0) == QStringLiteral("Standard"); }, 5000));
         },
         -1},
        {"in German, up six points, the same shapes", [&] { prints(6); }, 0},
        {"the light theme",
         [&] {
             const qint64 before = fit->measuredCells();
             panelshots::look(Theme::Light);
             ASSERT_GT(fit->measuredCells(), before) << "the new sheet fits every cell anew";
         },
         -1},
        {"in the light theme, up seven points, the same shapes", [&] { prints(7); }, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const qint64 before = fit->lookedUpCells();
        step.change();
        if (step.lookedUp >= 0)
            EXPECT_EQ(fit->lookedUpCells() - before, step.lookedUp) << "cells looked up";
        const QList<int> fitted = widths();
        view->resizeColumnsToContents();
        EXPECT_EQ(fitted, widths()) << "as the full fit";
    }
}

TEST_F(WatchlistWindowTest, PrintsBeatPolledQuotesAndTheStatusLine) {
    fixedNowMsRef() = 1765900800000;
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"ES", "NQ"});
    service.setReply(QStringLiteral("/api/panels/batch-quote"),
                     HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5001.25,"prev_close":4990,"open":4995,)"
                                     R"("high":5005,"low":4988,"volume":120000},{"symbol":"NQ","last":21010,)"
                                     R"("prev_close":21000},{"symbol":"CL","last":70}]})"));
    WatchlistWindow w(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.model()->rowAt(0)->hasLast; }, 5000)) << "quotes from the service";
    const auto reqs = service.requestsFor(QStringLiteral("/api/panels/batch-quote"));
    ASSERT_FALSE(reqs.isEmpty());
    EXPECT_EQ(reqs.front().queryItem(QStringLiteral("symbols")), QStringLiteral("ES,NQ"));
    EXPECT_DOUBLE_EQ(w.model()->rowAt(0)->last, 5001.25);
    EXPECT_DOUBLE_EQ(w.model()->rowAt(0)->basis, 4990.0);
    EXPECT_TRUE(w.statusLabel()->text().startsWith(
        QStringLiteral("2 symbols — sign in for futures, crypto streams free   |   as of ")));

    EXPECT_FALSE(w.applyTick(QStringLiteral("CL"), 70.0));
    EXPECT_TRUE(w.applyTick(QStringLiteral("ES"), 0.0));
    EXPECT_EQ(w.tickCount(), 0);
    EXPECT_TRUE(w.applyTick(QStringLiteral("ES"), 5002.0));
    EXPECT_EQ(w.tickCount(), 1);
    // The next poll's last no longer replaces the printed one.
    w.onQuotes(R"({"quotes":[{"symbol":"ES","last":4000,"prev_close":4980}]})");
    EXPECT_DOUBLE_EQ(w.model()->rowAt(0)->last, 5002.0);
    EXPECT_DOUBLE_EQ(w.model()->rowAt(0)->basis, 4980.0) << "the reference price still is";
    EXPECT_TRUE(w.statusLabel()->text().startsWith(QStringLiteral("2 symbols   |   as of ")));
    EXPECT_TRUE(w.statusLabel()->text().endsWith(QStringLiteral("   |   Ticks: 1")));
    w.onQuotes("[1]");
    EXPECT_TRUE(w.statusLabel()->text().endsWith(QStringLiteral("   |   Quotes STALE — bad json")));

    w.resize(520, 360);
    panelshots::saveBoth(w, QStringLiteral("watchlist"));
}

// Crude quoted and printed below zero fills its row as any other: its last, change and reference
// there, its bar's figures, and a rise from -10 to -5 reads +50 %, not -50 %. A share's print
// below zero is still no print.
TEST_F(WatchlistWindowTest, CrudeBelowZeroFillsItsRowAndAShareBelowZeroDoesNot) {
    fixedNowMsRef() = 1765900800000;
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"CLM6", "AAPL"});
    service.setReply(QStringLiteral("/api/panels/batch-quote"),
                     HttpReply::json(R"({"quotes":[{"symbol":"CLM6","last":-12.4,"prev_close":-10,"open":-10.1,)"
                                     R"("high":-9.8,"low":-12.9,"volume":5000},)"
                                     R"({"symbol":"AAPL","last":150,"prev_close":149}]})"));
    WatchlistWindow w(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.model()->rowAt(1)->hasLast; }, 5000)) << "quotes from the service";
    const auto cells = [&](int row) {
        QStringList out;
        for (int col = 1; col <= 6; ++col)
            out << w.model()->data(w.model()->index(row, col), Qt::DisplayRole).toString();
        return out.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(cells(0), "-12.40 -2.40 -24.00% -10.10 -9.80 -12.90");
    ASSERT_TRUE(w.applyTick(QStringLiteral("CLM6"), -5.00));
    EXPECT_EQ(w.tickCount(), 1);
    EXPECT_EQ(cells(0), "-5.00 +5.00 +50.00% -10.10 -9.80 -12.90");
    EXPECT_TRUE(w.applyTick(QStringLiteral("AAPL"), -1.00));
    EXPECT_EQ(w.tickCount(), 1) << "a share's figure below zero counted as a print";
    EXPECT_DOUBLE_EQ(w.model()->rowAt(1)->last, 150.0);
}

// The change column runs from the previous trading day's close of each symbol, read from the
// engine's bars across the 18:00 New York reopen and the UTC midnight (Monday 4 January, winter
// time): ES at 21:00 New York against Monday's 16:59 close, not the evening's first bars; a share's
// evening bar past 20:00 New York still Monday's, against Friday's close.
TEST_F(WatchlistWindowTest, TheChangeRunsFromTheSymbolsPreviousTradingDaysClose) {
    fixedNowMsRef() = newYorkMs(QDate(2027, 1, 4), QTime(21, 1));
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"ES", "AAPL"});
    const QDate fri(2027, 1, 1), mon(2027, 1, 4);
    EngineHandle engine;
    const auto ingest = [&](const char* symbol, const std::vector<testkit::NyClose>& closes) {
        engine.ingestBars(EngineHandle::seedForKey(QString::fromLatin1(symbol)), testkit::nyCloseBars(closes));
    };
    ingest("ES", {{mon, QTime(16, 59), 5000}, {mon, QTime(18, 0), 5010}, {mon, QTime(18, 59), 5020}, {mon, QTime(21, 0), 5030}});
    ingest("AAPL", {{fri, QTime(16, 0), 180}, {mon, QTime(15, 59), 200}, {mon, QTime(19, 30), 210}});
    WatchlistWindow w(&engine);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_NE(w.model()->rowAt(0), nullptr);
    ASSERT_NE(w.model()->rowAt(1), nullptr);
    EXPECT_DOUBLE_EQ(w.model()->rowAt(0)->basis, 5000) << "ES: Monday's close";
    EXPECT_DOUBLE_EQ(w.model()->rowAt(1)->basis, 180) << "AAPL: Friday's close";
}

// At the narrowest the window goes the status line still keeps to one line, whatever its second's
// text says: the line and the table above it keep their heights while the text grows past the room
// and shrinks back. A cut text keeps its count and its last part in sight, and reads whole in the
// tool tip.
TEST_F(WatchlistWindowTest, TheStatusLineKeepsOneLineAndTheTableItsHeightAtTheNarrowestWidth) {
    bool cut = false, whole = false;
    // At the narrowest every step's line is cut; at the width of the panel's earlier floor the
    // shorter lines read whole.
    for (const int width : {WatchlistWindow(nullptr).minimumWidth(), 440}) {
        SCOPED_TRACE(width);
        WatchlistWindow w(nullptr);
        w.resize(width, 1);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QLabel* status = w.statusLabel();
        // The service refuses the first poll; its answer is in before the steps write the line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().contains(QStringLiteral("Quotes STALE")); }))
            << status->text().toStdString();
        const auto shownText = [status] {
            const auto* line = qobject_cast<const OneLineLabel*>(status);
            return line ? line->shownText() : status->text();
        };
        const struct {
            const char* what;
            std::function<void()> act;
            const char* last; // the text's last part
        } steps[] = {
            {"a readable reply", [&] { w.onQuotes(R"({"quotes":[]})"); }, "   |   Ticks: 0"},
            {"a print for a listed symbol", [&] { w.applyTick(QStringLiteral("ES"), 5002.0); }, "   |   Ticks: 1"},
            {"an unreadable reply", [&] { w.onQuotes("[1]"); }, "   |   Quotes STALE — bad json"},
            {"a readable reply again", [&] { w.onQuotes(R"({"quotes":[]})"); }, "   |   Ticks: 1"},
        };
        int lineHeight = -1, tableHeight = -1;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            w.updateStatus();
            testkit::landPaints(w);
            ASSERT_TRUE(status->text().endsWith(QString::fromUtf8(step.last))) << status->text().toStdString();
            if (lineHeight < 0) {
                lineHeight = status->height();
                tableHeight = w.table()->height();
            }
            EXPECT_EQ(status->height(), lineHeight);
            EXPECT_EQ(w.table()->height(), tableHeight);
            EXPECT_LT(status->height(), 2 * status->fontMetrics().lineSpacing()) << "one line";
            const QString shown = shownText();
            if (shown == status->text()) {
                whole = true;
                continue;
            }
            cut = true;
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(shown.startsWith(QStringLiteral("21 symbols"))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(status->text().right(8))) << shown.toStdString();
            EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->contentsRect().width());
        }
    }
    ASSERT_TRUE(cut && whole) << "the fixture needs texts both wider and narrower than the line";
}

// The figures read the language once after each change of it, not for every text, and still read
// what a fresh model writes in each language: held left to right in Arabic, plain elsewhere.
TEST(WatchlistModel, FiguresReadTheLanguageOnceAfterEachChange) {
    testkit::Sandbox sandbox;
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    QVector<WatchlistRow> rows;
    for (const char* symbol : {"ES", "NQ"}) {
        WatchlistRow r;
        r.symbol = QString::fromLatin1(symbol);
        r.basis = 5000.0;
        rows.append(r);
    }
    WatchlistModel m;
    m.setRows(rows);
    m.setLast(0, 5009.5);
    m.setLast(1, 4990.25);
    m.setBar(0, 5001.0, 5012.0, 4998.5, 1234, -350);
    const auto readAll = [](const QAbstractItemModel& model) {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                texts.append(model.index(r, c).data().toString());
        return texts.join(QStringLiteral(" | "));
    };
    (void)readAll(m); // the first read learns the language
    struct Step {
        const char* what;
        const char* locale; // set before the reads; nullptr keeps the language
        bool held;          // figures held left to right
    } const steps[] = {
        {"English", nullptr, false},
        {"Arabic", "ar", true},
        {"Arabic, read again", nullptr, true},
        {"English again", "en", false},
        {"German", "de", false},
        {"German set again", "de", false},
        {"Arabic after German", "ar", true},
        {"a print in Arabic", nullptr, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.locale)
            setCurrentLocale(QString::fromLatin1(step.locale));
        if (!step.locale && step.held)
            m.setLast(0, 5010.75);
        const quint64 reads = m.localeReads();
        const QString kept = readAll(m);
        EXPECT_EQ(readAll(m), kept) << "a second read";
        WatchlistModel fresh;
        QVector<WatchlistRow> now;
        for (int r = 0; r < m.rowCount(); ++r)
            now.append(*m.rowAt(r));
        fresh.setRows(now);
        EXPECT_EQ(kept.toStdString(), readAll(fresh).toStdString());
        EXPECT_EQ(kept.contains(QChar(0x2066)), step.held) << kept.toStdString();
        EXPECT_EQ(m.localeReads() - reads, step.locale ? 1u : 0u)
            << "the language is read once after it was set, and not again while it stays";
    }
}

// In Arabic the window reads right to left, and a change still paints as the figure it is:
// the sign left of the digits ("+19.50", never "19.50+").
TEST_F(WatchlistWindowTest, AnArabicChangePaintsItsSignLeftOfTheDigits) {
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"ES"});
    setCurrentLocale(QStringLiteral("ar"));
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    ASSERT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    WatchlistWindow w(nullptr);
    w.resize(520, 360);
    w.onQuotes(R"({"quotes":[{"symbol":"ES","last":5009.5,"prev_close":4990}]})");
    ASSERT_TRUE(w.model()->rowAt(0)->hasLast);
    auto* view = w.findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const QModelIndex change = view->model()->index(0, 2);
    ASSERT_EQ(view->model()->data(change, WatchlistModel::kRawRole).toDouble(), 19.5);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Past the flash of the first price, so the cell shows its plain background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.model()->flashTimerActive(); }, 5000));
    const QRect cell = view->visualRect(change);
    ASSERT_TRUE(cell.isValid());
    const QImage picture = view->viewport()->grab(cell.adjusted(1, 1, -1, -1)).toImage();
    const std::vector<QRect> runs = testkit::glyphRuns(picture, picture.pixel(0, 0));
    ASSERT_GE(runs.size(), 5u) << "+19.50 is five glyphs and a point";
    // The plus is shorter than the digits and starts below their top.
    const QRect first = runs.front();
    const QRect last = runs.back();
    EXPECT_LT(first.height(), last.height()) << "the leftmost glyph is the sign";
    EXPECT_GT(first.top(), last.top()) << "the sign stands inside the digits' height";
    panelshots::keep(w.grab().toImage(), QStringLiteral("watchlist-ar.png"));
}

// The pinned copy of the symbol column lies over the symbol column, left to right and right to
// left alike: in Arabic it stands at the view's right edge and leaves the last columns in sight.
TEST_F(WatchlistWindowTest, ThePinnedSymbolColumnCoversTheSymbolColumnInEitherDirection) {
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"ES", "NQ"});
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        WatchlistWindow w(nullptr);
        w.resize(900, 360);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto* pinned = w.findChild<QTableView*>(QStringLiteral("frozenColumnView"));
        ASSERT_NE(pinned, nullptr);
        auto* view = qobject_cast<QTableView*>(pinned->parentWidget());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->isRightToLeft(), QLatin1String(code) == QLatin1String("ar"));
        // Where the view itself paints its symbol column and its last column, in its own pixels.
        const auto inView = [&](int column) {
            return view->visualRect(view->model()->index(0, column)).translated(view->viewport()->pos());
        };
        const QRect symbols = inView(0);
        EXPECT_EQ(pinned->geometry().left(), symbols.left());
        EXPECT_EQ(pinned->geometry().right(), symbols.right());
        EXPECT_FALSE(pinned->geometry().intersects(inView(8))) << "the delta column stays in sight";
    }
}

// The pinned copy of the symbol column runs from the head's top to the foot of the rows' viewport
// whatever size the table takes, so scrolled sideways it still shows the symbols and not the
// column scrolled under it: shown, made taller, made shorter, in either direction.
TEST_F(WatchlistWindowTest, ThePinnedSymbolColumnRunsTheTablesHeightAsItIsResized) {
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", WatchlistWindow::defaultSeedSymbols());
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    const QSize sizes[] = {{520, 360}, {520, 640}, {480, 300}};
    for (const char* code : {"en", "ar"}) {
        setCurrentLocale(QString::fromLatin1(code));
        WatchlistWindow w(nullptr);
        auto* pinned = w.findChild<QTableView*>(QStringLiteral("frozenColumnView"));
        ASSERT_NE(pinned, nullptr);
        QTableView* view = w.table();
        for (const QSize& size : sizes) {
            SCOPED_TRACE(::testing::Message() << code << " " << size.width() << "x" << size.height());
            w.resize(size);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            QCoreApplication::sendPostedEvents();
            const QRect rows = view->viewport()->geometry();
            EXPECT_EQ(pinned->geometry().top(), view->horizontalHeader()->geometry().top());
            EXPECT_EQ(pinned->geometry().bottom(), rows.bottom()) << "the rows' viewport ends at " << rows.bottom();
            EXPECT_EQ(pinned->viewport()->height(), rows.height());
        }
    }
}

// The list the program made before the trader named anything shows its name in the trader's
// language and keeps "Default" in the store; a list the trader named, "Default" included, shows
// the name as typed. Choosing a list by its shown name opens the stored one.
TEST_F(WatchlistWindowTest, TheProgramsListNameReadsInTheTradersLanguage) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    enum Store { Fresh, FromBefore, TraderTyped };
    const struct {
        const char* locale;
        Store store;
        const char* shown;
    } cases[] = {
        {"ja", Fresh, "\u30c7\u30d5\u30a9\u30eb\u30c8"},
        {"ar", Fresh, "\u0627\u0644\u0627\u0641\u062a\u0631\u0627\u0636\u064a\u0629"},
        {"de", FromBefore, "Standard"},
        {"ja", TraderTyped, "Default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.locale << " store " << int(c.store));
        watchClearSettings();
        if (c.store != Fresh) {
            QSettings().setValue("watchlist/list_names", QStringList{"Default", "Gold"});
            QSettings().setValue("watchlist/active_list", "Gold");
            QSettings().setValue("watchlist/list/Default", QStringList{"ES"});
            QSettings().setValue("watchlist/list/Gold", QStringList{"GC"});
        }
        setCurrentLocale(QString::fromLatin1(c.locale));
        WatchlistWindow w(nullptr);
        if (c.store == TraderTyped) {
            w.switchToList(QStringLiteral("Default"));
            w.deleteActiveList();
            ASSERT_EQ(w.activeList(), QStringLiteral("Gold"));
            w.renameActiveList(QStringLiteral("Default"));
            ASSERT_EQ(w.activeList(), QStringLiteral("Default"));
            w.addList(QStringLiteral("Gold"));
        }
        auto* lists = w.findChild<QComboBox*>();
        ASSERT_NE(lists, nullptr);
        QStringList shown;
        for (int i = 0; i < lists->count(); ++i)
            shown << lists->itemText(i);
        const int item = lists->findData(QStringLiteral("Default"));
        ASSERT_GE(item, 0) << shown.join('|').toStdString();
        EXPECT_EQ(lists->itemText(item), QString::fromUtf8(c.shown)) << shown.join('|').toStdString();
        EXPECT_TRUE(QSettings().value("watchlist/list_names").toStringList().contains(QStringLiteral("Default")))
            << "the stored name stays English";
        if (c.store != Fresh) {
            EXPECT_TRUE(shown.contains(QStringLiteral("Gold"))) << "the trader's own name is never looked up";
            lists->setCurrentIndex(item == 0 ? 1 : 0);
            lists->setCurrentIndex(item);
            EXPECT_EQ(w.activeList(), QStringLiteral("Default")) << "the shown name opens the stored list";
            EXPECT_EQ(QSettings().value("watchlist/active_list").toString(), QStringLiteral("Default"));
        }
    }
}

// What the terminal's language switch does to an open window: the new language is set and
// every widget of every window is repainted; nothing is rebuilt.
void watchSwitchLanguageLive(const char* code) {
    setCurrentLocale(QString::fromLatin1(code));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        top->update();
        for (QWidget* child : top->findChildren<QWidget*>())
            child->update();
    }
}

// A switch of language while the window is open renames the program's list in the chooser at
// once, keeps the list that is chosen and leaves the trader's own list as typed.
TEST_F(WatchlistWindowTest, TheListChooserFollowsALanguageSwitchWhileOpen) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    const struct {
        const char* from;
        const char* to;
        const char* active;
        const char* before;
        const char* after;
    } cases[] = {
        {"en", "de", "Default", "Default", "Standard"},
        {"ja", "en", "Gold", "\u30c7\u30d5\u30a9\u30eb\u30c8", "Default"},
        {"de", "ja", "Gold", "Standard", "\u30c7\u30d5\u30a9\u30eb\u30c8"},
        {"ja", "ar", "Default", "\u30c7\u30d5\u30a9\u30eb\u30c8",
         "\u0627\u0644\u0627\u0641\u062a\u0631\u0627\u0636\u064a\u0629"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to << ", " << c.active << " chosen");
        watchClearSettings();
        setCurrentLocale(QString::fromLatin1(c.from));
        WatchlistWindow w(nullptr);
        w.addList(QStringLiteral("Gold"));
        auto* lists = w.findChild<QComboBox*>();
        ASSERT_NE(lists, nullptr);
        const int builtIn = lists->findData(QStringLiteral("Default"));
        const int own = lists->findData(QStringLiteral("Gold"));
        ASSERT_GE(builtIn, 0);
        ASSERT_GE(own, 0);
        lists->setCurrentIndex(lists->findData(QString::fromLatin1(c.active)));
        ASSERT_EQ(w.activeList(), QString::fromLatin1(c.active));
        w.resize(520, 360);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_EQ(lists->itemText(builtIn), QString::fromUtf8(c.before));

        watchSwitchLanguageLive(c.to);
        EXPECT_TRUE(QTest::qWaitFor([&] { return lists->itemText(builtIn) == QString::fromUtf8(c.after); }, 5000))
            << "shows " << lists->itemText(builtIn).toStdString();
        EXPECT_EQ(lists->itemText(own), QStringLiteral("Gold")) << "the trader's own name is never looked up";
        EXPECT_EQ(lists->currentData().toString(), QString::fromLatin1(c.active)) << "the chosen list stays chosen";
        EXPECT_EQ(w.activeList(), QString::fromLatin1(c.active));
        EXPECT_EQ(QSettings().value("watchlist/active_list").toString(), QString::fromLatin1(c.active));
        EXPECT_EQ(QSettings().value("watchlist/list_names").toStringList(), (QStringList{"Default", "Gold"}))
            << "the stored names stay as they were";
        // What the chooser paints is its current list's name in the new language.
        const testing_support::RecordedTexts rendered = testing_support::renderedTexts(*lists);
        const QString chosenName =
            QString::fromUtf8(QLatin1String(c.active) == QLatin1String("Default") ? c.after : "Gold");
        EXPECT_TRUE(rendered.says(chosenName)) << rendered.all().join('|').toStdString();
        panelshots::keep(
            w.grab().toImage(),
            QStringLiteral("watchlist-switched-%1-to-%2.png").arg(QLatin1String(c.from), QLatin1String(c.to)));
        w.hide();
    }
}

// The manage menu names the chosen list as the chooser does: the program's list in the trader's
// language, a list the trader named as typed; the rename prompt offers that same name, and
// taking it back unchanged renames nothing.
TEST_F(WatchlistWindowTest, TheManageMenuNamesTheListAsTheChooserShowsIt) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    const struct {
        const char* locale;
        const char* active;
        const char* rename;
        const char* remove;
        const char* offered;
    } cases[] = {
        {"ja", "Default", "\"\u30c7\u30d5\u30a9\u30eb\u30c8\" \u306e\u540d\u524d\u3092\u5909\u66f4\u2026",
         "\"\u30c7\u30d5\u30a9\u30eb\u30c8\" \u3092\u524a\u9664", "\u30c7\u30d5\u30a9\u30eb\u30c8"},
        {"de", "Default", "\u201eStandard\u201c umbenennen\u2026", "\u201eStandard\u201c l\u00f6schen", "Standard"},
        {"ja", "Gold", "\"Gold\" \u306e\u540d\u524d\u3092\u5909\u66f4\u2026", "\"Gold\" \u3092\u524a\u9664", "Gold"},
        {"en", "Default", "Rename \"Default\"\u2026", "Delete \"Default\"", "Default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.locale << ", " << c.active << " chosen");
        watchClearSettings();
        setCurrentLocale(QString::fromLatin1(c.locale));
        WatchlistWindow w(nullptr);
        w.addList(QStringLiteral("Gold"));
        auto* lists = w.findChild<QComboBox*>();
        ASSERT_NE(lists, nullptr);
        lists->setCurrentIndex(lists->findData(QString::fromLatin1(c.active)));
        ASSERT_EQ(w.activeList(), QString::fromLatin1(c.active));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QPushButton* manage = nullptr;
        for (auto* b : w.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("\u2026"))
                manage = b;
        ASSERT_NE(manage, nullptr);

        // The menu as it opens: its entries are read, then Rename is chosen; the prompt as it
        // opens: its offered name is read, then it is taken unchanged.
        QStringList entries;
        bool deleteEnabled = false;
        QString offered;
        WatchPopupCatcher catcher([&](QWidget* shown) {
            if (auto* menu = qobject_cast<QMenu*>(shown)) {
                const QList<QAction*> actions = menu->actions();
                for (QAction* a : actions)
                    entries << a->text();
                if (actions.size() == 2)
                    deleteEnabled = actions[1]->isEnabled();
                QTimer::singleShot(0, menu, [menu, first = actions.value(0)] {
                    menu->setActiveAction(first);
                    QTest::keyClick(menu, Qt::Key_Return);
                });
            } else if (auto* dialog = qobject_cast<QDialog*>(shown)) {
                if (auto* edit = dialog->findChild<QLineEdit*>())
                    offered = edit->text();
                QTimer::singleShot(0, dialog, &QDialog::accept);
            }
        });
        qApp->installEventFilter(&catcher);
        QTest::mouseClick(manage, Qt::LeftButton);
        qApp->removeEventFilter(&catcher);

        EXPECT_EQ(entries.join(QLatin1Char('|')).toStdString(), std::string(c.rename) + "|" + c.remove);
        EXPECT_TRUE(deleteEnabled) << "with two lists the program's list may go too";
        EXPECT_EQ(offered.toStdString(), std::string(c.offered));
        EXPECT_EQ(w.activeList(), QString::fromLatin1(c.active)) << "the name taken back unchanged renames nothing";
        EXPECT_EQ(QSettings().value("watchlist/list_names").toStringList(), (QStringList{"Default", "Gold"}));
        w.hide();
    }
}

} // namespace

// "Last" is shown as it stands in every language, the other heads through the lookup; the same
// holds for the positions table beside it.
TEST(WatchlistModel, LastStaysAsItStandsWhileTheOtherHeadsTranslate) {
    testkit::Sandbox sandbox;
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("Last"), QStringLiteral("Letzter")},
                                    {QStringLiteral("Symbol"), QStringLiteral("Kürzel")},
                                    {QStringLiteral("Qty"), QStringLiteral("Menge")}}}});
    setCurrentLocale(QStringLiteral("de"));
    WatchlistModel watch;
    PositionsModel positions(nullptr);
    EXPECT_EQ(watch.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Last"));
    EXPECT_EQ(watch.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kürzel"));
    EXPECT_EQ(positions.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Last"));
    EXPECT_EQ(positions.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Menge"));
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    QSettings().remove(QStringLiteral("prefs/language"));
}
