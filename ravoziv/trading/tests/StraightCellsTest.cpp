// The watchlist's and the positions' figure cells that show no selection, focus or pointer are
// painted straight, without the style's item drawing, and every figure is drawn from a layout kept
// for its text: each such cell must be, pixel for pixel, the cell the style's drawing paints with
// the figure laid out anew, in the real windows at the size they open, in both looks and both
// directions, with washes at several steps, rows tinted by their change, a figure too long for its
// cell, a picked row, a focused cell and a cell under the pointer; and after the sheet gives the
// items other room or a ground of their own. A tinted or washed cell is laid with one colour
// composed from its blends: the same pixels as the blends laid one by one.
#include "trading/panels/ColoredPnlDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHeaderView>
#include <QHoverEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "KeptScreen.h"
#include "PanelShots.h"
#include "Sandbox.h"
#include "TraderLook.h"
#include "core/Theme.h"
#include "data/SnapshotStore.h"
#include "trading/panels/LiveTable.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/WatchlistWindow.h"

using namespace quorvane;
using testkit::HttpReply;

namespace {

QList<ColoredPnlDelegate*> figureDelegates(QTableView* view) {
    QList<ColoredPnlDelegate*> found;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (auto* d = qobject_cast<ColoredPnlDelegate*>(view->itemDelegateForColumn(c)); d && !found.contains(d))
            found << d;
    return found;
}

qint64 straightCells(QTableView* view) {
    qint64 n = 0;
    for (const ColoredPnlDelegate* d : figureDelegates(view))
        n += d->directCells();
    return n;
}

// The figure cells in sight that show none of the states the style draws: not on a picked row,
// not the focused cell, not the cell under the pointer.
int plainFigureCellsInSight(QTableView* view, const QModelIndex& hovered) {
    const QRect shown = view->viewport()->rect();
    const QModelIndex focused = view->hasFocus() ? view->currentIndex() : QModelIndex();
    int n = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QModelIndex cell = view->model()->index(r, c);
            if (!qobject_cast<ColoredPnlDelegate*>(view->itemDelegateForColumn(c)) ||
                !view->visualRect(cell).intersects(shown))
                continue;
            if (view->selectionModel()->isRowSelected(r, QModelIndex()) || cell == focused || cell == hovered)
                continue;
            ++n;
        }
    return n;
}

qint64 composedCells(QTableView* view) {
    qint64 n = 0;
    for (const ColoredPnlDelegate* d : figureDelegates(view))
        n += d->composedCells();
    return n;
}

// Of the plain figure cells in sight, those that show a row's tint or a wash: each of them is laid
// with one composed colour over the table's own ground or its row panel.
int tintedOrWashedPlainCellsInSight(QTableView* view, const QModelIndex& hovered) {
    const QRect shown = view->viewport()->rect();
    const QModelIndex focused = view->hasFocus() ? view->currentIndex() : QModelIndex();
    int n = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QModelIndex cell = view->model()->index(r, c);
            const auto* d = qobject_cast<ColoredPnlDelegate*>(view->itemDelegateForColumn(c));
            if (!d || !view->visualRect(cell).intersects(shown) ||
                view->selectionModel()->isRowSelected(r, QModelIndex()) || cell == focused || cell == hovered)
                continue;
            const bool tinted = qvariant_cast<QBrush>(cell.data(Qt::BackgroundRole)).style() != Qt::NoBrush;
            const qint64 flash = cell.data(Qt::UserRole + 2).toLongLong();
            const qint64 now = d->nowMs ? d->nowMs() : QDateTime::currentMSecsSinceEpoch();
            const int wash = d->steppedWash ? ColoredPnlDelegate::washStepAlpha(flash, now, false)
                                            : ColoredPnlDelegate::washAlpha(flash, now, false);
            if (tinted || wash > 0)
                ++n;
        }
    return n;
}

void expectSamePicture(const QImage& got, const QImage& want, const char* what) {
    const testkit::Difference diff = testkit::differ(got, want);
    EXPECT_EQ(diff.pixels, 0) << what << ": pixels differ in x " << diff.where.left() << "-" << diff.where.right()
                              << ", y " << diff.where.top() << "-" << diff.where.bottom();
}

// The table's viewport painted as it stands, once with the plain cells straight, once with every
// cell through the style and once with every figure laid out anew rather than drawn from the
// layout kept for it: the same picture, and as many cells straight as are plain (none where the
// sheet's items paint more than a plain cell). The figures are drawn first from layouts kept
// before the step, where the table showed them already.
void expectStraightAsStyled(QTableView* view, const std::string& what, const QModelIndex& hovered = {},
                            bool plainGoStraight = true) {
    SCOPED_TRACE(what);
    const qint64 before = straightCells(view);
    const qint64 composedBefore = composedCells(view);
    const QImage straight = testkit::drawnWhole(*view->viewport());
    const qint64 painted = straightCells(view) - before;
    const qint64 composed = composedCells(view) - composedBefore;
    for (ColoredPnlDelegate* d : figureDelegates(view))
        d->throughStyleOnly = true;
    const QImage styled = testkit::drawnWhole(*view->viewport());
    const qint64 styledStraight = straightCells(view) - before - painted;
    for (ColoredPnlDelegate* d : figureDelegates(view)) {
        d->throughStyleOnly = false;
        d->keepsLayouts = false;
    }
    const QImage laidOut = testkit::drawnWhole(*view->viewport());
    for (ColoredPnlDelegate* d : figureDelegates(view)) {
        d->keepsLayouts = true;
        d->composesGrounds = false;
    }
    const QImage blended = testkit::drawnWhole(*view->viewport());
    for (ColoredPnlDelegate* d : figureDelegates(view))
        d->composesGrounds = true;
    expectSamePicture(straight, styled, "straight and through the style");
    expectSamePicture(straight, laidOut, "from kept layouts and laid out anew");
    expectSamePicture(straight, blended, "grounds composed and tints and washes blended one by one");
    // A view that does not lay its own ground in one colour (a plain table) knows nothing under
    // its cells: none is composed there.
    QRgb ground = 0;
    const bool laid = laidInOneColour(view, &ground);
    EXPECT_EQ(composed, plainGoStraight && laid ? tintedOrWashedPlainCellsInSight(view, hovered) : 0)
        << "every tinted or washed plain cell is laid with one composed colour";
    EXPECT_EQ(painted, plainGoStraight ? plainFigureCellsInSight(view, hovered) : 0)
        << "the plain cells go straight, the others do not";
    EXPECT_EQ(styledStraight, 0) << "the style's drawing paints nothing straight";
}

void hover(QTableView* view, const QModelIndex& cell) {
    const QPoint at = view->visualRect(cell).center();
    QHoverEvent move(QEvent::HoverMove, at, view->viewport()->mapToGlobal(at), at + QPoint(1, 0));
    QCoreApplication::sendEvent(view->viewport(), &move);
}

void unhover(QTableView* view) {
    QHoverEvent leave(QEvent::HoverLeave, QPoint(-1, -1), QPoint(-1, -1), QPoint(1, 1));
    QCoreApplication::sendEvent(view->viewport(), &leave);
}

bool figureCellCutByTheEdge(QTableView* view) {
    const QRect shown = view->viewport()->rect();
    for (int r = 0; r < view->model()->rowCount(); ++r)
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QRect cell = view->visualRect(view->model()->index(r, c));
            if (qobject_cast<ColoredPnlDelegate*>(view->itemDelegateForColumn(c)) && cell.intersects(shown) &&
                !shown.contains(cell))
                return true;
        }
    return false;
}

struct Step {
    const char* what;
    std::function<void()> act;
};

// The states every table goes through: washes at several steps and the figures' colours (set up
// by the caller), a picked row, a focused figure, a figure under the pointer, the washes gone.
void runSteps(QWidget& window, QTableView* view, int figureColumn, std::initializer_list<Step> prepared,
              const std::function<void()>& washesGone) {
    for (const Step& s : prepared) {
        s.act();
        expectStraightAsStyled(view, s.what);
    }
    view->selectRow(1);
    expectStraightAsStyled(view, "a row picked");

    view->clearSelection();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    view->selectionModel()->setCurrentIndex(view->model()->index(2, figureColumn), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(view->hasFocus());
    expectStraightAsStyled(view, "a figure focused");
    view->clearFocus();

    const QModelIndex under = view->model()->index(0, figureColumn);
    hover(view, under);
    expectStraightAsStyled(view, "a figure under the pointer", under);
    unhover(view);

    washesGone();
    expectStraightAsStyled(view, "the washes gone");
}

// The sheet gives the items other room, then a ground of their own: the cells' text moves with the
// room (what was worked out for the old sheet is dropped), and with a ground every cell goes
// through the style. A sheet whose picked and pointed items paint no ground of their own still
// has them drawn by the style (a picked cell shows no wash); with no sheet the style paints the
// model's ground under every cell, and a plain cell paints it straight.
void runSheetChanges(QTableView* view, int figureColumn, const std::function<void()>& washRowOne) {
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(sheet + QStringLiteral("\nQTableView::item { padding: 2px 9px; border: none; }"));
    expectStraightAsStyled(view, "the items given more room");
    qApp->setStyleSheet(sheet + QStringLiteral("\nQTableView::item { padding: 2px 9px; background: #283038; }"));
    expectStraightAsStyled(view, "the items given a ground", {}, false);

    qApp->setStyleSheet(sheet + QStringLiteral("\nQTableView::item:selected, QTableView::item:hover "
                                               "{ background: transparent; }"));
    washRowOne();
    view->selectRow(1);
    const QModelIndex under = view->model()->index(0, figureColumn);
    hover(view, under);
    expectStraightAsStyled(view, "a picked row and a pointed cell with no ground of the sheet's", under);
    unhover(view);
    view->clearSelection();

    qApp->setStyleSheet(QString());
    washRowOne();
    expectStraightAsStyled(view, "no sheet");
    qApp->setStyleSheet(sheet);
    expectStraightAsStyled(view, "the sheet as it was");
}

class StraightCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::withStatus(503));
        QSettings().remove(QStringLiteral("watchlist"));
    }
    void TearDown() override { QSettings().remove(QStringLiteral("watchlist")); }
    testkit::Sandbox sandbox;
    testkit::HttpService service;
};

TEST_F(StraightCellsTest, TheWatchlistsPlainFiguresPaintAsTheStylesDrawingDoes) {
    const testkit::TraderLook look;
    panelshots::inEachLookAndDirection(QStringLiteral("watchlist-straight"), [&](const QString& name) {
        QSettings().setValue("watchlist/list_names", QStringList{"Default"});
        QSettings().setValue("watchlist/active_list", "Default");
        QSettings().setValue("watchlist/list/Default", QStringList{"ES", "NQ", "GC", "CL", "ZB", "6E", "YM"});
        WatchlistWindow w(nullptr);
        WatchlistModel* m = w.model();
        int64_t now = 1000000;
        m->setClock([&] { return now; });
        // A size at which the long figure runs the table past its width.
        w.resize(440, 340);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTableView* view = w.table();
        runSteps(w, view, 2,
                 {
                     {"first prices, washing up",
                      [&] {
                          for (int r = 0; r < m->rowCount(); ++r)
                              m->setLast(r, 100.0 + r);
                      }},
                     {"washes at several steps, up and down",
                      [&] {
                          for (int r = 0; r < m->rowCount(); ++r) {
                              now += 41;
                              m->setLast(r, r % 2 ? 99.0 - r : 140.0 + r);
                          }
                          m->onFlashDecay();
                      }},
                     {"a figure far longer than the others",
                      [&] {
                          now += 20;
                          m->setLast(3, 987654321.25);
                          m->setBasis(4, 0.01);
                      }},
                 },
                 [&] {
                     now += 2000;
                     m->onFlashDecay();
                 });
        // Sideways, a figure column half out of sight: a figure the edge would cut is not drawn.
        QScrollBar* sideways = view->horizontalScrollBar();
        ASSERT_GT(sideways->maximum(), 0) << "the long figure makes the table wider than it opens";
        bool cutSeen = false;
        for (const int at : {sideways->maximum() / 2, sideways->maximum()}) {
            now += 20;
            m->setLast(2, 150.0 + at);
            sideways->setValue(at);
            cutSeen = cutSeen || figureCellCutByTheEdge(view);
            expectStraightAsStyled(view, "scrolled sideways");
        }
        EXPECT_TRUE(cutSeen) << "a figure cell stands across the viewport's edge";
        sideways->setValue(0);
        runSheetChanges(view, 2, [&] {
            now += 40;
            m->setLast(1, m->rowAt(1)->last + 0.25);
        });
        panelshots::keep(w.grab().toImage(), name + QStringLiteral(".png"));
    });
}

TEST_F(StraightCellsTest, ThePositionsPlainFiguresPaintAsTheStylesDrawingDoes) {
    const testkit::TraderLook look;
    panelshots::inEachLookAndDirection(QStringLiteral("positions-straight"), [&](const QString& name) {
        // A new desk: the window builds its rows from the process's snapshot of the service's.
        SnapshotStore::instance().clear();
        PositionsWindow w(nullptr);
        PositionsModel* m = w.model();
        int64_t now = 1000000;
        m->setClock([&] { return now; });
        m->applyFill(QStringLiteral("ES"), QStringLiteral("BUY"), 2, 5000.0, 50.0);
        m->applyFill(QStringLiteral("NQ"), QStringLiteral("SELL"), 1, 18000.0, 20.0);
        m->applyFill(QStringLiteral("GC"), QStringLiteral("BUY"), 3, 2400.0, 100.0);
        m->applyFill(QStringLiteral("CL"), QStringLiteral("SELL"), 4, 70.0, 1000.0);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTableView* view = w.table();
        runSteps(w, view, 4,
                 {
                     {"no prices yet", [] {}},
                     {"prices at several wash steps, up and down",
                      [&] {
                          w.applyTick(QStringLiteral("ES"), 5001.0);
                          now += 35;
                          w.applyTick(QStringLiteral("NQ"), 17990.0);
                          now += 70;
                          w.applyTick(QStringLiteral("GC"), 2399.5);
                          now += 101;
                          w.applyTick(QStringLiteral("CL"), 70.25);
                          now += 12;
                          m->onFlashDecay();
                      }},
                     {"a P&L far wider than its cell",
                      [&] {
                          m->applyFill(QStringLiteral("GC"), QStringLiteral("BUY"), 900000, 2400.0, 100000.0);
                          w.applyTick(QStringLiteral("GC"), 99999.75);
                      }},
                 },
                 [&] {
                     now += 2000;
                     m->onFlashDecay();
                 });
        runSheetChanges(view, 4, [&, up = 0.0]() mutable {
            now += 40;
            w.applyTick(QStringLiteral("NQ"), 17990.0 + (up += 0.25));
        });
        panelshots::keep(w.grab().toImage(), name + QStringLiteral(".png"));
    });
}

// A model whose first cells wear a clear ground and the next a strong one, under a sheet whose
// items lay a clear ground of their own over the model's: the model's clear ground, which no fill
// shows, must not be taken for one the style fills, or the strong grounds below it are painted
// where the style paints none.
TEST(StraightCells, AClearGroundFirstDoesNotPassForOneTheStyleFills) {
    const testkit::TraderLook look;
    const int rawRole = Qt::UserRole + 1, flashRole = Qt::UserRole + 2;
    QStandardItemModel model(4, 2);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
            auto* item = new QStandardItem(QStringLiteral("%1.25").arg(100 * (r + 1) + c));
            item->setData(r == 0 ? QColor(Qt::transparent) : QColor(40, 200, 90, 160), Qt::BackgroundRole);
            item->setData(double(r - 1), rawRole);
            model.setItem(r, c, item);
        }
    QTableView view;
    view.setStyleSheet(QStringLiteral("QTableView::item { background: transparent; }"));
    view.setModel(&model);
    auto* figures = new ColoredPnlDelegate(&view, rawRole, flashRole);
    for (int c = 0; c < model.columnCount(); ++c)
        view.setItemDelegateForColumn(c, figures);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    expectStraightAsStyled(&view, "a clear ground, then strong ones");
    EXPECT_GT(figures->directCells(), 0);
}

// A model may give a figure's alignment as the flags themselves or as a number, and a cell its
// own font: each figure stands where its alignment puts it, in its own font or the view's, and the
// figure after one in a font of its own is in the view's again, as the style draws them.
TEST(StraightCells, AFiguresAlignmentAndFontAreTheModelsHoweverGiven) {
    const testkit::TraderLook look;
    const int rawRole = Qt::UserRole + 1, flashRole = Qt::UserRole + 2;
    const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignTop,
                                    Qt::AlignRight | Qt::AlignBottom, Qt::AlignCenter};
    const struct {
        const char* what;
        std::function<QVariant(Qt::Alignment)> given;
    } ways[] = {
        {"flags", [](Qt::Alignment a) { return QVariant::fromValue(a); }},
        {"a number", [](Qt::Alignment a) { return QVariant(int(a)); }},
        {"a text", [](Qt::Alignment a) { return QVariant(QString::number(int(a))); }},
    };
    QStandardItemModel model(int(std::size(ways)) * 2, int(std::size(aligns)));
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
            auto* item = new QStandardItem(QStringLiteral("%1.5").arg(10 * r + c - 7));
            item->setData(ways[r / 2].given(aligns[c]), Qt::TextAlignmentRole);
            item->setData(double(10 * r + c - 7), rawRole);
            // Every other cell in a font of its own, so the figure after it is back in the view's.
            if ((r + c) % 2 == 0)
                item->setData(bold, Qt::FontRole);
            model.setItem(r, c, item);
        }
    QTableView view;
    view.setModel(&model);
    auto* figures = new ColoredPnlDelegate(&view, rawRole, flashRole);
    for (int c = 0; c < model.columnCount(); ++c)
        view.setItemDelegateForColumn(c, figures);
    view.verticalHeader()->setDefaultSectionSize(34);
    for (int c = 0; c < model.columnCount(); ++c)
        view.setColumnWidth(c, 90);
    view.resize(420, 280);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    expectStraightAsStyled(&view, "alignments as flags, numbers and texts, fonts of the cells' own");
}

// The theme switched while the watchlist is open, its rows tinted and washing: the cells are laid
// over the new look's grounds (its table ground and its alternate rows), never over what the old
// look's were, and are the cells the style draws with the blends laid one by one.
TEST_F(StraightCellsTest, TheWatchlistsCellsFollowAThemeSwitchedWhileOpen) {
    const testkit::TraderLook look;
    struct Restore {
        ~Restore() { panelshots::reset(); }
    } restore;
    panelshots::look(Theme::Dark);
    QSettings().setValue("watchlist/list_names", QStringList{"Default"});
    QSettings().setValue("watchlist/active_list", "Default");
    QSettings().setValue("watchlist/list/Default", QStringList{"ES", "NQ", "GC", "CL", "YM"});
    WatchlistWindow w(nullptr);
    WatchlistModel* m = w.model();
    int64_t now = 1000000;
    m->setClock([&] { return now; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* view = w.table();
    for (int r = 0; r < m->rowCount(); ++r) {
        m->setBasis(r, 100.0);
        m->setLast(r, r % 2 ? 97.0 - r : 103.0 + r);
    }
    expectStraightAsStyled(view, "tinted and washing in the dark look");
    for (const Theme theme : {Theme::Light, Theme::Dark}) {
        panelshots::look(theme);
        expectStraightAsStyled(view, theme == Theme::Light ? "switched to the light look" : "and back to the dark");
        now += 41;
        m->onFlashDecay();
        expectStraightAsStyled(view, "a wash step after the switch");
    }
}

// A live table whose every cell wears a tint of its own, given new tints before each picture: far
// more grounds come by than one delegate keeps composed colours for. It keeps no more than its
// bound, and a cell laid after it started afresh is the cell its blends lay one by one.
TEST(StraightCells, ComposedGroundsStayBoundedWhileTintsComeAndGo) {
    const testkit::TraderLook look;
    const int rawRole = Qt::UserRole + 1, flashRole = Qt::UserRole + 2;
    QStandardItemModel model(24, 3);
    LiveTable view;
    view.setModel(&model);
    auto* figures = new ColoredPnlDelegate(&view, rawRole, flashRole);
    for (int c = 0; c < model.columnCount(); ++c)
        view.setItemDelegateForColumn(c, figures);
    view.setAlternatingRowColors(true);
    view.resize(320, 900);
    const auto tintAll = [&](int round) {
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                const int n = (round * model.rowCount() + r) * model.columnCount() + c;
                auto* item = new QStandardItem(QStringLiteral("%1.25").arg(n));
                item->setData(QColor(40 + n % 200, 200 - n / 200 % 150, 90, 20 + n % 69), Qt::BackgroundRole);
                item->setData(double(r % 3 - 1), rawRole);
                model.setItem(r, c, item);
            }
    };
    tintAll(0);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    qsizetype mostKept = 0;
    int round = 1;
    for (; figures->composedColours() <= 3 * 4096; ++round) {
        tintAll(round);
        (void)testkit::drawnWhole(*view.viewport());
        mostKept = std::max(mostKept, figures->composedKept());
        ASSERT_LT(round, 1000) << "every round's tints are new";
    }
    EXPECT_LE(mostKept, 4096) << "composed colours kept at once";
    EXPECT_GT(figures->composedColours(), 3 * 4096);
    tintAll(round);
    const qint64 before = figures->composedCells(), straightBefore = figures->directCells();
    const QImage composed = testkit::drawnWhole(*view.viewport());
    EXPECT_GT(figures->directCells() - straightBefore, 0);
    EXPECT_EQ(figures->composedCells() - before, figures->directCells() - straightBefore)
        << "every tinted cell painted straight is laid with one composed colour";
    figures->composesGrounds = false;
    expectSamePicture(composed, testkit::drawnWhole(*view.viewport()),
                      "grounds composed after many and tints blended one by one");
}

} // namespace
