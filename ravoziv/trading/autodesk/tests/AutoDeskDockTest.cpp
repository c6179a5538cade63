// The "Auto Desk" dock of a real window opened by its key: its name, title and the desk's window
// inside; closing it only hides it and the one desk of the window goes on, and asking for the
// desk again gives the same desk with one range fetcher.
#include "LookupCountingCore.h"
#include "ProcessJournal.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include "data/PanelDataFetcher.h"
#include "panels/CatalogRegistration.h"
#include "data/FeedReceivers.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "trading/autodesk/AutoDesk.h"
#include "trading/autodesk/AutoDeskWindow.h"
#include "trading/autodesk/AutoDeskWiring.h"
#include "trading/paper/PaperTradingEngine.h"

#include <DockWidget.h>

#include <QScrollArea>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The desk's book fills into the process journal: a position left open there would be the next
// test's desk trading into this one's long, and its round trip would never close.
class AutoDeskDockTest : public testkit::TerminalFixture {
protected:
    void TearDown() override { testkit::emptyProcessJournal(); }
};

TEST_F(AutoDeskDockTest, TheDockShowsTheOneDeskAndClosingItKeepsTheDeskTrading) {
    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    registerAutoDesk(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.show();

    ads::CDockWidget* dock = window.openPanel(QStringLiteral("autoDesk"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), QStringLiteral("auto-desk-panel"));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Auto Desk"));
    EXPECT_FALSE(dock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
    auto* view = dock->findChild<AutoDeskWindow*>();
    ASSERT_NE(view, nullptr);
    AutoDesk* desk = autoDeskOf(window);
    ASSERT_NE(desk, nullptr);

    AutoDesk& again = ensureAutoDesk(window);
    EXPECT_EQ(&again, desk) << "one desk per window";
    EXPECT_EQ(window.findChildren<PanelDataFetcher*>(QStringLiteral("autoDeskRangeFetcher")).size(), 1)
        << "no second fetcher";
    EXPECT_EQ(window.findChildren<AutoDesk*>().size(), 1);

    dock->closeDockWidget();
    EXPECT_TRUE(dock->isClosed());
    EXPECT_EQ(autoDeskOf(window), desk) << "the desk runs on with no panel open";
    EXPECT_NE(dock->findChild<AutoDeskWindow*>(), nullptr) << "closing hides the window, it is not deleted";
    EXPECT_EQ(window.openPanel(QStringLiteral("autoDesk")), dock) << "opening again surfaces the same dock";
}

// The trade receiver runs on every batch: it reaches the window's desk without looking it up on
// the core by name, and the desk's book still fills on the prints.
TEST_F(AutoDeskDockTest, BatchesReachTheDeskWithoutALookUpByName) {
    testkit::LookupCountingCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    registerAutoDesk(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    AutoDesk& desk = ensureAutoDesk(window);
    PaperTradingEngine* book = desk.engine();
    ASSERT_NE(book, nullptr);
    ASSERT_NE(book->submitAbs(QStringLiteral("ES"), true, 1, 5000.0, false, false, 0.0, 0.0), 0u);
    core.lookups = 0;
    for (int step = 0; step < 20; ++step) {
        TradeTickList batch;
        batch.append(TradeTick{QStringLiteral("ES"), 5001.0 - 0.25 * step, 2, false, 0});
        core.receivers().trades.call(batch);
    }
    EXPECT_EQ(core.lookups, 0);
    EXPECT_EQ(book->positionFor(QStringLiteral("ES")).quantity, 1);
}

} // namespace
