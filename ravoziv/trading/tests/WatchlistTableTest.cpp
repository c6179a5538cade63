// What the watchlist repaints and what it shows: a price or a wash step repaints the cells it
// changes and nothing behind them; what the screen keeps after a run of prices, tints, bars, picks,
// scrolls and wash steps is the watchlist drawn whole, in both looks and both directions; its
// washes and the positions' wake the flash timers once a frame, on the same frames; the
// status line a dock cuts away keeps still and reads right when it comes into sight; the option
// its cells start from is kept, and follows everything it is read from.
#include "trading/panels/WatchlistTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "KeptPictures.h"
#include "KeptScreen.h"
#include "LocaleScope.h"
#include "PaintCount.h"
#include "PanelShots.h"
#include "Sandbox.h"
#include "TraderLook.h"
#include "WashRun.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "selftest/FixedClock.h"
#include "trading/panels/ColoredPnlDelegate.h"
#include "trading/panels/LiveTable.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/panels/WashSteps.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/WatchlistWindow.h"

using namespace quorvane;
using testkit::HttpReply;

namespace {

using testkit::differ;
using testkit::Difference;
using testkit::drawnWhole;
using testkit::landPaints;

class WatchlistTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::withStatus(503));
        QSettings().remove(QStringLiteral("watchlist"));
    }
    void TearDown() override {
        QSettings().remove(QStringLiteral("watchlist"));
        fixedNowMsRef() = 0;
    }
    static void listOf(const QStringList& symbols) {
        QSettings().setValue("watchlist/list_names", QStringList{"Default"});
        QSettings().setValue("watchlist/active_list", "Default");
        QSettings().setValue("watchlist/list/Default", symbols);
    }
    testkit::Sandbox sandbox;
    testkit::HttpService service;
};

// A move that writes as zero has no sign and no side's colour: ES half a tick off its basis read
// "+0.00" and "+0.00%" in the gain's green, a delta of a fraction of a lot "+0".
TEST_F(WatchlistTableTest, AChangeThatWritesAsZeroHasNoSignAndNoSidesColour) {
    const struct {
        double last, delta;
        const char* change;
        const char* pct;
        const char* shownDelta;
        bool neutral;
    } cases[] = {{5000.004, 0.3, "0.00", "0.00%", "0", true},
                 {4999.996, -0.3, "0.00", "0.00%", "0", true},
                 {5000.25, 12, "+0.25", "+0.01%", "+12", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        WatchlistModel model;
        WatchlistRow row;
        row.symbol = QStringLiteral("ES");
        model.setRows({row});
        model.setBasis(0, 5000);
        model.setLast(0, c.last);
        model.setBar(0, 5000, 5001, 4999, 100, c.delta);
        EXPECT_EQ(model.data(model.index(0, 2)).toString().remove(QChar(0x200E)), QString::fromLatin1(c.change));
        EXPECT_EQ(model.data(model.index(0, 3)).toString().remove(QChar(0x200E)), QString::fromLatin1(c.pct));
        EXPECT_EQ(model.data(model.index(0, 8)).toString().remove(QChar(0x200E)), QString::fromLatin1(c.shownDelta));
        for (const int col : {2, 3, 8}) {
            const QColor colour = model.data(model.index(0, col), Qt::ForegroundRole).value<QColor>();
            EXPECT_EQ(colour == kTextSecondary, c.neutral) << col;
        }
    }
}

// In the terminal's look, whose sheet grounds the table, a new price and a wash step repaint the
// cells they change and nothing else: not the rest of the table's viewport, not the table or the
// window behind it, not the pinned symbol column. A wash step on the picked row, which shows no
// wash, repaints nothing; a tint that turns repaints its whole row.
TEST_F(WatchlistTableTest, APriceOrAWashStepRepaintsOnlyItsCells) {
    const testkit::TraderLook look;
    listOf({"ES", "NQ", "GC", "CL"});
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    w.resize(520, 360);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* view = w.table();
    auto* pinned = w.findChild<QTableView*>(QStringLiteral("frozenColumnView"));
    ASSERT_NE(pinned, nullptr);
    m->setLast(0, 5000.0);
    m->setLast(1, 20000.0);
    m->setLast(2, 2400.0);
    // CL far above its reference: the change columns are as wide as the steps below make them.
    m->setLast(3, 70.0);
    m->setBasis(3, 60.0);
    now += 1000;
    m->onFlashDecay();
    landPaints(w);
    ASSERT_FALSE(m->flashTimerActive()) << "the first prices' washes are over";

    const QList<int> changeColumns{1, 2, 3}, wholeRow{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto none = [] {};
    testkit::expectRepaintsOnlyItsCells(
        w, view,
        {
            {"a new price", none, [&] { m->setLast(1, 20000.25); }, 1, changeColumns},
            {"its wash's first step", none,
             [&] {
                 now += 33;
                 m->onFlashDecay();
             },
             1, changeColumns},
            {"a wash step on the picked row",
             [&] { view->selectRow(1); },
             [&] {
                 now += 37;
                 m->onFlashDecay();
             },
             1,
             {}},
            {"a tint turning", [&] { view->clearSelection(); }, [&] { m->setLast(2, 2410.0); }, 2, wholeRow},
        },
        {{view, "the table behind its viewport"},
         {&w, "the window behind the table"},
         {pinned, "the pinned column's table"},
         {pinned->horizontalHeader(), "the pinned column's head"}},
        {pinned});
}

// The repaint requests posted to a window.
class RepaintRequests : public QObject {
public:
    explicit RepaintRequests(QWidget* window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::UpdateRequest;
        return false;
    }
};

// A price on a row the dock cuts away asks the window for no repaint, which would paint nothing;
// the row shows its price when the dock brings it into sight, as the watchlist drawn whole does.
TEST_F(WatchlistTableTest, APriceOnARowTheDockCutsAwayAsksNoRepaintAndShowsInSight) {
    const testkit::TraderLook look;
    QStringList symbols;
    for (int i = 0; i < 30; ++i)
        symbols << QStringLiteral("S%1").arg(i);
    listOf(symbols);
    QScrollArea dock;
    dock.resize(520, 260);
    auto* w = new WatchlistWindow(nullptr);
    w->resize(460, 1000);
    dock.setWidget(w);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    WatchlistModel* m = w->model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    QTableView* view = w->table();
    // The first row that the table shows whole but the dock cuts away.
    int kCut = -1;
    QRect cutCell;
    for (int r = 0; r < m->rowCount() && kCut < 0; ++r) {
        const QRect cell = view->visualRect(view->model()->index(r, 1));
        if (view->viewport()->rect().contains(cell) &&
            view->viewport()->mapTo(&dock, cell.topLeft()).y() > dock.height()) {
            kCut = r;
            cutCell = cell;
        }
    }
    ASSERT_GE(kCut, 0) << "a row below the dock's foot, inside the table";
    const auto washesOver = [&] {
        now += 1000;
        m->onFlashDecay();
        landPaints(dock);
    };
    m->setLast(0, 5000.0);
    m->setLast(kCut, 100.0);
    washesOver();
    RepaintRequests requests(&dock);
    const struct {
        const char* what;
        int row;
        double price;
        int requests;
    } prices[] = {
        {"a row in sight", 0, 5000.25, 1},
        {"a row the dock cuts away", kCut, 100.25, 0},
        {"the same row again", kCut, 100.5, 0},
    };
    for (const auto& p : prices) {
        SCOPED_TRACE(p.what);
        requests.count = 0;
        m->setLast(p.row, p.price);
        // Only what the price asked for is waiting: nothing else has had a turn since.
        QCoreApplication::sendPostedEvents(&dock, QEvent::UpdateRequest);
        EXPECT_EQ(requests.count, p.requests);
        washesOver();
    }
    testkit::expectKeptAsDrawnWhole(dock, QStringLiteral("watchlist-cut-row"),
                                    {{"the dock scrolled to the row", [&] {
                                          const QPoint at = view->viewport()->mapTo(w, cutCell.center());
                                          dock.ensureVisible(at.x(), at.y());
                                          landPaints(dock);
                                      }}});
    EXPECT_FALSE(view->viewport()->visibleRegion().intersected(cutCell).isEmpty()) << "the row is in sight";
}

// After every step of a run of prices, references, bars, a pick, a sideways scroll and wash
// steps, what the screen keeps of the watchlist is, pixel for pixel, the watchlist drawn whole at
// that moment: in the dark and the light look, left to right and mirrored in Arabic, with rows
// short of the table's height. Handing the viewport's ground back to the table behind it changes
// no pixel either.
TEST_F(WatchlistTableTest, WhatTheScreenKeepsIsTheWatchlistDrawnWhole) {
    const testkit::TraderLook look;
    listOf({"ES", "NQ", "GC", "CL", "BTC-PERP"});
    panelshots::inEachLookAndDirection(QStringLiteral("watchlist-kept"), [&](const QString& name) {
        WatchlistWindow w(nullptr);
        WatchlistModel* m = w.model();
        int64_t now = 1000000;
        m->setClock([&] { return now; });
        w.resize(440, 360);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTableView* view = w.table();
        const auto decayAt = [&](int64_t at) {
            now = at;
            m->onFlashDecay();
        };
        const QImage kept = testkit::expectKeptAsDrawnWhole(
            w, name,
            {
                {"first prices",
                 [&] {
                     m->setLast(0, 5000.0);
                     m->setLast(1, 20000.0);
                     m->setLast(2, 2400.0);
                     m->setLast(4, 60000.0);
                 }},
                {"the washes' first step", [&] { decayAt(1000033); }},
                {"between two steps", [&] { decayAt(1000050); }},
                {"a reference under NQ: its row turns green", [&] { m->setBasis(1, 19800.0); }},
                {"bars",
                 [&] {
                     m->setBar(0, 4990, 5010, 4985, 120000, 350);
                     m->setBar(2, 2390, 2405, 2388, 9000, -120);
                 }},
                {"a wash step", [&] { decayAt(1000080); }},
                {"ES picked", [&] { view->selectRow(0); }},
                {"a price on the picked row", [&] { m->setLast(0, 5001.25); }},
                {"wash steps", [&] { decayAt(1000150); }},
                {"the washes gone", [&] { decayAt(1001000); }},
                {"NQ under its reference: red", [&] { m->setLast(1, 19700.0); }},
                {"scrolled sideways",
                 [&] {
                     QScrollBar* bar = view->horizontalScrollBar();
                     ASSERT_GT(bar->maximum(), 0) << "the columns are wider than the window";
                     bar->setValue(bar->maximum() / 2);
                 }},
                {"a price while scrolled", [&] { m->setLast(2, 2401.5); }},
                {"its wash on", [&] { decayAt(1001120); }},
                {"its wash gone", [&] { decayAt(1001400); }},
            });
        // The table paints the ground under its viewport, as it did before the viewport did.
        QList<QTableView*> tables;
        for (auto* table : w.findChildren<WatchlistTable*>())
            tables << table;
        testkit::expectTheTablesGroundIsTheSame(w, kept, tables, name);
    });
}

// The cells a change reaches in one row stand side by side and are asked of the viewport as one
// rectangle: a price, a wash step, a bar, a tint turning (the price's cells, then the whole row),
// mirrored alike; a column the trader moved away from the others is asked for on its own. The
// part of the viewport its holders show, where the pinned column covers it and the row's place
// are worked out once for a change, not for each of its cells. After each step what the screen keeps is the watchlist drawn whole.
TEST_F(WatchlistTableTest, AChangedRowAsksTheViewportOnceForItsCells) {
    const testkit::TraderLook look;
    const i18n_testing::EnglishAfterScope backToEnglish;
    listOf({"ES", "NQ", "GC", "CL"});
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        WatchlistWindow w(nullptr);
        WatchlistModel* m = w.model();
        int64_t now = 1000000;
        m->setClock([&] { return now; });
        w.resize(720, 360);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto* view = qobject_cast<LiveTable*>(w.table());
        ASSERT_NE(view, nullptr);
        for (int r = 0; r < 4; ++r)
            m->setLast(r, 1000.0 * (r + 1));
        now += 1000;
        m->onFlashDecay();
        landPaints(w);
        const struct {
            const char* what;
            std::function<void()> change;
            qint64 calls;
            // The holders' cut, the pinned column's cover and a row's rectangle asked of the view:
            // once for each change (of one row here), whatever its cells.
            qint64 asks;
        } steps[] = {
            {"a new price", [&] { m->setLast(1, 2000.25); }, 1, 1},
            {"its wash's first step",
             [&] {
                 now += 33;
                 m->onFlashDecay();
             },
             1, 1},
            {"a bar", [&] { m->setBar(2, 2990, 3010, 2985, 1200, 35); }, 1, 1},
            {"a tint turning", [&] { m->setLast(3, 4100.0); }, 2, 2},
            {"Chg moved to the end, a new price",
             [&] {
                 view->horizontalHeader()->moveSection(2, 8);
                 landPaints(w);
                 m->setLast(0, 1000.25);
             },
             2, 1},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            const qint64 before = view->cellRepaints();
            const qint64 holdersBefore = view->holderWalks();
            const qint64 oversBefore = view->overWalks();
            const qint64 rectsBefore = view->cellRectsAsked();
            step.change();
            EXPECT_EQ(view->cellRepaints() - before, step.calls) << "viewport updates asked for";
            EXPECT_EQ(view->holderWalks() - holdersBefore, step.asks) << "the holders' cut worked out";
            EXPECT_EQ(view->overWalks() - oversBefore, step.asks) << "the views laid over read";
            EXPECT_EQ(view->cellRectsAsked() - rectsBefore, step.asks) << "cell rectangles asked of the view";
            const Difference d = differ(testkit::onScreen(w), drawnWhole(w));
            EXPECT_EQ(d.pixels, 0) << "at " << d.where.x() << "," << d.where.y();
        }
    }
}

// A change across a row of the live table whose cells are joined in a span, shown with a grid,
// left to right and mirrored: a joined cell repaints all it covers, and what the screen keeps
// after each change is the table drawn whole.
TEST_F(WatchlistTableTest, AChangeAcrossJoinedCellsRepaintsWhatTheTableDrawsWhole) {
    const testkit::TraderLook look;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "mirrored");
        QStandardItemModel model(3, 5);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
        LiveTable table;
        table.setLayoutDirection(direction);
        table.setModel(&model);
        table.setShowGrid(true);
        table.setSpan(0, 1, 1, 2);
        table.setSpan(1, 2, 2, 2);
        table.resize(420, 200);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        landPaints(table);
        // The model's texts move without a word, then the row's cells are reported together, as the
        // trading models report a row.
        const auto rowChanged = [&](int row, const QString& text) {
            {
                const QSignalBlocker quiet(&model);
                for (int c = 0; c < 5; ++c)
                    model.item(row, c)->setText(text.arg(c));
            }
            emit model.dataChanged(model.index(row, 0), model.index(row, 4), {Qt::DisplayRole});
        };
        const struct {
            const char* what;
            std::function<void()> change;
        } steps[] = {
            {"a row joining two cells", [&] { rowChanged(0, QStringLiteral("a wide figure %1 across")); }},
            {"a row in a span of two rows", [&] { rowChanged(2, QStringLiteral("lower %1 of the pair")); }},
            {"the span's first row", [&] { rowChanged(1, QStringLiteral("upper %1 of the pair")); }},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            const Difference d = differ(testkit::onScreen(table), drawnWhole(table));
            EXPECT_EQ(d.pixels, 0) << "at " << d.where.x() << "," << d.where.y();
        }
    }
}

// The table's part of what the screen keeps against the window drawn whole: the status line
// under it turns its second on its own timer, between any two pictures.
Difference tableKeptAsDrawnWhole(WatchlistWindow& w) {
    const QRect table(w.table()->mapTo(&w, QPoint(0, 0)), w.table()->size());
    return differ(testkit::onScreen(w).copy(table), drawnWhole(w).copy(table));
}

// A row whose price stands 3 % over its reference is tinted in every cell, the pinned symbol, the
// figures and the washed columns alike, in the terminal's look as in Qt's own: each cell's ground
// is the tint laid over the ground an untinted row of the same shade shows, and what the screen
// keeps is the watchlist drawn whole.
TEST_F(WatchlistTableTest, ARowsTintShowsInEveryCellInEitherLook) {
    for (const bool traders : {true, false}) {
        SCOPED_TRACE(traders ? "the terminal's look" : "Qt's own look");
        std::optional<testkit::TraderLook> look;
        if (traders)
            look.emplace();
        WatchlistWindow w(nullptr);
        WatchlistModel* m = w.model();
        int64_t now = 1000000;
        m->setClock([&] { return now; });
        w.resize(900, 420);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        constexpr int kTinted = 2, kPlain = 4; // alike in the alternating shades
        for (int row : {kTinted, kPlain}) {
            m->setBasis(row, 100.0);
            m->setLast(row, 100.0);
        }
        m->setLast(kTinted, 103.0);
        now += 1000;
        m->onFlashDecay();
        const QBrush tint = m->index(kTinted, 0).data(Qt::BackgroundRole).value<QBrush>();
        ASSERT_EQ(tint.style(), Qt::SolidPattern);
        ASSERT_EQ(tint.color().alpha(), 60);
        ASSERT_FALSE(m->index(kPlain, 0).data(Qt::BackgroundRole).isValid());
        const QImage screen = testkit::onScreen(w);
        QTableView* view = w.table();
        auto* pinned = view->findChild<QTableView*>(QStringLiteral("frozenColumnView"));
        ASSERT_NE(pinned, nullptr);
        // A pixel inside a cell and clear of its text: its top left corner, one pixel in.
        const auto groundOf = [&](int row, int column) {
            QTableView* shownIn = column == 0 ? pinned : view;
            const QPoint at = shownIn->visualRect(shownIn->model()->index(row, column)).topLeft() + QPoint(1, 1);
            EXPECT_TRUE(shownIn->viewport()->rect().contains(at)) << "column " << column << " in sight";
            return screen.pixel(shownIn->viewport()->mapTo(&w, at));
        };
        for (int column = 0; column < m->columnCount(); ++column) {
            SCOPED_TRACE(column);
            QImage laid(1, 1, QImage::Format_RGB32);
            laid.fill(groundOf(kPlain, column));
            QPainter(&laid).fillRect(laid.rect(), tint);
            EXPECT_EQ(QColor(groundOf(kTinted, column)).name(), QColor(laid.pixel(0, 0)).name());
        }
        EXPECT_EQ(tableKeptAsDrawnWhole(w).pixels, 0);
    }
}

// The live feed holds a drain's prints: each row that moved in the drain is reported once when the
// drain ends, however many prints it took (twice where its tint turned: its price's cells, then
// the whole row), and none while the drain runs; the figures move at once. After each drain what
// the screen keeps is the watchlist drawn whole and the columns stand where the full fit puts
// them. A hold nobody lets go is let go at the end of the turn.
TEST_F(WatchlistTableTest, ADrainReportsEachRowItMovedOnceWhenItEnds) {
    const testkit::TraderLook look;
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* view = w.table();
    const QStringList symbols = w.currentSymbols();
    ASSERT_GE(symbols.size(), 6);
    for (int r = 0; r < symbols.size(); ++r)
        ASSERT_TRUE(w.applyTick(symbols[r], 1000.0 + 250.0 * r));
    now += 1000;
    m->onFlashDecay();
    landPaints(w);
    QSignalSpy reported(m, &QAbstractItemModel::dataChanged);
    const auto widths = [&] {
        QList<int> out;
        for (int c = 0; c < m->columnCount(); ++c)
            out.append(view->columnWidth(c));
        return out;
    };
    struct Print {
        int row;
        double price;
    };
    const struct {
        const char* what;
        std::vector<Print> prints;
        int reports;
    } drains[] = {
        {"one print", {{0, 1000.25}}, 1},
        {"a row printing four times", {{1, 1250.25}, {1, 1250.5}, {1, 1250.25}, {1, 1250.5}}, 1},
        {"three rows, two of them twice", {{2, 1500.25}, {3, 1750.5}, {2, 1500.5}, {5, 2250.25}, {3, 1750.25}}, 3},
        {"prints at the prices the rows show", {{2, 1500.5}, {5, 2250.25}}, 0},
        {"a row far wider, then back, then wider again, its tint turning",
         {{4, 987654.25}, {4, 2000.25}, {4, 98765.5}},
         2},
        {"a tint turning on the drain's second print", {{0, 1000.5}, {0, 1040.0}}, 2},
        {"a print and back to where the row was", {{5, 2250.5}, {5, 2250.25}}, 1},
    };
    for (const auto& drain : drains) {
        SCOPED_TRACE(drain.what);
        // The washes step on as the wash timer steps them, then the drain comes.
        now += 40;
        m->onFlashDecay();
        landPaints(w);
        reported.clear();
        m->holdReports();
        for (const Print& p : drain.prints) {
            ASSERT_TRUE(w.applyTick(symbols[p.row], p.price));
            EXPECT_EQ(m->rowAt(p.row)->last, p.price) << "the figure moves at once";
        }
        EXPECT_EQ(reported.count(), 0) << "nothing is reported while the drain runs";
        m->releaseReports();
        EXPECT_EQ(reported.count(), drain.reports) << "rows reported when the drain ends";
        const Difference d = tableKeptAsDrawnWhole(w);
        EXPECT_EQ(d.pixels, 0) << "at " << d.where.x() << "," << d.where.y();
        const QList<int> fitted = widths();
        view->resizeColumnsToContents();
        EXPECT_EQ(fitted, widths()) << "as the full fit";
    }

    now += 1000;
    m->onFlashDecay();
    landPaints(w);
    reported.clear();
    m->holdReports();
    ASSERT_TRUE(w.applyTick(symbols[1], 1250.25));
    EXPECT_EQ(reported.count(), 0);
    ASSERT_TRUE(reported.wait(5000)) << "a hold nobody lets go is let go at the end of the turn";
    EXPECT_FALSE(m->reportsHeld());
    EXPECT_EQ(reported.count(), 1);
    const Difference d = tableKeptAsDrawnWhole(w);
    EXPECT_EQ(d.pixels, 0) << "at " << d.where.x() << "," << d.where.y();
}

// A wash step reports the rows in sight whose wash turned, and none of those the table's shown
// part leaves out: the rows below it step unreported, and a scroll that brings them into sight
// mid-wash paints them at the step they stand at. After each step what the screen keeps is the
// watchlist drawn whole.
TEST_F(WatchlistTableTest, AWashStepReportsOnlyTheRowsInSight) {
    const testkit::TraderLook look;
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* view = w.table();
    const QStringList symbols = w.currentSymbols();
    for (int r = 0; r < symbols.size(); ++r)
        ASSERT_TRUE(w.applyTick(symbols[r], 1000.0 + 250.0 * r));
    now += 1000;
    m->onFlashDecay();
    landPaints(w);
    // Unsorted: the view's rows are the model's.
    const auto rowsInSight = [&] {
        QList<int> rows;
        for (int r = 0; r < m->rowCount(); ++r)
            if (view->visualRect(view->model()->index(r, 1)).intersects(view->viewport()->rect()))
                rows << r;
        return rows;
    };
    ASSERT_LT(rowsInSight().size(), m->rowCount()) << "the list opens longer than its table";
    ASSERT_FALSE(rowsInSight().isEmpty());
    QList<int> reported;
    QObject::connect(m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { reported << from.row(); });
    const auto washStep = [&](int64_t ms) {
        now += ms;
        m->onFlashDecay();
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool reportsTheRowsInSight; // else nothing
    } steps[] = {
        {"prices on every row",
         [&] {
             for (int r = 0; r < symbols.size(); ++r)
                 ASSERT_TRUE(w.applyTick(symbols[r], 1000.25 + 250.0 * r));
             reported.clear();
         },
         false},
        {"the washes' first step", [&] { washStep(33); }, true},
        {"their next", [&] { washStep(33); }, true},
        {"scrolled to the bottom mid-wash", [&] { view->scrollToBottom(); }, false},
        {"a wash step there", [&] { washStep(33); }, true},
        {"the washes gone", [&] { washStep(1000); }, true},
        {"back at the top", [&] { view->scrollToTop(); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        reported.clear();
        step.change();
        EXPECT_EQ(reported, step.reportsTheRowsInSight ? rowsInSight() : QList<int>()) << "rows reported";
        const Difference d = tableKeptAsDrawnWhole(w);
        EXPECT_EQ(d.pixels, 0) << "at " << d.where.x() << "," << d.where.y();
    }
}

// Symbols the trader removes above a flashing row bring it into sight: its wash fades on from
// where it stands, as one scrolled into sight does, and is not left on the screen at the step it
// was painted at.
TEST_F(WatchlistTableTest, AFlashThatRemovedRowsBringIntoSightFadesOn) {
    QStringList symbols;
    for (int i = 0; i < 30; ++i)
        symbols << QStringLiteral("S%1").arg(i);
    listOf(symbols);
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    w.resize(440, 340);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* view = w.table();
    landPaints(w);
    const auto inSight = [&](const QString& symbol) {
        const QModelIndex cell = view->model()->index(m->rowForSymbol(symbol), 1);
        return view->viewport()->visibleRegion().intersects(view->visualRect(cell));
    };
    const QString flashing = QStringLiteral("S14");
    ASSERT_FALSE(inSight(flashing));
    ASSERT_TRUE(inSight(QStringLiteral("S4"))) << "ten rows above it make room";
    ASSERT_FALSE(inSight(QStringLiteral("S29")));
    m->setLast(m->rowForSymbol(flashing), 5000.0);
    landPaints(w);
    ASSERT_FALSE(m->flashTimerActive()) << "a flash out of sight";
    for (int i = 0; i < 10; ++i) {
        view->selectRow(0);
        w.onRemoveSelected();
    }
    landPaints(w);
    ASSERT_TRUE(inSight(flashing));
    ASSERT_FALSE(inSight(QStringLiteral("S29"))) << "the table still runs past its shown part";
    EXPECT_TRUE(m->flashTimerActive()) << "the flash now in sight fades on";
}

// A flash begun out of sight fades on when the trader sorts the list or scrolls and so brings its
// row into sight, and every step after leaves the screen as the watchlist drawn whole.
TEST_F(WatchlistTableTest, AFlashThatASortOrAScrollBringsIntoSightFadesOn) {
    QStringList symbols;
    for (int i = 0; i < 30; ++i)
        symbols << QStringLiteral("S%1").arg(i);
    listOf(symbols);
    const struct {
        const char* how;
        std::function<void(QTableView&)> bringIntoSight;
    } ways[] = {
        {"sorted by the last price, highest first", [](QTableView& v) { v.sortByColumn(1, Qt::DescendingOrder); }},
        {"sorted by the symbol, last first", [](QTableView& v) { v.sortByColumn(0, Qt::DescendingOrder); }},
        {"scrolled to the bottom", [](QTableView& v) { v.scrollToBottom(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // A desk of its own for each way: the sort the last one made is not kept for it.
        QSettings().remove(QStringLiteral("watchlist/sort"));
        WatchlistWindow w(nullptr);
        WatchlistModel* m = w.model();
        int64_t now = 1000000;
        m->setClock([&] { return now; });
        w.resize(440, 340);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTableView* view = w.table();
        for (int r = 0; r < symbols.size(); ++r)
            ASSERT_TRUE(w.applyTick(symbols[r], 100.0 + r));
        now += 1000;
        m->onFlashDecay();
        landPaints(w);
        const int row = m->rowForSymbol(QStringLiteral("S29"));
        const auto inSight = [&] {
            const QModelIndex cell = w.findChild<QSortFilterProxyModel*>()->mapFromSource(m->index(row, 1));
            return view->viewport()->visibleRegion().intersects(view->visualRect(cell));
        };
        ASSERT_FALSE(inSight());
        ASSERT_TRUE(w.applyTick(QStringLiteral("S29"), 200.0));
        landPaints(w);
        ASSERT_FALSE(m->flashTimerActive()) << "a flash out of sight";
        way.bringIntoSight(*view);
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(inSight());
        EXPECT_TRUE(m->flashTimerActive()) << "the flash now in sight fades on";
        for (int step = 0; step < 10 && m->flashTimerActive(); ++step) {
            now += 33;
            m->onFlashDecay();
            const Difference d = tableKeptAsDrawnWhole(w);
            EXPECT_EQ(d.pixels, 0) << "step " << step << " at " << d.where.x() << "," << d.where.y();
        }
        EXPECT_FALSE(m->flashTimerActive()) << "the wash ran out";
    }
}

// Where a flashing row lies is asked of the view once, not on every wake of its wash: once each
// row has been asked, the wakes of washes on a table that stands still ask nothing, and a scroll
// has each flashing row asked once again.
TEST_F(WatchlistTableTest, AWashAsksWhereItsRowLiesOnceUntilTheTableMoves) {
    const testkit::TraderLook look;
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    landPaints(w);
    const auto* sight = w.findChild<WashSight*>();
    ASSERT_NE(sight, nullptr);
    const QStringList symbols = w.currentSymbols();
    constexpr int kFlashing = 4;
    for (int r = 0; r < kFlashing; ++r)
        ASSERT_TRUE(w.applyTick(symbols[r], 1000.0 + 250.0 * r));
    landPaints(w);
    ASSERT_TRUE(m->flashTimerActive());
    const auto asksOver = [&](const std::function<void()>& act) {
        const qint64 before = sight->rowsAsked();
        act();
        return sight->rowsAsked() - before;
    };
    const auto wakes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            now += 33;
            m->onFlashDecay();
            landPaints(w);
        }
    };
    // A wash begun while a wake was due leaves its row to that wake.
    wakes(1);
    EXPECT_EQ(asksOver([&] { wakes(3); }), 0) << "wakes on a table standing still";
    EXPECT_EQ(asksOver([&] {
                  w.table()->scrollToBottom();
                  wakes(2);
              }),
              kFlashing)
        << "a scroll and wakes after it";
    EXPECT_EQ(tableKeptAsDrawnWhole(w).pixels, 0);
}

// A price's figures are laid out once, on the frame that first shows them: each later frame of
// its wash repaints those cells from the layouts kept for them, and what the screen keeps on every
// frame is the watchlist drawn whole.
TEST_F(WatchlistTableTest, AWashsFramesLayItsFiguresOutOnce) {
    const testkit::TraderLook look;
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    landPaints(w);
    QList<ColoredPnlDelegate*> figures;
    QTableView* view = w.table();
    for (int c = 0; c < m->columnCount(); ++c)
        if (auto* d = qobject_cast<ColoredPnlDelegate*>(view->itemDelegateForColumn(c)); d && !figures.contains(d))
            figures << d;
    ASSERT_FALSE(figures.isEmpty());
    const auto count = [&](auto of) {
        qint64 n = 0;
        for (const ColoredPnlDelegate* d : figures)
            n += of(d);
        return n;
    };
    const auto layouts = [&] { return count([](const ColoredPnlDelegate* d) { return d->figureLayouts(); }); };
    const auto painted = [&] { return count([](const ColoredPnlDelegate* d) { return d->directCells(); }); };
    const QStringList symbols = w.currentSymbols();
    for (int r = 0; r < 3; ++r)
        ASSERT_TRUE(w.applyTick(symbols[r], 1000.0 + 250.0 * r));
    const qint64 before = layouts();
    landPaints(w);
    const qint64 laid = layouts();
    EXPECT_GT(laid, before) << "the new prices' figures are laid out";
    int frames = 0;
    while (m->flashTimerActive() && frames < 30) {
        now += 33;
        const qint64 cells = painted();
        m->onFlashDecay();
        landPaints(w);
        ASSERT_GT(painted(), cells) << "frame " << frames << " repaints the washed cells";
        EXPECT_EQ(layouts(), laid) << "frame " << frames;
        const Difference d = tableKeptAsDrawnWhole(w);
        EXPECT_EQ(d.pixels, 0) << "frame " << frames << " at " << d.where.x() << "," << d.where.y();
        ++frames;
    }
    EXPECT_GE(frames, 5) << "the wash fades over several frames";
}

// Three symbols printing in turn, a print every 50 ms, keep three washes fading in sight at
// staggered ages. Every wash steps on the same frames, so over a second of the clock the flash
// timer wakes once on each frame after the first print and never between frames.
TEST_F(WatchlistTableTest, ThreeStaggeredWashesWakeTheTimerOnceAFrame) {
    // A new trader's list, which holds these three.
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    w.resize(520, 360);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    landPaints(w);
    const char* symbols[] = {"ES", "NQ", "GC"};
    const double from[] = {5000.0, 18000.0, 2400.0};
    const int64_t start = now;
    constexpr int64_t runMs = 1000;
    const QList<int64_t> wakes = washrun::wakesOverARun(m, now, runMs, 50, [&](int print) {
        const int i = print % 3;
        ASSERT_TRUE(w.applyTick(QString::fromLatin1(symbols[i]), from[i] + ((print / 3) % 2 ? 0.25 : 0.5)));
    });
    QList<int64_t> frames;
    for (int64_t f = start - start % 33 + 33; f < start + runMs; f += 33)
        frames << f;
    EXPECT_EQ(wakes, frames);
    EXPECT_LE(wakes.size(), 31) << "wakes in a second";
}

// The watchlist's washes and the positions' step on the same frames of the clock, so while both
// fade the two flash timers are due in the same moment and the window thread wakes once a frame
// for both tables, whatever moments their prices came at.
TEST_F(WatchlistTableTest, TheWatchlistAndThePositionsStepOnTheSameFrames) {
    SnapshotStore::instance().clear();
    int64_t now = 1000000;
    WatchlistWindow watch(nullptr);
    PositionsWindow positions(nullptr);
    watch.model()->setClock([&] { return now; });
    positions.model()->setClock([&] { return now; });
    positions.model()->applyFill(QStringLiteral("NQ"), QStringLiteral("SELL"), 1, 18000.0, 20.0);
    for (QWidget* w : {static_cast<QWidget*>(&watch), static_cast<QWidget*>(&positions)}) {
        w->resize(640, 360);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    const auto* watchTimer = watch.model()->findChild<WashSteps*>();
    const auto* positionsTimer = positions.model()->findChild<WashSteps*>();
    ASSERT_NE(watchTimer, nullptr);
    ASSERT_NE(positionsTimer, nullptr);
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"ES prints on the watchlist",
         [&] {
             now += 3;
             watch.applyTick(QStringLiteral("ES"), 5000.25);
         }},
        {"NQ prints 17 ms later, on both",
         [&] {
             now += 17;
             watch.applyTick(QStringLiteral("NQ"), 18000.25);
             positions.applyTick(QStringLiteral("NQ"), 18000.25);
         }},
        {"both wake",
         [&] {
             now = watchTimer->dueMs();
             watch.model()->onFlashDecay();
             positions.model()->onFlashDecay();
         }},
        {"NQ prints again on the positions 9 ms into the frame",
         [&] {
             now += 9;
             positions.applyTick(QStringLiteral("NQ"), 18000.5);
         }},
        {"both wake again",
         [&] {
             now = positionsTimer->dueMs();
             watch.model()->onFlashDecay();
             positions.model()->onFlashDecay();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        if (watchTimer->dueMs() == 0 || positionsTimer->dueMs() == 0)
            continue; // a table with no wash yet
        EXPECT_EQ(watchTimer->dueMs(), positionsTimer->dueMs());
        EXPECT_EQ(watchTimer->dueMs() % 33, 0) << "on a frame";
    }
    EXPECT_GT(watchTimer->dueMs(), 0);
    EXPECT_GT(positionsTimer->dueMs(), 0);
}

// A wash fades on its timer only while its cells are on screen, however they come into sight or
// leave it. An opaque widget laid over the table (one of the window's own, or one beside the window
// in its dock) hides the washes under it, and the cover moved off, hidden, lowered or closed brings
// them back mid-flash; a row the window was too short for comes into sight as the window grows,
// and the window's page raised in its dock shows them all.
TEST_F(WatchlistTableTest, AWashFadesOnWhereverItComesIntoSight) {
    QStringList symbols;
    for (int i = 0; i < 30; ++i)
        symbols << QStringLiteral("S%1").arg(i);
    listOf(symbols);
    enum Cover { None, Own, Beside };
    using Act = std::function<void(QStackedWidget & dock, QWidget & page, QWidget * cover)>;
    const struct {
        const char* how;
        Cover cover; // over the table's viewport from the second price on
        Act outOfSight;
        Act intoSight;
        bool lastRow = false; // the wash on the last row, below the shown part, or on the first
    } ways[] = {
        {"the window's own cover moved off the table", Own, nullptr,
         [](QStackedWidget&, QWidget& page, QWidget* cover) { cover->move(0, page.height()); }},
        {"the window's own cover hidden", Own, nullptr, [](QStackedWidget&, QWidget&, QWidget* c) { c->hide(); }},
        {"the window's own cover lowered", Own, nullptr, [](QStackedWidget&, QWidget&, QWidget* c) { c->lower(); }},
        {"the window's own cover closed", Own, nullptr, [](QStackedWidget&, QWidget&, QWidget* c) { delete c; }},
        {"a cover beside the window moved off it", Beside, nullptr,
         [](QStackedWidget&, QWidget& page, QWidget* cover) { cover->move(0, page.height()); }},
        {"a cover beside the window lowered", Beside, nullptr,
         [](QStackedWidget&, QWidget&, QWidget* c) { c->lower(); }},
        {"the window grown to the row", None, nullptr,
         [](QStackedWidget& dock, QWidget&, QWidget*) { dock.resize(440, 1100); }, true},
        {"the window's page raised in its dock", None,
         [](QStackedWidget& dock, QWidget&, QWidget*) { dock.setCurrentIndex(0); },
         [](QStackedWidget& dock, QWidget& page, QWidget*) { dock.setCurrentWidget(&page); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        QStackedWidget dock;
        dock.addWidget(new QLabel(QStringLiteral("another panel")));
        auto* page = new QWidget;
        // Beside the window and under it, until it is raised.
        QPointer<QWidget> beside = new QWidget(page);
        beside->setAutoFillBackground(true);
        beside->hide();
        auto* w = new WatchlistWindow(nullptr);
        (new QVBoxLayout(page))->addWidget(w);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        dock.addWidget(page);
        dock.setCurrentWidget(page);
        dock.resize(440, 340);
        dock.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
        WatchlistModel* m = w->model();
        int64_t now = 1000000;
        m->setClock([&] { return now; });
        QTableView* view = w->table();
        landPaints(dock);
        double price = 5000.0;
        m->setLast(0, price += 0.25);
        ASSERT_TRUE(m->flashTimerActive()) << "the first row is in sight";
        now += 1000;
        m->onFlashDecay();
        ASSERT_FALSE(m->flashTimerActive()) << "its wash is over";

        QPointer<QWidget> cover = way.cover == Own ? new QWidget(w) : beside.data();
        if (way.cover == Own)
            cover->setAutoFillBackground(true);
        if (way.cover != None) {
            cover->setGeometry(
                QRect(view->viewport()->mapTo(cover->parentWidget(), QPoint(0, 0)), view->viewport()->size()));
            cover->show();
            cover->raise();
        }
        if (way.outOfSight)
            way.outOfSight(dock, *page, cover);
        landPaints(dock);
        const int row = way.lastRow ? m->rowCount() - 1 : 0;
        m->setLast(row, price += 0.25);
        EXPECT_FALSE(m->flashTimerActive()) << "out of sight";

        way.intoSight(dock, *page, cover);
        // What the change posts, and nothing that waits for a timer or a reply (the quotes' failure
        // rewrites the status line, which lays the table out anew).
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(m->flashTimerActive()) << "in sight mid-flash";
        EXPECT_TRUE(view->viewport()->visibleRegion().intersects(view->visualRect(view->model()->index(row, 1))))
            << "the row is on screen";
    }
}

// A dock shorter than the watchlist cuts its status line away: there the line keeps its text
// while prices come, and nothing is laid out or painted again for it (the dock's scroll bars), and
// it reads the list's state as soon as it comes into sight, whichever way it comes.
TEST_F(WatchlistTableTest, TheStatusLineADockCutsAwayReadsRightWhenItComesIntoSight) {
    fixedNowMsRef() = 1765900800000;
    listOf({"ES", "NQ"});
    const struct {
        const char* how;
        bool sizesTheWindow; // a dock's scroll area sizes the window to itself, down to its least size
        QSize dockSize;
        QSize windowSize; // where the dock leaves the window its own size
        std::function<void(QScrollArea&, QWidget&)> bringIntoSight;
    } ways[] = {
        {"the dock scrolled to the window's foot",
         true,
         {240, 120},
         {},
         [](QScrollArea& dock, QWidget&) { dock.verticalScrollBar()->setValue(dock.verticalScrollBar()->maximum()); }},
        {"the dock grown to hold the window",
         true,
         {240, 120},
         {},
         [](QScrollArea& dock, QWidget&) { dock.resize(700, 600); }},
        {"the window made shorter inside a dock that keeps its size",
         false,
         {520, 420},
         {460, 900},
         [](QScrollArea&, QWidget& w) { w.resize(460, 380); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        QScrollArea dock;
        dock.setWidgetResizable(way.sizesTheWindow);
        dock.resize(way.dockSize);
        auto* w = new WatchlistWindow(nullptr);
        if (!way.sizesTheWindow)
            w->resize(way.windowSize);
        dock.setWidget(w);
        dock.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
        QLabel* status = w->statusLabel();
        ASSERT_TRUE(status->visibleRegion().isEmpty()) << "the dock shows the window's top only";
        landPaints(dock);
        const QString before = status->text();
        testkit::PaintCount across(dock.horizontalScrollBar()), down(dock.verticalScrollBar());
        EXPECT_TRUE(w->applyTick(QStringLiteral("ES"), 5000.0));
        EXPECT_TRUE(w->applyTick(QStringLiteral("ES"), 5000.25));
        w->updateStatus();
        landPaints(dock);
        EXPECT_EQ(status->text(), before) << "out of sight the line keeps its text";
        EXPECT_EQ(across.count() + down.count(), 0) << "the dock's scroll bars are not painted again";

        way.bringIntoSight(dock, *w);
        landPaints(dock);
        ASSERT_FALSE(status->visibleRegion().isEmpty());
        EXPECT_TRUE(status->text().startsWith(QStringLiteral("2 symbols   |   as of ")))
            << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(QStringLiteral("   |   Ticks: 2"))) << status->text().toStdString();
        EXPECT_TRUE(w->applyTick(QStringLiteral("NQ"), 20000.0));
        w->updateStatus();
        EXPECT_TRUE(status->text().contains(QStringLiteral("   |   Ticks: 3"))) << "in sight, at once";
    }
}

// The option a live table's cells start from, as the table hands it to a paint, and the fields in
// which two such options read otherwise.
struct CellOptionOf : LiveTable {
    using LiveTable::initViewItemOption;
};

QStyleOptionViewItem handedCellOption(const LiveTable& table) {
    QStyleOptionViewItem option;
    (table.*(&CellOptionOf::initViewItemOption))(&option);
    return option;
}

QStringList cellOptionsDiffer(const QStyleOptionViewItem& a, const QStyleOptionViewItem& b) {
    QStringList out;
    const auto field = [&](const char* name, bool same) {
        if (!same)
            out << QString::fromLatin1(name);
    };
    field("state", a.state == b.state);
    field("direction", a.direction == b.direction);
    field("rect", a.rect == b.rect);
    field("palette", a.palette == b.palette && a.palette.currentColorGroup() == b.palette.currentColorGroup() &&
                         a.palette.resolveMask() == b.palette.resolveMask());
    field("fontMetrics", a.fontMetrics.height() == b.fontMetrics.height() &&
                             a.fontMetrics.ascent() == b.fontMetrics.ascent() &&
                             a.fontMetrics.fontDpi() == b.fontMetrics.fontDpi() &&
                             a.fontMetrics.horizontalAdvance(QStringLiteral("0123456789 Wg")) ==
                                 b.fontMetrics.horizontalAdvance(QStringLiteral("0123456789 Wg")));
    field("styleObject", a.styleObject == b.styleObject);
    field("font", a.font == b.font && a.font.resolveMask() == b.font.resolveMask());
    field("decorationSize", a.decorationSize == b.decorationSize);
    field("decorationPosition", a.decorationPosition == b.decorationPosition);
    field("decorationAlignment", a.decorationAlignment == b.decorationAlignment);
    field("displayAlignment", a.displayAlignment == b.displayAlignment);
    field("textElideMode", a.textElideMode == b.textElideMode);
    field("showDecorationSelected", a.showDecorationSelected == b.showDecorationSelected);
    field("features", a.features == b.features);
    field("locale", a.locale == b.locale && a.locale.numberOptions() == b.locale.numberOptions());
    field("widget", a.widget == b.widget);
    return out;
}

// The option every cell of a paint starts from is kept while nothing it is read from moves: a
// price paints with the kept one, and after each change of the window's size, the table's
// palette, fonts, state, focus, activation, direction, language, sheet or settings, the option a
// paint is handed reads as the view works it out anew, in the main table and the pinned column.
TEST_F(WatchlistTableTest, TheCellsOptionFollowsEverythingItIsReadFrom) {
    const testkit::TraderLook look;
    listOf({"ES", "NQ", "GC", "CL"});
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    w.resize(440, 360);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* table = qobject_cast<LiveTable*>(w.table());
    ASSERT_NE(table, nullptr);
    QList<const LiveTable*> tables{table};
    for (const auto* t : w.findChildren<WatchlistTable*>())
        if (t != table)
            tables << t;
    ASSERT_EQ(tables.size(), 2) << "the table and its pinned column";
    QWidget elsewhere;
    elsewhere.resize(120, 80);
    const QString sheet = qApp->styleSheet();
    QLineEdit* edit = w.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    double price = 5000.0;
    const struct {
        const char* what;
        const char* moves; // the field of the view's own option the step moves; none for a price
        std::function<void()> step;
    } steps[] = {
        {"a price", nullptr, [&] { m->setLast(0, price += 0.25); }},
        {"the window wider", nullptr, [&] { w.resize(500, 360); }},
        {"the table's palette", "palette",
         [&] {
             QPalette p = table->palette();
             p.setColor(QPalette::Text, QColor(1, 2, 3));
             table->setPalette(p);
         }},
        {"a price after it", nullptr, [&] { m->setLast(0, price += 0.25); }},
        {"the table's font", "font",
         [&] {
             QFont f = table->font();
             f.setPointSizeF(f.pointSizeF() + 2);
             table->setFont(f);
         }},
        {"the viewport's font alone", nullptr,
         [&] {
             QFont f = table->viewport()->font();
             f.setPointSizeF(f.pointSizeF() + 3);
             table->viewport()->setFont(f);
         }},
        {"the table disabled", "state", [&] { table->setEnabled(false); }},
        {"and enabled again", "state", [&] { table->setEnabled(true); }},
        {"focus on the table", "state", [&] { table->setFocus(); }},
        {"a price while it has focus", nullptr, [&] { m->setLast(1, 20000.0); }},
        {"the pointer over the table", nullptr,
         [&] {
             // The offscreen pointer enters no widget: the viewport is marked as the pointer's
             // entering it marks it.
             table->viewport()->setAttribute(Qt::WA_UnderMouse, true);
             m->setLast(1, 20000.25);
         }},
        {"the pointer gone", nullptr,
         [&] {
             table->viewport()->setAttribute(Qt::WA_UnderMouse, false);
             m->setLast(1, 20000.5);
         }},
        {"focus on the entry", "state", [&] { edit->setFocus(); }},
        {"another window active", "palette",
         [&] {
             elsewhere.show();
             elsewhere.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
         }},
        {"the watchlist active again", "palette",
         [&] {
             w.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
         }},
        {"right to left", "direction", [&] { w.setLayoutDirection(Qt::RightToLeft); }},
        {"left to right again", "direction", [&] { w.setLayoutDirection(Qt::LeftToRight); }},
        {"another language", "locale", [&] { table->setLocale(QLocale(QLocale::Arabic, QLocale::Egypt)); }},
        {"a sheet giving tables larger icons", "decorationSize",
         [&] { qApp->setStyleSheet(sheet + QStringLiteral("\nQTableView { icon-size: 31px; }")); }},
        {"the sheet as it was", "decorationSize", [&] { qApp->setStyleSheet(sheet); }},
        {"icons of the table's own size", "decorationSize", [&] { table->setIconSize(QSize(40, 40)); }},
        {"texts cut in their middle", "textElideMode", [&] { table->setTextElideMode(Qt::ElideMiddle); }},
        {"texts not wrapped", "features", [&] { table->setWordWrap(false); }},
        {"a price at the end", nullptr, [&] { m->setLast(2, 2400.0); }},
    };
    landPaints(w);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const QStyleOptionViewItem before = table->cellOptionAfresh();
        const qint64 kept = table->keptCellOptions();
        s.step();
        landPaints(w);
        const QStringList moved = cellOptionsDiffer(before, table->cellOptionAfresh());
        if (s.moves) {
            EXPECT_TRUE(moved.contains(QString::fromLatin1(s.moves))) << moved.join(u' ').toStdString();
        } else {
            EXPECT_TRUE(moved.isEmpty()) << moved.join(u' ').toStdString();
            EXPECT_GT(table->keptCellOptions(), kept) << "the price's paint starts from the kept option";
        }
        for (const LiveTable* t : tables)
            EXPECT_EQ(cellOptionsDiffer(handedCellOption(*t), t->cellOptionAfresh()), QStringList())
                << t->objectName().toStdString();
    }
    qApp->setStyleSheet(sheet);
}

} // namespace
