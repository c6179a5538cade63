// The ladder in a short dock of the full window, as a trader shrinks it under a journal or a
// morning packet: the dock lays the ladder out in the height it has (nothing scrolls it to its
// top), and the inside market - best bid, best ask and the last print - stays on screen even
// after the market drifted away from where a taller ladder had centred it.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <DockAreaWidget.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

using namespace quorvane;

namespace {

class ShortLadderDockTest : public testkit::TerminalFixture {};

QJsonObject book(double bid, double ask) {
    QJsonArray bids, asks;
    for (int i = 0; i < 8; ++i) {
        bids.append(QJsonObject{{"price", bid - 0.25 * i}, {"size", 40 + 5 * i}});
        asks.append(QJsonObject{{"price", ask + 0.25 * i}, {"size", 40 + 5 * i}});
    }
    static int seq = 0;
    return QJsonObject{{"symbol", "ESZ5"}, {"seq", ++seq}, {"bids", bids}, {"asks", asks}};
}

// The vertical splitter that holds the ladder's dock area, with the index of the area's branch.
QSplitter* verticalSplitterOf(QWidget* area, int& index) {
    for (QWidget* child = area; child && child->parentWidget(); child = child->parentWidget()) {
        auto* splitter = qobject_cast<QSplitter*>(child->parentWidget());
        if (splitter && splitter->orientation() == Qt::Vertical && splitter->count() > 1) {
            index = splitter->indexOf(child);
            return splitter;
        }
    }
    return nullptr;
}

// Gives the ladder's dock a viewport of `target` pixels the way a trader does: by dragging the
// splitter above or below its area, or, in a full-height column, the window's bottom edge.
int setDockViewportHeight(ShellHost& window, ads::CDockWidget* dock, QScrollArea* scroll, int target) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        const int delta = target - scroll->viewport()->height();
        if (delta == 0)
            break;
        int index = -1;
        QSplitter* splitter = verticalSplitterOf(dock->dockAreaWidget(), index);
        if (splitter) {
            QList<int> sizes = splitter->sizes();
            const int other = index + 1 < sizes.size() ? index + 1 : index - 1;
            sizes[index] += delta;
            sizes[other] -= delta;
            splitter->setSizes(sizes);
        }
        if (!splitter || scroll->viewport()->height() != target)
            window.resize(window.width(), window.height() + (target - scroll->viewport()->height()));
        QApplication::processEvents();
    }
    return scroll->viewport()->height();
}

} // namespace

TEST_F(ShortLadderDockTest, AShortDockShowsBidAskAndLastWithoutScrolling) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    QApplication::processEvents();

    ads::CDockWidget* dock = window.openPanel(QStringLiteral("domV2"));
    ASSERT_NE(dock, nullptr);
    dock->toggleView(true);
    dock->raise();
    QApplication::processEvents();
    // The opening desk sizes its splitters once more a moment after it is laid out; a trader's
    // drag comes after that, and so do this test's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const WorkspaceSession* session = WorkspaceSession::find(window);
            return !session || session->proportionPassesArmed == 0;
        },
        10000));
    ASSERT_NE(domLadders(core), nullptr);
    LadderWidget* dom = domLadders(core)->primary();
    ASSERT_NE(dom, nullptr);
    ASSERT_FALSE(dock->isFloating());
    auto* scroll = qobject_cast<QScrollArea*>(dom->parentWidget() ? dom->parentWidget()->parentWidget() : nullptr);
    ASSERT_NE(scroll, nullptr) << "the docking library hosts the ladder in its scroll area";

    // A tall ladder centres on the first book; the market then drifts ten rows up, inside the
    // band in which a 60-row ladder lets it wander without moving its rows.
    const QString symbol = dom->symbol();
    // Tall enough for the full 60 rows (the exact height depends on what else the desk holds).
    ASSERT_GE(setDockViewportHeight(window, dock, scroll, 900), 760);
    dom->ingestDepthSnapshot(symbol, book(6049.00, 6049.25));
    dom->ingestTrade(symbol, 6049.25, 2, true);
    ASSERT_TRUE(dom->hasBook());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dom->resizeSettled(); }, 5000));
    ASSERT_TRUE(dom->renderRasterFrame());
    dom->ingestDepthSnapshot(symbol, book(6051.50, 6051.75));
    dom->ingestTrade(symbol, 6051.50, 3, false);
    ASSERT_EQ(dom->bestBid(), 6051.50);

    for (const int height : {560, 480, 420, 360, 300}) {
        SCOPED_TRACE(height);
        ASSERT_EQ(setDockViewportHeight(window, dock, scroll, height), height);
        // The scroll area hands its new height to the ladder through the event loop; under load
        // that can come after the viewport has its size, so wait for the ladder to get it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dom->height() == height && dom->resizeSettled(); }, 5000))
            << "laid out in the height the dock gives it: " << dom->height();
        ASSERT_TRUE(dom->resizeSettled());
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the dock never scrolls the ladder";
        ASSERT_TRUE(dom->renderRasterFrame());

        const QImage shown = scroll->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto rowTopIn = [&](double price) {
            const auto& rows = dom->rows();
            for (size_t i = 0; i < rows.size(); ++i)
                if (std::abs(rows[i].price - price) < 1e-9)
                    return dom->mapTo(scroll->viewport(), QPoint(0, int(dom->rowsTop() + double(i) * dom->rowHeight())))
                        .y();
            return -1;
        };
        const auto onScreen = [&](double price) {
            const int y = rowTopIn(price);
            return y >= 0 && y + int(dom->rowHeight()) <= shown.height();
        };
        ASSERT_TRUE(onScreen(6051.50)) << "best bid and last off screen";
        ASSERT_TRUE(onScreen(6051.75)) << "best ask off screen";
        EXPECT_GE(dom->rowHeight(), 10.0f) << "rows tall enough to carry their prices";

        const int mid = int(dom->rowHeight() / 2);
        const QRectF bidCol = dom->hitRect(DomLadderTypes::Hit::BidColumn);
        const QRectF askCol = dom->hitRect(DomLadderTypes::Hit::AskColumn);
        const int xBid = dom->mapTo(scroll->viewport(), QPoint(int(bidCol.left()) + int(bidCol.width() * 0.4), 0)).x();
        const int xAsk = dom->mapTo(scroll->viewport(), QPoint(int(askCol.right()) - int(askCol.width() * 0.4), 0)).x();
        const QRgb bid = shown.pixel(xBid, rowTopIn(6051.50) + mid);
        const QRgb ask = shown.pixel(xAsk, rowTopIn(6051.75) + mid);
        EXPECT_GT(qBlue(bid), qRed(bid) + 30) << "the best bid's bar is on screen";
        EXPECT_GT(qRed(ask), qBlue(ask) + 30) << "the best ask's bar is on screen";
        // The last print's price cell is lit across the price column.
        const QRectF priceBand(bidCol.right(), 0, askCol.left() - bidCol.right(), 1);
        int lit = 0;
        const int yLast = rowTopIn(6051.50) + mid;
        for (int x = int(priceBand.left()); x < int(priceBand.right()); ++x) {
            const QRgb px = shown.pixel(dom->mapTo(scroll->viewport(), QPoint(x, 0)).x(), yLast);
            lit += qGray(px) > 200 ? 1 : 0;
        }
        EXPECT_GT(lit, 20) << "the last print's row is on screen";
        if (const char* dir = std::getenv("QUORVANE_TEST_PNG_DIR"))
            shown.save(QStringLiteral("%1/short-ladder-%2.png").arg(QString::fromLocal8Bit(dir)).arg(height));
    }
}
