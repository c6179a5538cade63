// "Add Minimal DOM" on the default desk, as a trader opens it: the docking library gives the
// ladder a column of 130 to 190 px at the window's right. A ladder held at 380 px scrolled
// sideways inside it and showed neither a price nor an ask column; now it lays itself out in the
// column, keeping price, bid and ask (with their bars and the inside market's prices) and the
// BUY/SELL strip whole, the session stats on its bottom strip and the session lines' tags in the
// price column, off the inside market's rows.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {
namespace {

class MinimalDomDockTest : public testkit::TerminalFixture {};

QJsonObject minimalBook(double bid, double ask) {
    QJsonArray bids, asks;
    for (int i = 0; i < 8; ++i) {
        bids.append(QJsonObject{{"price", bid - 0.25 * i}, {"size", 40 + 5 * i}});
        asks.append(QJsonObject{{"price", ask + 0.25 * i}, {"size", 40 + 5 * i}});
    }
    return QJsonObject{{"symbol", "ES"}, {"seq", 1}, {"bids", bids}, {"asks", asks}};
}

TEST_F(MinimalDomDockTest, AMinimalDomColumnShowsPriceBidAskAndTheOrderStrip) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const WorkspaceSession* session = WorkspaceSession::find(window);
            return !session || session->proportionPassesArmed == 0;
        },
        10000));
    const QList<LadderWidget*> before = window.findChildren<LadderWidget*>();
    ASSERT_TRUE(window.openPanelByOpener("onAddMinimalDomV2"));
    LadderWidget* dom = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (LadderWidget* d : window.findChildren<LadderWidget*>())
                if (!before.contains(d) && d->isVisible())
                    dom = d;
            return dom != nullptr;
        },
        10000));
    auto* scroll = qobject_cast<QScrollArea*>(dom->parentWidget() ? dom->parentWidget()->parentWidget() : nullptr);
    ASSERT_NE(scroll, nullptr) << "the docking library hosts the ladder in its scroll area";
    ASSERT_TRUE(QTest::qWaitFor([&] { return dom->width() == scroll->viewport()->width(); }, 5000));
    const int column = scroll->viewport()->width();
    EXPECT_LE(column, 200) << "the menu entry docks a narrow column";
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the column never scrolls the ladder sideways";

    dom->ingestDepthSnapshot(dom->symbol(), minimalBook(6049.00, 6049.25));
    dom->ingestTrade(dom->symbol(), 6049.25, 2, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dom->resizeSettled(); }, 5000));
    ASSERT_TRUE(dom->renderRasterFrame());
    const QRectF bidCol = dom->hitRect(DomLadderTypes::Hit::BidColumn);
    const QRectF askCol = dom->hitRect(DomLadderTypes::Hit::AskColumn);
    ASSERT_GT(bidCol.width(), 20) << "a bid column to read and click";
    ASSERT_GT(askCol.width(), 20) << "an ask column to read and click";
    EXPECT_GE(askCol.left() - bidCol.right(), 30) << "a price column between them";
    EXPECT_LE(askCol.right(), column) << "the ask column inside the dock";
    EXPECT_NE(dom->statsBoxShownPlacement(), 1) << "no session stats box over the column's order cells";

    const QImage shown = dom->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto rowMid = [&](double price) {
        const auto& rows = dom->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::abs(rows[i].price - price) < 1e-9)
                return int(dom->rowsTop() + (double(i) + 0.5) * dom->rowHeight());
        return -1;
    };
    ASSERT_GE(rowMid(6049.00), 0);
    ASSERT_GE(rowMid(6049.25), 0);
    const QRgb bid = shown.pixel(int(bidCol.left() + bidCol.width() * 0.6), rowMid(6049.00));
    const QRgb ask = shown.pixel(int(askCol.right() - askCol.width() * 0.6), rowMid(6049.25));
    EXPECT_GT(qBlue(bid), qRed(bid) + 30) << "the best bid's bar shows";
    EXPECT_GT(qRed(ask), qBlue(ask) + 30) << "the best ask's bar shows";
    int lit = 0; // the last print's price in the price column
    for (int x = int(bidCol.right()); x < int(askCol.left()); ++x)
        lit += qGray(shown.pixel(x, rowMid(6049.25))) > 200 ? 1 : 0;
    EXPECT_GT(lit, 10) << "the last print's price is painted";

    int strip = 0;
    for (QAbstractButton* b : dom->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(dom))
            continue;
        EXPECT_LE(b->geometry().right(), dom->width() - 1) << b->text().toStdString() << " cut at the edge";
        strip += b->text() == QLatin1String("BUY") || b->text() == QLatin1String("SELL") ? 1 : 0;
    }
    EXPECT_EQ(strip, 2) << "BUY and SELL stand in the column";
    if (const char* dir = std::getenv("QUORVANE_TEST_PNG_DIR"))
        shown.save(QStringLiteral("%1/minimal-dom.png").arg(QString::fromLocal8Bit(dir)));
}

} // namespace
} // namespace quorvane
