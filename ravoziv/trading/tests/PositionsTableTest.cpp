// What the positions table repaints and what it shows: a price or a wash step repaints the cells
// it changes and nothing behind them, and a tick repaints its status labels alone, docked too;
// what the screen keeps after a run of prices, fills, broker rows, a pick and wash steps, or of
// washes begun at staggered moments, is the table drawn whole, in both looks and both directions;
// the wash's timer wakes once a frame for all washes, and only for a wash a trader can see.
#include "trading/panels/LiveTable.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QString>
#include <QTableView>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "KeptScreen.h"
#include "PaintCount.h"
#include "PanelShots.h"
#include "TraderLook.h"
#include "WashRun.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "shell/PaddedLabel.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/panels/WashSteps.h"

using namespace quorvane;
using testkit::differ;
using testkit::Difference;
using testkit::drawnWhole;
using testkit::landPaints;

namespace {

// A positions panel on a new desk (nothing from the service) on the test's clock, its rows filled
// by `open`, shown at `size`.
class ShownPositions {
public:
    ShownPositions(QSize size, const std::function<void(PositionsModel*)>& open) {
        m->setClock([this] { return now; });
        open(m);
        w.resize(size);
        w.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&w); }
    void decayAt(int64_t at) {
        now = at;
        m->onFlashDecay();
    }

private:
    // Before the window: it builds its rows from the process's snapshot, which an earlier test may
    // have filled.
    struct NewDesk {
        NewDesk() { SnapshotStore::instance().clear(); }
    } m_newDesk;

public:
    PositionsWindow w{nullptr};
    PositionsModel* m = w.model();
    QTableView* view = w.table();
    int64_t now = 1000000;
};

// A few paper fills.
void openPositions(PositionsModel* m) {
    m->applyFill(QStringLiteral("ES"), QStringLiteral("BUY"), 2, 5000.0, 50.0);
    m->applyFill(QStringLiteral("NQ"), QStringLiteral("SELL"), 1, 18000.0, 20.0);
    m->applyFill(QStringLiteral("GC"), QStringLiteral("BUY"), 3, 2400.0, 100.0);
}

// In the terminal's look, whose sheet grounds the table, a P&L tick and a wash step repaint the
// cells they change and nothing else: not the rest of the viewport, not the table or the window
// behind it. A wash step repaints only the cells that paint a wash (not the average price between
// the quantity and the last price); on the picked row, which shows no wash, it repaints nothing.
TEST(PositionsTableTest, APnlTickOrAWashStepRepaintsOnlyItsCells) {
    const testkit::TraderLook look;
    ShownPositions p({700, 360}, openPositions);
    ASSERT_TRUE(p.exposed());
    PositionsModel* m = p.m;
    QTableView* view = p.view;
    landPaints(p.w);

    const QList<int> tick{3, 4, 5, 6, 7, 8}, washed{1, 3, 4, 5};
    const auto none = [] {};
    const auto decayBy = [&](int64_t ms) { p.decayAt(p.now + ms); };
    testkit::expectRepaintsOnlyItsCells(
        p.w, view,
        {
            {"a new price", none, [&] { m->setLast(1, 17990.0); }, 1, tick + QList<int>{1}},
            {"its wash's first step", none, [&] { decayBy(33); }, 1, washed},
            {"a wash step on the picked row", [&] { view->selectRow(1); }, [&] { decayBy(37); }, 1, {}},
            {"a price on the picked row", none, [&] { m->setLast(1, 17985.0); }, 1, tick},
            {"a price on another row", [&] { view->clearSelection(); }, [&] { m->setLast(2, 2410.0); }, 2,
             tick + QList<int>{1}},
            {"a price the row shows again, valued as before", none, [&] { m->setLast(2, 2410.0); }, 2, {}},
        },
        {{view, "the table behind its viewport"},
         {view->horizontalHeader(), "the column heads"},
         {&p.w, "the window behind the table"}});
}

// After every step of a run of prices, fills, a broker row, a pick, a closed row and wash steps,
// what the screen keeps of the positions panel is, pixel for pixel, the panel drawn whole at that
// moment: in the dark and the light look, left to right and mirrored in Arabic, with rows short
// of the table's height. Handing the viewport's ground back to the table changes no pixel either.
TEST(PositionsTableTest, WhatTheScreenKeepsIsThePositionsTableDrawnWhole) {
    const testkit::TraderLook look;
    panelshots::inEachLookAndDirection(QStringLiteral("positions-kept"), [&](const QString& name) {
        ShownPositions p({640, 360}, openPositions);
        ASSERT_TRUE(p.exposed());
        PositionsWindow& w = p.w;
        PositionsModel* m = p.m;
        QTableView* view = p.view;
        const auto decayAt = [&](int64_t at) { p.decayAt(at); };
        const QImage kept = testkit::expectKeptAsDrawnWhole(
            w, name,
            {
                {"first prices",
                 [&] {
                     w.applyTick(QStringLiteral("ES"), 5001.0);
                     w.applyTick(QStringLiteral("NQ"), 17990.0);
                     w.applyTick(QStringLiteral("GC"), 2399.5);
                 }},
                {"the washes' first step", [&] { decayAt(1000033); }},
                {"between two steps", [&] { decayAt(1000050); }},
                {"a fill adds to ES",
                 [&] { m->applyFill(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5001.0, 50.0); }},
                {"a wash step", [&] { decayAt(1000080); }},
                {"ES picked", [&] { view->selectRow(0); }},
                {"a price on the picked row", [&] { w.applyTick(QStringLiteral("ES"), 5002.25); }},
                {"wash steps", [&] { decayAt(1000150); }},
                {"the washes gone", [&] { decayAt(1001000); }},
                {"the pick cleared", [&] { view->clearSelection(); }},
                {"a broker's row comes",
                 [&] { m->applyBrokerPosition(QStringLiteral("CL"), 4, 70.0, 1000.0, true, -125.0); }},
                {"prices on GC and CL",
                 [&] {
                     w.applyTick(QStringLiteral("GC"), 2401.0);
                     w.applyTick(QStringLiteral("CL"), 70.5);
                 }},
                {"their washes on", [&] { decayAt(1001070); }},
                {"NQ closed: the rows under it move up mid-wash",
                 [&] { m->applyFill(QStringLiteral("NQ"), QStringLiteral("BUY"), 1, 17990.0, 20.0); }},
                {"their washes stepping on", [&] { decayAt(1001140); }},
                {"their washes gone", [&] { decayAt(1001400); }},
            });
        EXPECT_EQ(m->rowCount(), 3) << "ES, GC and CL stand";
        // The table paints the ground under its viewport, as it did before the viewport did.
        testkit::expectTheTablesGroundIsTheSame(w, kept, {view}, name);
    });
}

// Washes begun at staggered moments, two inside one frame and one in the next, step together on
// the frames every wash shares. After each price, each wake of the timer, and a pick and a price
// between two frames, what the screen keeps of the panel is the panel drawn whole at that moment:
// a cell painted between two frames shows its wash as the last frame left it, as the cells the
// timer did not repaint since do. In both looks and both directions.
TEST(PositionsTableTest, StaggeredWashesOnSharedFramesKeepThePanelAsDrawnWhole) {
    const testkit::TraderLook look;
    panelshots::inEachLookAndDirection(QStringLiteral("positions-frames"), [&](const QString& name) {
        ShownPositions p({640, 360}, openPositions);
        ASSERT_TRUE(p.exposed());
        PositionsWindow& w = p.w;
        const auto* timer = p.m->findChild<WashSteps*>();
        ASSERT_NE(timer, nullptr);
        constexpr int64_t frame0 = 33 * 30304; // a frame of the shared grid
        const auto at = [&](int64_t ms) { p.now = frame0 + ms; };
        const auto wake = [&] {
            ASSERT_GT(timer->dueMs(), 0) << "the timer is awake";
            EXPECT_EQ(timer->dueMs() % 33, 0) << "it wakes on a frame";
            p.decayAt(timer->dueMs());
        };
        const auto price = [&](int64_t ms, const char* symbol, double value) {
            at(ms);
            w.applyTick(QString::fromLatin1(symbol), value);
        };
        testkit::expectKeptAsDrawnWhole(
            w, name,
            {
                {"ES moves 5 ms into a frame", [&] { price(5, "ES", 5001.0); }},
                {"NQ moves 11 ms later, in the same frame", [&] { price(16, "NQ", 17990.0); }},
                {"the next frame steps both", wake},
                {"GC moves 20 ms into that frame", [&] { price(53, "GC", 2401.0); }},
                {"the next frame steps all three", wake},
                {"NQ picked between two frames",
                 [&] {
                     at(75);
                     p.view->selectRow(1);
                 }},
                {"the next frame", wake},
                {"a price on ES between two frames", [&] { price(126, "ES", 5001.5); }},
                {"the pick cleared between two frames",
                 [&] {
                     at(130);
                     p.view->clearSelection();
                 }},
                {"three frames on",
                 [&] {
                     for (int i = 0; i < 3; ++i)
                         wake();
                 }},
                {"GC moves again between two frames", [&] { price(210, "GC", 2400.5); }},
                {"the washes fade to their ends",
                 [&] {
                     while (timer->dueMs() > 0)
                         wake();
                 }},
            });
        for (const PositionRow& r : p.m->rows())
            EXPECT_EQ(r.flashDir, 0) << "every wash has gone";
    });
}

// Three positions moving in turn, a print every 50 ms, keep three washes fading in sight at
// staggered ages. Every wash steps on the same frames, so over a second of the clock the flash
// timer wakes once on each frame after the first print and never between frames.
TEST(PositionsTableTest, ThreeStaggeredWashesWakeTheTimerOnceAFrame) {
    ShownPositions p({640, 360}, openPositions);
    ASSERT_TRUE(p.exposed());
    landPaints(p.w);
    const char* symbols[] = {"ES", "NQ", "GC"};
    const double from[] = {5000.0, 18000.0, 2400.0};
    const int64_t start = p.now;
    constexpr int64_t runMs = 1000;
    const QList<int64_t> wakes = washrun::wakesOverARun(p.m, p.now, runMs, 50, [&](int print) {
        const int i = print % 3;
        p.w.applyTick(QString::fromLatin1(symbols[i]), from[i] + ((print / 3) % 2 ? 0.25 : 0.5));
    });
    QList<int64_t> frames;
    for (int64_t f = start - start % 33 + 33; f < start + runMs; f += 33)
        frames << f;
    EXPECT_EQ(wakes, frames);
    EXPECT_LE(wakes.size(), 31) << "wakes in a second";
}

// What the screen shows of the panel's two status labels, standing in `top`, is what it shows
// once they lay no ground of their own and everything beneath them is painted too.
void expectStatusLabelsShowAsPlainLabels(QWidget& top, PositionsWindow& w, const QString& name) {
    QScreen* screen = top.screen();
    const auto shown = [&](QLabel* label) {
        const QRect box(label->mapTo(&top, QPoint(0, 0)), label->size());
        return screen->grabWindow(top.winId(), box.x(), box.y(), box.width(), box.height()).toImage();
    };
    QLabel* tick = w.tickLabel();
    QLabel* portfolio = w.portfolioLabel();
    top.repaint();
    const QImage tickOwn = shown(tick), portfolioOwn = shown(portfolio);
    for (QLabel* label : {tick, portfolio}) {
        auto* padded = qobject_cast<PaddedLabel*>(label);
        ASSERT_NE(padded, nullptr);
        padded->paintGroundOf(nullptr);
    }
    top.repaint();
    const Difference tickDiff = differ(tickOwn, shown(tick)), portfolioDiff = differ(portfolioOwn, shown(portfolio));
    EXPECT_EQ(tickDiff.pixels, 0) << "the tick label on its own ground";
    EXPECT_EQ(portfolioDiff.pixels, 0) << "the portfolio label on its own ground";
    if (tickDiff.pixels != 0 || portfolioDiff.pixels != 0) {
        testkit::keepPicture(tickOwn, name + QStringLiteral("-tick-own.png"));
        testkit::keepPicture(shown(tick), name + QStringLiteral("-tick-plain.png"));
    }
}

// A tick writes the status row: the tick label always (its count and time move), the portfolio
// label when the total it reads changes. Each label lays the window's ground under its text, so a
// tick repaints those labels and nothing behind them, and a tick that leaves the total as it reads
// does not touch the portfolio label at all. What the screen shows of the two is what the window
// shows when it paints everything beneath labels that lay no ground of their own.
TEST(PositionsTableTest, ATickRepaintsTheStatusLabelsAloneNotTheWindowBehind) {
    const testkit::TraderLook look;
    panelshots::inEachLookAndDirection(QStringLiteral("positions-status"), [&](const QString& name) {
        ShownPositions p({640, 360}, openPositions);
        ASSERT_TRUE(p.exposed());
        PositionsWindow& w = p.w;
        QLabel* tick = w.tickLabel();
        QLabel* portfolio = w.portfolioLabel();
        // The first tick takes both labels from their first words to the widths they keep.
        w.applyTick(QStringLiteral("ES"), 5001.0);
        landPaints(w);

        const struct {
            const char* what;
            std::function<void()> change;
            bool totalReadsAnew;
        } steps[] = {
            {"a price that moves the total", [&] { w.applyTick(QStringLiteral("ES"), 5002.0); }, true},
            {"a price on another row", [&] { w.applyTick(QStringLiteral("NQ"), 17990.0); }, true},
            {"the price ES shows again", [&] { w.applyTick(QStringLiteral("ES"), 5002.0); }, false},
            {"a price that leaves the total as it reads",
             [&] { w.applyTick(QStringLiteral("GC"), 2400.0); }, false},
            {"the total back to where it stood", [&] { w.applyTick(QStringLiteral("NQ"), 18000.0); }, true},
            {"ES below its cost: the total turns to a loss", [&] { w.applyTick(QStringLiteral("ES"), 4990.0); }, true},
            {"a deeper loss", [&] { w.applyTick(QStringLiteral("ES"), 4980.0); }, true},
        };
        testkit::PaintCount window(&w);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            testkit::PaintCount tickPaints(tick), portfolioPaints(portfolio);
            const int windowPaints = window.count();
            const QString total = portfolio->text();
            step.change();
            landPaints(w);
            EXPECT_EQ(portfolio->text() != total, step.totalReadsAnew) << portfolio->text().toStdString();
            EXPECT_GT(tickPaints.count(), 0) << "the tick label shows the new count";
            EXPECT_EQ(portfolioPaints.count() > 0, step.totalReadsAnew) << "the portfolio label";
            EXPECT_EQ(window.count(), windowPaints) << "the window behind the labels";
        }

        expectStatusLabelsShowAsPlainLabels(w, w, name);
    });
}

// Docked as the terminal docks it, in a dock's scroll area, the panel's status labels stand on the
// same ground: a tick repaints them and nothing behind them up to the main window, and they show
// as plain labels there do.
TEST(PositionsTableTest, DockedItsStatusLabelsStandOnTheDocksGround) {
    const testkit::TraderLook look;
    panelshots::inEachLookAndDirection(QStringLiteral("positions-docked"), [&](const QString& name) {
        SnapshotStore::instance().clear();
        QMainWindow main;
        auto* manager = new ads::CDockManager(&main);
        auto* dock = new ads::CDockWidget(QStringLiteral("Positions"));
        auto* positions = new PositionsWindow(nullptr);
        openPositions(positions->model());
        dock->setWidget(positions, ads::CDockWidget::AutoScrollArea);
        manager->addDockWidget(ads::CenterDockWidgetArea, dock);
        main.resize(900, 460);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        positions->applyTick(QStringLiteral("ES"), 5001.0);
        landPaints(main);
        std::vector<std::unique_ptr<testkit::PaintCount>> behind;
        for (QWidget* w = positions; w; w = w->parentWidget())
            behind.push_back(std::make_unique<testkit::PaintCount>(w));
        testkit::PaintCount tickPaints(positions->tickLabel());
        positions->applyTick(QStringLiteral("NQ"), 17990.0);
        landPaints(main);
        EXPECT_GT(tickPaints.count(), 0);
        int at = 0;
        for (QWidget* w = positions; w; w = w->parentWidget())
            EXPECT_EQ(behind[at++]->count(), 0) << w->metaObject()->className() << " repainted";
        expectStatusLabelsShowAsPlainLabels(main, *positions, name);
    });
}

// The wash's timer wakes only while a wash a trader can see fades: a price on a row below the
// table's shown part or on a hidden panel starts none, a flash scrolled or moved into sight fades
// on from where it stands, and the timer sleeps once the last wash in sight has gone.
TEST(PositionsTableTest, TheWashTimerSleepsWithNoWashInSight) {
    constexpr int rows = 30;
    ShownPositions p({700, 300}, [](PositionsModel* m) {
        for (int i = 0; i < rows; ++i)
            m->applyFill(QStringLiteral("S%1").arg(i), QStringLiteral("BUY"), 1, 100.0 + i, 1.0);
    });
    ASSERT_TRUE(p.exposed());
    PositionsModel* m = p.m;
    QTableView* view = p.view;
    landPaints(p.w);
    const int last = rows - 1;
    ASSERT_TRUE(view->viewport()->visibleRegion().intersects(view->visualRect(m->index(0, 3))));
    ASSERT_FALSE(view->viewport()->visibleRegion().intersects(view->visualRect(m->index(last, 3))))
        << "the last row lies below the table's shown part";
    const auto inSight = [&](int row) {
        return view->viewport()->visibleRegion().intersects(view->visualRect(m->index(row, 3)));
    };
    // Ten rows closed above it bring the row into sight and leave more rows than the table shows,
    // so nothing but the rows' moving up changes what is in sight.
    const int mid = 12;
    ASSERT_FALSE(inSight(mid));
    ASSERT_TRUE(inSight(mid - 10));
    ASSERT_FALSE(inSight(rows - 1 - 10)) << "the table still runs past its shown part";
    const auto wash = [&](int row) { return m->rows()[row].flashDir != 0; };
    const auto washesGone = [&] { p.decayAt(p.now + 400); };

    const struct {
        const char* what;
        std::function<void()> change;
        bool awake;
    } steps[] = {
        {"a price on a row out of sight", [&] { m->setLast(last, 130.5); }, false},
        {"its flash runs on the clock unseen", [&] { EXPECT_TRUE(wash(last)); }, false},
        {"scrolled into sight mid-flash", [&] { view->scrollToBottom(); }, true},
        {"its wash gone", washesGone, false},
        {"scrolled back to the top", [&] { view->scrollToTop(); }, false},
        {"a price on a row in sight", [&] { m->setLast(0, 100.5); }, true},
        {"its wash gone again", washesGone, false},
        {"a price out of sight once more", [&] { m->setLast(mid, 131.0); }, false},
        {"rows above it closed: it moves into sight mid-flash",
         [&] {
             for (int i = 0; i < 10; ++i)
                 m->applyFill(QStringLiteral("S%1").arg(i), QStringLiteral("SELL"), 1, 100.0, 1.0);
             ASSERT_TRUE(inSight(mid - 10));
             ASSERT_TRUE(wash(mid - 10));
         },
         true},
        {"that wash gone", washesGone, false},
        {"the panel hidden", [&] { p.w.hide(); }, false},
        {"a price on a hidden panel", [&] { m->setLast(0, 101.0); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        landPaints(p.w);
        EXPECT_EQ(m->flashTimerActive(), step.awake);
    }
}

} // namespace
