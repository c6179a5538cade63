// The research panels in a main window: each key builds its panel into its dock (kept when
// closed), the dock's link group moves the panel's symbol, the selector sits in the title bar of
// the docks that have one, and the ownership, insider and buyback signals reach the main chart only
// while it shows the same company.
#include <gtest/gtest.h>

#include <DockWidget.h>

#include "KeptPanelDock.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/ActionTargetsRegistration.h"
#include "chart/Chart.h"
#include "chart/FilingEventsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartDock.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FundBrowserWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "panels/research/ResearchPanels.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionCommands.h"

using namespace quorvane;

namespace {

class ResearchDocks : public testkit::TerminalFixture {};

QString symbolOf(QWidget* panel) {
    QString s;
    // Every research panel but the fund browser answers symbol(); read it through the class.
    if (auto* p = qobject_cast<InstitutionalOwnershipWindow*>(panel))
        s = p->symbol();
    else if (auto* d = qobject_cast<DarkPoolWindow*>(panel))
        s = d->symbol();
    else if (auto* c = qobject_cast<PeerComparisonWindow*>(panel))
        s = c->symbol();
    else
        s = panel->metaObject()->className();
    return s;
}

} // namespace

TEST_F(ResearchDocks, EachKeyBuildsItsPanelAndTheLinkGroupMovesIt) {
    AppCore core(&engine, &dispatcher);
    registerResearchPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    struct Row {
        const char* key;
        const char* title;
        const char* objectName;
        const char* className;
        bool selector;
    };
    const Row rows[] = {
        {"ownership", "Ownership", "institutional-ownership-panel", "quorvane::InstitutionalOwnershipWindow", true},
        {"securityMaster", "Sec Master", "security-master-panel", "quorvane::SecurityMasterWindow", true},
        {"analystRatings", "Analyst Ratings", "analyst-ratings-panel", "quorvane::AnalystRatingsWindow", true},
        {"darkPool", "Dark Pool Venues", "dark-pool-panel", "quorvane::DarkPoolWindow", false},
        {"wikiBuzz", "Wiki Buzz", "wiki-buzz-panel", "quorvane::WikiBuzzWindow", true},
        {"fundamentals", "Fundamentals", "fundamentals-panel", "quorvane::FundamentalsWindow", true},
        {"peerComparison", "Peer Comparison", "peer-comparison-panel", "quorvane::PeerComparisonWindow", false},
        {"capitalReturns", "Cap Returns", "capital-returns-panel", "quorvane::CapitalReturnsWindow", true},
        {"insider", "Insider Activity", "insider-activity-panel", "quorvane::InsiderActivityWindow", true},
        {"filingDiff", "10-K Diff", "filing-diff-panel", "quorvane::FilingDiffWindow", false},
        {"fundBrowser", "Fund Browser", "fund-browser-panel", "quorvane::FundBrowserWindow", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        ads::CDockWidget* dock = testkit::openKeptPanelDock(window, r.key, r.title, r.objectName);
        ASSERT_NE(dock, nullptr);
        QWidget* panel = dock->widget();
        EXPECT_STREQ(panel->metaObject()->className(), r.className);
        EXPECT_EQ(!dock->titleBarActions().isEmpty(), r.selector);
    }
    // The dock's link group hands its symbol to the panel, the bus panels included.
    LinkGroupManager* groups = core.linkGroups();
    ASSERT_NE(groups, nullptr);
    for (const char* key : {"ownership", "darkPool", "peerComparison"}) {
        SCOPED_TRACE(key);
        ads::CDockWidget* dock = window.openPanel(QString::fromLatin1(key));
        groups->publish(groups->groupOf(dock->objectName()), QStringLiteral("tsla"));
        EXPECT_EQ(symbolOf(dock->widget()), QStringLiteral("TSLA"));
    }
}

TEST_F(ResearchDocks, CompanyEventsReachTheMainChartOfTheSameSymbolOnly) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerActionTargets(core);
    registerResearchPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    auto* chart = dynamic_cast<Chart*>(mainChartOf(window));
    ASSERT_NE(chart, nullptr);
    const QString charted = chart->symbol();
    ASSERT_FALSE(charted.isEmpty());
    const QString lower = charted.toLower();

    auto* ownership = qobject_cast<InstitutionalOwnershipWindow*>(window.openPanel("ownership")->widget());
    auto* insider = qobject_cast<InsiderActivityWindow*>(window.openPanel("insider")->widget());
    auto* capital = qobject_cast<CapitalReturnsWindow*>(window.openPanel("capitalReturns")->widget());
    ASSERT_TRUE(ownership && insider && capital);

    emit ownership->ownershipMarkReady(lower, 1000, 2000, -5);
    emit insider->insiderMarksReady(lower, {{3000, 1}});
    emit capital->buybackMarksReady(lower, {{4000, 5000}});
    ASSERT_EQ(chart->layers().get<FilingEventsLayer>().events().size(), 3) << "matched without regard to case";

    // Another company's events leave the chart as it was.
    emit insider->insiderMarksReady(QStringLiteral("ZZZZ"), {});
    emit capital->buybackMarksReady(QStringLiteral("ZZZZ"), {});
    EXPECT_EQ(chart->layers().get<FilingEventsLayer>().events().size(), 3);
    // An empty buyback list takes off the buyback marks only; a zero ownership window its own.
    emit capital->buybackMarksReady(charted, {});
    ASSERT_EQ(chart->layers().get<FilingEventsLayer>().events().size(), 2);
    emit ownership->ownershipMarkReady(charted, 0, 0, 0);
    ASSERT_EQ(chart->layers().get<FilingEventsLayer>().events().size(), 1);
    EXPECT_EQ(chart->layers().get<FilingEventsLayer>().events().first().kind, 1);
    EXPECT_EQ(chart->layers().get<FilingEventsLayer>().events().first().startMs, 3000);
}
