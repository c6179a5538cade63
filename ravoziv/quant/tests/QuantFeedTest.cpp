// The two-leg windows in the running terminal against the stand-in, opened the trader's way on
// their default legs, with no bars put into the engine by the test: each asks the window's bar
// feed for the legs it names (KO and PEP are outside the feed's start-up universe) and shows
// numbers once their bars land; a leg typed later is asked for in the same way.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <DockWidget.h>

#include <cmath>

#include "ShellWindows.h"
#include "StandinTerminal.h"
#include "TerminalWorld.h"
#include "data/BarCache.h"
#include "data/feeds/BarFeed.h"
#include "quant/CointegrationWindow.h"
#include "quant/GrangerCausalityWindow.h"
#include "quant/KalmanHedgeWindow.h"
#include "quant/PairSpreadWindow.h"
#include "quant/QuantPanels.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/feeds/WindowFeeds.h"

using namespace quorvane;
using quorvane::testkit::WsGateway;

namespace {

// The stand-in answers every service request of the terminal, bars included.
class QuantFeedStandin : public standin::StandinTerminalFixture {
protected:
    void registerPanels(AppCore& c) override {
        registerQuantPanels(c);
    }
};

TEST_F(QuantFeedStandin, TwoLegWindowsComputeOnTheirDefaultLegs) {
    ASSERT_FALSE(WindowFeeds::barFeedUniverse().contains(QStringLiteral("KO")));
    ASSERT_FALSE(WindowFeeds::barFeedUniverse().contains(QStringLiteral("PEP")));
    auto* pair = open<PairSpreadWindow>("pairSpread");
    auto* coint = open<CointegrationWindow>("cointegration");
    auto* kalman = open<KalmanHedgeWindow>("kalmanHedge");
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(coint, nullptr);
    ASSERT_NE(kalman, nullptr);
    EXPECT_EQ(pair->longSymbol(), QStringLiteral("KO"));
    EXPECT_EQ(coint->symbolB(), QStringLiteral("PEP"));
    for (const char* leg : {"KO", "PEP"})
        EXPECT_TRUE(feed()->universe().contains(QLatin1String(leg))) << leg << " asked of the feed on opening";

    ASSERT_TRUE(
        WsGateway::waitFor([&] { return pair->hasData() && coint->hasResult() && kalman->hasResult(); }, 120000))
        << "pair: " << pair->emptyText().toStdString() << " / cointegration: " << coint->emptyText().toStdString()
        << " / kalman: " << kalman->message().toStdString();
    EXPECT_TRUE(std::isfinite(pair->latestZ()));
    EXPECT_NE(pair->hedgeBeta(), 0.0);
    EXPECT_GE(coint->residuals().size(), 60u);
    EXPECT_TRUE(std::isfinite(coint->tStat()));
    EXPECT_GE(kalman->dayCount(), 20);
    EXPECT_TRUE(std::isfinite(kalman->beta()));

    // A leg the trader types is asked for too, and the window runs again when it lands.
    auto* granger = open<GrangerCausalityWindow>("granger");
    ASSERT_NE(granger, nullptr);
    granger->fieldY()->setText(QStringLiteral("xom"));
    emit granger->fieldY()->editingFinished();
    EXPECT_TRUE(feed()->universe().contains(QStringLiteral("XOM")));
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return granger->hasResult() && granger->symbolY() == QLatin1String("XOM"); }, 120000))
        << granger->emptyText().toStdString();
}

} // namespace
