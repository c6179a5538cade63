// "Show this trade on Chart" from the journal window of a real main window: a round trip of the
// charted symbol inside the loaded bars is framed on the primary chart with its fills; a trade
// of another symbol, or one before the loaded bars, takes a shown mark off instead of leaving the
// last trade's arrows under a chart that no longer shows it.
#include "app/ShowTradeOnChart.h"
#include "app/StudyPluginWiring.h"
#include "chart/ChartParts.h"
#include "chart/TradeMarkLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDock.h"
#include "chart/tests/ChartTestBars.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "journal/JournalWiring.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalWindow.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/menus/MenuBar.h"

#include "ShellWindows.h"
#include "ClosedTripsLeave.h"
#include "TerminalWorld.h"

#include <DockWidget.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

constexpr int64_t kLastStartSec = 1749650400;

class ShowTradeOnChartTest : public testkit::TerminalFixture {
protected:
    std::unique_ptr<ShellHost> window() {
        setCurrentLocale(QStringLiteral("en"));
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerChartDock(*core);
        registerStudyPlugins(*core);
        registerJournal(*core);
        registerShowTradeOnChart(*core);
        return testkit::makeShellWindow(core.get(), nullptr, true);
    }
    // A closed one-lot round trip at the given minutes before the newest bar.
    static qint64 trip(const QString& symbol, int entryMinutesAgo, int exitMinutesAgo) {
        TradeStore& store = TradeStore::instance();
        QSignalSpy closed(&store, &TradeStore::tradeClosed);
        const qint64 last = kLastStartSec * 1000;
        EXPECT_TRUE(store.recordFillAt(symbol, QStringLiteral("BUY"), 1, 5000, 0, QString(), 0,
                                       QStringLiteral("PAPER"), last - entryMinutesAgo * 60000, QString(), QString(), 0));
        EXPECT_TRUE(store.recordFillAt(symbol, QStringLiteral("SELL"), 1, 5004, 0, QString(), 0,
                                       QStringLiteral("PAPER"), last - exitMinutesAgo * 60000, QString(), QString(), 0));
        return closed.isEmpty() ? 0 : closed.last().at(0).toLongLong();
    }
    testkit::ClosedTripsLeave trips;
    std::unique_ptr<AppCore> core;
};

TEST_F(ShowTradeOnChartTest, TheChartedSymbolsTradeIsFramedAndAnyOtherTakesTheMarkOff) {
    SnapshotStore::instance().clear();
    auto w = window();
    ChartParts* chart = bringUpPrimaryChart(*w);
    ASSERT_NE(chart, nullptr);
    chart->widget()->resize(900, 520);
    chart->setTimeframe(QStringLiteral("1m"));
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson("ES", "1m", charttest::wavePayload(200, kLastStartSec)));
    QElapsedTimer t;
    t.start();
    while (chart->series().barCountForTest() != 200 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(chart->series().barCountForTest(), 200u);
    w->symbolBus()->setSymbol(QStringLiteral("ES"));

    auto* journal = qobject_cast<JournalWindow*>(w->openPanel(QStringLiteral("journal"))->widget());
    ASSERT_NE(journal, nullptr);
    const qint64 inside = trip(QStringLiteral("ES"), 30, 10);
    const qint64 otherSymbol = trip(QStringLiteral("NQ"), 30, 10);
    const qint64 beforeTheBars = trip(QStringLiteral("ES"), 5000, 4990);
    ASSERT_NE(inside, 0);
    ASSERT_NE(otherSymbol, 0);
    ASSERT_NE(beforeTheBars, 0);

    // Through the journal's own signal, as its menu entry sends it.
    emit journal->showTradeOnChartRequested(inside);
    const ChartTradeMark& mark = chart->layers().get<TradeMarkLayer>().mark();
    EXPECT_TRUE(mark.active);
    EXPECT_EQ(mark.tradeId, inside);
    EXPECT_EQ(mark.openMs, kLastStartSec * 1000 - 30 * 60000);
    EXPECT_EQ(mark.closeMs, kLastStartSec * 1000 - 10 * 60000);
    ASSERT_EQ(mark.fills.size(), 2);
    EXPECT_TRUE(mark.fills[0].entry);
    EXPECT_TRUE(mark.fills[0].buy);
    EXPECT_EQ(mark.fills[0].price, 5000);
    EXPECT_FALSE(mark.fills[1].entry);
    EXPECT_FALSE(mark.fills[1].buy);
    EXPECT_EQ(mark.fills[1].quantity, 1);

    struct Case {
        qint64 id;
        const char* why;
    };
    for (const Case& c : {Case{otherSymbol, "another symbol than the chart's"}, Case{beforeTheBars, "before the bars"},
                          Case{0, "no trade"}}) {
        EXPECT_TRUE(showTradeOnChart(*w, inside)) << c.why;
        ASSERT_TRUE(chart->layers().get<TradeMarkLayer>().mark().active);
        EXPECT_FALSE(showTradeOnChart(*w, c.id)) << c.why;
        if (c.id != 0)
            EXPECT_FALSE(chart->layers().get<TradeMarkLayer>().mark().active)
                << c.why << ": the last trade's mark stayed";
    }
}

} // namespace
} // namespace quorvane
