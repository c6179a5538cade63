// The analytics windows that read the engine's bars of symbols they are given, in the running
// terminal against the stand-in, opened the trader's way, with no bars put into the engine by
// the test: a basket typed into Risk Parity, the stat-arb scanner's own pairs and a leg typed
// into the spread chart are asked of the window's bar feed, and each window computes on them
// once their bars land, without a second edit.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <DockWidget.h>

#include "ShellWindows.h"
#include "StandinTerminal.h"
#include "TerminalWorld.h"
#include "analytics/AnalyticsPanels.h"
#include "analytics/RiskParityWindow.h"
#include "analytics/StatArbScannerWindow.h"
#include "data/BarCache.h"
#include "data/feeds/BarFeed.h"
#include "desk/DeskPanels.h"
#include "desk/SpreadChartWindow.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/feeds/WindowFeeds.h"

using namespace quorvane;
using quorvane::testkit::WsGateway;

namespace {

class AnalyticsFeedStandin : public standin::StandinTerminalFixture {
protected:
    void registerPanels(AppCore& c) override {
        registerDeskPanels(c);
        registerAnalytics(c);
    }
};

QStringList rowSymbols(const RiskParityWindow& parity) {
    QStringList out;
    for (const RiskParityWindow::Row& r : parity.rows())
        out << r.symbol;
    return out;
}

TEST_F(AnalyticsFeedStandin, TypedAndNamedSymbolsAreFetchedAndTheWindowsComputeOnThem) {
    for (const char* outside : {"KO", "PEP", "XOM", "RB"})
        ASSERT_FALSE(WindowFeeds::barFeedUniverse().contains(QLatin1String(outside))) << outside;

    // A basket typed into Risk Parity.
    auto* parity = open<RiskParityWindow>("riskParity");
    ASSERT_NE(parity, nullptr);
    parity->symbolsEdit()->setFocus();
    parity->symbolsEdit()->setText(QStringLiteral("ko, pep, xom"));
    emit parity->symbolsEdit()->editingFinished();
    for (const char* leg : {"KO", "PEP", "XOM"})
        EXPECT_TRUE(feed()->universe().contains(QLatin1String(leg))) << leg << " asked of the feed once typed";
    ASSERT_TRUE(WsGateway::waitFor([&] { return rowSymbols(*parity).size() == 3; }, 120000))
        << rowSymbols(*parity).join(QLatin1Char(',')).toStdString() << " " << parity->statusText().toStdString();
    for (const RiskParityWindow::Row& r : parity->rows())
        EXPECT_GT(r.weight, 0) << r.symbol.toStdString();

    // The scanner's own pairs, asked when it opens (RB beside CL among them).
    auto* scanner = open<StatArbScannerWindow>("statArb");
    ASSERT_NE(scanner, nullptr);
    for (const auto& [a, b] : StatArbScannerWindow::pairs()) {
        EXPECT_TRUE(feed()->universe().contains(a)) << a.toStdString();
        EXPECT_TRUE(feed()->universe().contains(b)) << b.toStdString();
    }

    // A leg typed into the spread chart.
    auto* spread = open<SpreadChartWindow>("spreadChart");
    ASSERT_NE(spread, nullptr);
    spread->symbolB()->setFocus();
    spread->symbolB()->setText(QStringLiteral("PG"));
    emit spread->symbolB()->editingFinished();
    EXPECT_TRUE(feed()->universe().contains(QStringLiteral("PG")));
}

} // namespace
