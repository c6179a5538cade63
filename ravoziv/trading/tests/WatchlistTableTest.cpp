// What the watchlist repaints and what it shows: a price or a wash step repaints the cells it
// changes and nothing behind them; what the screen keeps after a run of prices, tints, bars, picks,
// scrolls and wash steps is the watchlist drawn whole, in both looks and both directions; the
// status line a dock cuts away keeps still and reads right when it comes into sight.
#include "trading/panels/WatchlistTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "KeptPictures.h"
#include "PaintCount.h"
#include "PanelShots.h"
#include "Sandbox.h"
#include "TraderLook.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "selftest/FixedClock.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/WatchlistWindow.h"

using namespace quorvane;
using testkit::HttpReply;

namespace {

// Where a widget's paint events reached, for what a change repaints.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region() const { return m_region; }
    void reset() { m_region = QRegion(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion m_region;
};

// Turns the event loop until the window has painted what its changes asked for: a repaint is
// a posted request, and a resized column repaints from a zero timer of its table's.
class Settled : public QObject {
public:
    explicit Settled(QWidget& window) : m_window(window) {}
    void land() {
        qApp->installEventFilter(this);
        int turns = 0;
        do {
            m_work = 0;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        } while (m_work > 0 && ++turns < 50);
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::UpdateRequest && type != QEvent::Paint && type != QEvent::Timer &&
            type != QEvent::LayoutRequest && type != QEvent::MetaCall)
            return false;
        for (QObject* o = watched; o; o = o->parent())
            if (o == &m_window) {
                ++m_work;
                break;
            }
        return false;
    }

private:
    QWidget& m_window;
    int m_work = 0;
};

void landPaints(QWidget& window) { Settled(window).land(); }

// What the screen keeps of the window: the pixels its paints have left in its backing store.
QImage onScreen(QWidget& w) {
    landPaints(w);
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window drawn whole, as it stands now.
QImage drawnWhole(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How many pixels two pictures of one size differ in, and the rectangle holding them.
struct Difference {
    int pixels = 0;
    QRect where;
};

Difference differ(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size()) {
        d.pixels = -1;
        return d;
    }
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x]) {
                ++d.pixels;
                d.where |= QRect(x, y, 1, 1);
            }
    }
    return d;
}

QRegion cellsOf(QTableView* view, int row, const QList<int>& columns) {
    QRegion cells;
    for (int c : columns)
        cells += view->visualRect(view->model()->index(row, c));
    return cells;
}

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

    PaintedRegion cells(view->viewport());
    PaintedRegion pinnedCells(pinned->viewport());
    testkit::PaintCount table(view), window(&w), pinnedTable(pinned), pinnedHead(pinned->horizontalHeader());
    const QList<int> changeColumns{1, 2, 3}, wholeRow{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto none = [] {};
    const struct {
        const char* what;
        std::function<void()> before; // what is done and painted before the change
        std::function<void()> change;
        int row;
        QList<int> columns; // the cells it may repaint; none: it repaints nothing
    } steps[] = {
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
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        landPaints(w);
        cells.reset();
        pinnedCells.reset();
        const int tableBefore = table.count(), windowBefore = window.count();
        const int pinnedBefore = pinnedTable.count(), headBefore = pinnedHead.count();
        step.change();
        landPaints(w);
        const QRegion allowed = cellsOf(view, step.row, step.columns);
        EXPECT_TRUE((cells.region() - allowed).isEmpty())
            << "painted " << cells.region().boundingRect().width() << "x" << cells.region().boundingRect().height()
            << " of the viewport, past the cells";
        if (step.columns.isEmpty())
            EXPECT_TRUE(cells.region().isEmpty()) << "a picked row shows no wash";
        else
            EXPECT_FALSE(cells.region().isEmpty()) << "the cells that changed are repainted";
        EXPECT_EQ(table.count(), tableBefore) << "the table behind its viewport";
        EXPECT_EQ(window.count(), windowBefore) << "the window behind the table";
        EXPECT_TRUE((pinnedCells.region() - cellsOf(pinned, step.row, step.columns)).isEmpty());
        EXPECT_EQ(pinnedTable.count(), pinnedBefore) << "the pinned column's table";
        EXPECT_EQ(pinnedHead.count(), headBefore) << "the pinned column's head";
    }
}

// After every step of a run of prices, references, bars, a pick, a sideways scroll and wash
// steps, what the screen keeps of the watchlist is, pixel for pixel, the watchlist drawn whole at
// that moment: in the dark and the light look, left to right and mirrored in Arabic, with rows
// short of the table's height. Handing the viewport's ground back to the table behind it changes
// no pixel either.
TEST_F(WatchlistTableTest, WhatTheScreenKeepsIsTheWatchlistDrawnWhole) {
    const testkit::TraderLook look;
    struct Restore {
        ~Restore() {
            panelshots::reset();
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    listOf({"ES", "NQ", "GC", "CL", "BTC-PERP"});
    for (const Theme theme : {Theme::Dark, Theme::Light})
        for (const char* code : {"en", "ar"}) {
            const QString name =
                QStringLiteral("watchlist-kept-%1-%2")
                    .arg(theme == Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light"), QLatin1String(code));
            SCOPED_TRACE(name.toStdString());
            panelshots::look(theme);
            setCurrentLocale(QString::fromLatin1(code));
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
            const struct {
                const char* what;
                std::function<void()> change;
            } steps[] = {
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
            };
            QImage kept;
            int stepNo = 0;
            for (const auto& step : steps) {
                ++stepNo;
                SCOPED_TRACE(step.what);
                step.change();
                kept = onScreen(w);
                const QImage whole = drawnWhole(w);
                const Difference d = differ(kept, whole);
                EXPECT_EQ(d.pixels, 0) << "at " << d.where.x() << "," << d.where.y() << " " << d.where.width() << "x"
                                       << d.where.height();
                if (d.pixels != 0) {
                    testkit::keepPicture(kept, name + QStringLiteral("-%1-screen.png").arg(stepNo));
                    testkit::keepPicture(whole, name + QStringLiteral("-%1-whole.png").arg(stepNo));
                }
            }
            // The table paints the ground under its viewport, as it did before the viewport did.
            for (auto* table : w.findChildren<WatchlistTable*>()) {
                delete table->viewport()->findChild<QObject*>(QStringLiteral("opaqueGround"));
                table->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
            }
            const Difference ground = differ(kept, drawnWhole(w));
            EXPECT_EQ(ground.pixels, 0) << "the table's own ground differs at " << ground.where.x() << ","
                                        << ground.where.y() << " " << ground.where.width() << "x"
                                        << ground.where.height();
            testkit::keepPicture(kept, name + QStringLiteral(".png"));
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

} // namespace
