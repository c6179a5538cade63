// What the screen keeps of a window against the window drawn whole, and where its paints reached:
// for tests that a window repainting only what changed still shows what a full paint would, and
// that a change repaints only the cells it changes.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QTableView>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "PaintCount.h"
#include "PixelDifference.h"

namespace quorvane::testkit {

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

inline void landPaints(QWidget& window) { Settled(window).land(); }

// What the screen keeps of the window: the pixels its paints have left in its backing store.
inline QImage onScreen(QWidget& w) {
    landPaints(w);
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window drawn whole, as it stands now.
inline QImage drawnWhole(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The cells of a row, in the view's viewport.
inline QRegion cellsOf(QTableView* view, int row, const QList<int>& columns) {
    QRegion cells;
    for (int c : columns)
        cells += view->visualRect(view->model()->index(row, c));
    return cells;
}

// One change of a run, and the cells of one row it may repaint; no cells: it repaints nothing.
struct CellsStep {
    const char* what;
    std::function<void()> before; // what is done and painted before the change
    std::function<void()> change;
    int row;
    QList<int> columns;
};

// A widget that no change of the run may paint, and what it is to the reader of a failure.
struct Unpainted {
    QWidget* widget;
    const char* what;
};

// Runs the steps in `window`: each change paints `view`'s viewport only inside the cells it names
// (and something there, unless it names none), the viewports of `over` (views laid over the
// table) only inside theirs, and none of `behind`.
inline void expectRepaintsOnlyItsCells(QWidget& window, QTableView* view, std::initializer_list<CellsStep> steps,
                                       std::initializer_list<Unpainted> behind,
                                       std::initializer_list<QTableView*> over = {}) {
    PaintedRegion cells(view->viewport());
    std::vector<std::unique_ptr<PaintedRegion>> overCells;
    for (QTableView* o : over)
        overCells.push_back(std::make_unique<PaintedRegion>(o->viewport()));
    std::vector<std::pair<std::unique_ptr<PaintCount>, const char*>> behindCounts;
    for (const Unpainted& b : behind)
        behindCounts.emplace_back(std::make_unique<PaintCount>(b.widget), b.what);
    for (const CellsStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        landPaints(window);
        cells.reset();
        for (auto& o : overCells)
            o->reset();
        std::vector<int> before;
        for (const auto& b : behindCounts)
            before.push_back(b.first->count());
        step.change();
        landPaints(window);
        const QRegion allowed = cellsOf(view, step.row, step.columns);
        EXPECT_TRUE((cells.region() - allowed).isEmpty())
            << "painted " << cells.region().boundingRect().width() << "x" << cells.region().boundingRect().height()
            << " of the viewport, past the cells";
        if (step.columns.isEmpty())
            EXPECT_TRUE(cells.region().isEmpty()) << "nothing it changes is shown";
        else
            EXPECT_FALSE(cells.region().isEmpty()) << "the cells that changed are repainted";
        for (std::size_t i = 0; i < behindCounts.size(); ++i)
            EXPECT_EQ(behindCounts[i].first->count(), before[i]) << behindCounts[i].second;
        int o = 0;
        for (QTableView* laid : over)
            EXPECT_TRUE((overCells[o++]->region() - cellsOf(laid, step.row, step.columns)).isEmpty());
    }
}

// One change of a run whose picture is compared.
struct PictureStep {
    const char* what;
    std::function<void()> change;
};

// Runs the steps in `window`: after each, what the screen keeps of it is, pixel for pixel, the
// window drawn whole at that moment; a step that differs keeps both pictures as
// "<name>-<step>-screen.png" and "<name>-<step>-whole.png". Returns what the screen keeps last.
inline QImage expectKeptAsDrawnWhole(QWidget& window, const QString& name, std::initializer_list<PictureStep> steps) {
    QImage kept;
    int stepNo = 0;
    for (const PictureStep& step : steps) {
        ++stepNo;
        SCOPED_TRACE(step.what);
        step.change();
        kept = onScreen(window);
        const QImage whole = drawnWhole(window);
        const Difference d = differ(kept, whole);
        EXPECT_EQ(d.pixels, 0) << "at " << d.where.x() << "," << d.where.y() << " " << d.where.width() << "x"
                               << d.where.height();
        if (d.pixels != 0) {
            keepPicture(kept, name + QStringLiteral("-%1-screen.png").arg(stepNo));
            keepPicture(whole, name + QStringLiteral("-%1-whole.png").arg(stepNo));
        }
    }
    return kept;
}

// Hands the ground under each table's viewport back to the table behind it, as it stood before
// the viewport painted its own, and checks that this changes no pixel of what the screen kept;
// keeps that picture as "<name>.png".
inline void expectTheTablesGroundIsTheSame(QWidget& window, const QImage& kept, const QList<QTableView*>& tables,
                                           const QString& name) {
    for (QTableView* table : tables) {
        delete table->viewport()->findChild<QObject*>(QStringLiteral("opaqueGround"));
        table->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    const Difference ground = differ(kept, drawnWhole(window));
    EXPECT_EQ(ground.pixels, 0) << "the table's own ground differs at " << ground.where.x() << "," << ground.where.y()
                                << " " << ground.where.width() << "x" << ground.where.height();
    keepPicture(kept, name + QStringLiteral(".png"));
}

} // namespace quorvane::testkit
