// The chart grid in a full window over a loopback gateway: each pane's symbol is asked for at
// the gateway while the grid is open, so a pane on a symbol nothing else shows gets its prints;
// a pane moved on, a smaller template and a closed grid give the streams back.
#include "FullWindowStreams.h"
#include "chart/ChartParts.h"
#include "chart/ChartSeries.h"
#include "chart/grid/ChartGridPanel.h"

#include <DockWidget.h>

#include <QTest>

using namespace quorvane;
using testkit::WsGateway;

namespace {

class ChartGridStreamsTest : public testkit::FullWindowStreams {
protected:
    // How often the client asked the gateway to subscribe (or unsubscribe) that trade channel.
    int sent(const char* type, const QString& symbol) const {
        const QString frame = QStringLiteral(R"({"type":"%1","channel":"trades:%2"})").arg(QLatin1String(type), symbol);
        return int(gateway.frameTexts().count(frame));
    }
    bool waitSent(const char* type, const QString& symbol, int times = 1) const {
        return WsGateway::waitFor([&] { return sent(type, symbol) >= times; }, 15000);
    }
};

} // namespace

TEST_F(ChartGridStreamsTest, EachPaneHoldsItsSymbolsPrintsWhileTheGridIsOpen) {
    ShellHost& window = openOn(QStringLiteral("ES"));
    ASSERT_FALSE(HasFailure());

    ads::CDockWidget* dock = window.openPanel(QStringLiteral("chartGrid"));
    ASSERT_NE(dock, nullptr);
    auto* grid = qobject_cast<ChartGridPanel*>(dock->widget());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->paneCount(), 4);

    // Every pane's symbol is asked for.
    for (int i = 0; i < grid->paneCount(); ++i)
        EXPECT_TRUE(waitSent("subscribe", grid->pane(i)->symbol())) << grid->pane(i)->symbol().toStdString();

    // A pane moved to a market nothing else in the window shows takes its prints from the gateway.
    grid->pane(3)->setSymbol(QStringLiteral("ZB"));
    ASSERT_TRUE(waitSent("subscribe", QStringLiteral("ZB")));
    gateway.sendToAll(QStringLiteral(
        R"({"channel":"trades:ZB","data":{"symbol":"ZB","price":117.5,"size":4,"side":"buy","timestamp":"2026-12-16T15:30:00.000Z"}})"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->pane(3)->series().lastTradePrice() == 117.5; }, 10000))
        << "the ZB pane never took the gateway's print";

    // Moved on again, it takes the new market and gives the old one back.
    grid->pane(3)->setSymbol(QStringLiteral("HG"));
    EXPECT_TRUE(waitSent("subscribe", QStringLiteral("HG")));
    EXPECT_TRUE(waitSent("unsubscribe", QStringLiteral("ZB")));

    // Closing the grid gives back what only it held; opening it again asks once more.
    dock->toggleView(false);
    EXPECT_TRUE(waitSent("unsubscribe", QStringLiteral("HG")));
    dock->toggleView(true);
    EXPECT_TRUE(waitSent("subscribe", QStringLiteral("HG"), 2));

    // A smaller template drops the panes it no longer has, and their streams with them.
    grid->applyTemplate(ChartGridPanel::TwoHorizontal);
    EXPECT_TRUE(waitSent("unsubscribe", QStringLiteral("HG"), 2));

    // Each was one hold, whatever the grid did in between.
    ASSERT_TRUE(probedThrough(QStringLiteral("PROBE")));
    EXPECT_EQ(sent("subscribe", QStringLiteral("ZB")), 1);
    EXPECT_EQ(sent("unsubscribe", QStringLiteral("ZB")), 1);
    EXPECT_EQ(sent("subscribe", QStringLiteral("HG")), 2);
    EXPECT_EQ(sent("unsubscribe", QStringLiteral("HG")), 2);
}
