// The rates and liquidity panels in a main window: each row's dock gets its real panel through
// the core's builders, with the engine handle, under the row's title and object name; closing
// a dock keeps the panel, and reopening shows the same one.
#include <gtest/gtest.h>

#include <DockWidget.h>

#include <functional>

#include "Sandbox.h"
#include "KeptPanelDock.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "panels/rates/BankFinancialsWindow.h"
#include "panels/rates/BankStressWindow.h"
#include "panels/rates/CdsWindow.h"
#include "panels/rates/CentralBankWindow.h"
#include "panels/rates/DebtCompositionWindow.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/FinancialStressWindow.h"
#include "panels/rates/FxSwapLinesWindow.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/rates/NyFedRrpWindow.h"
#include "panels/rates/RatesPanels.h"
#include "panels/rates/RegulatoryWindow.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "panels/rates/TreasuryBuybacksWindow.h"
#include "panels/rates/TreasuryFiscalWindow.h"
#include "panels/rates/YieldCurveWindow.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

using namespace quorvane;

namespace {

// Opens every registered rates panel in a real shell window and checks that the widget inside the
// dock is of the expected class and holds the fixture's engine. The panels are first registered
// with the core, then the window is built on that core, and then a table of rows drives the docks
// one by one. Each row carries its own check, so the loop itself needs to know no panel class. The
// engine and the dispatcher come from the fixture and are shared by all rows.
class RatesPanelsTest : public testkit::TerminalFixture {};

// Makes the check for one panel class. A widget of another class, or none, fails the cast and
// gives nullptr, which can't equal the address of the fixture's engine. One comparison in the loop
// therefore proves both the class and the handle: a BankStressWindow under the "cds" key would
// fail it.
template <typename Window>
std::function<EngineHandle*(QWidget*)> engineOf() {
    return [](QWidget* w) -> EngineHandle* {
        auto* p = qobject_cast<Window*>(w);
        return p ? p->engine() : nullptr;
    };
}

TEST_F(RatesPanelsTest, EachKeyOpensItsPanelWithTheEngine) {
    // Declared first, so it is destroyed last, after the window and the core.
    testkit::Sandbox sandbox;
    // The panels ask at construction; nothing leaves the test.
    sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
    AppCore core(&engine, &dispatcher);
    registerRatesPanels(core);
    // The owner comes after the core, so the window goes first at the end of the test, while the
    // core it was given still exists.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    struct Row {
        const char* key;
        const char* title;
        const char* objectName;
        std::function<EngineHandle*(QWidget*)> engineOf;
    };
    // Titles need not be unique: bankStress and bankFinancials are both "Bank Stress", and differ
    // by key, object name and class.
    const Row rows[] = {
        {"fedFunding", "Funding & Repo", "fed-funding-panel", engineOf<FedFundingWindow>()},
        {"nyfedRrp", "RRP", "nyfed-rrp-panel", engineOf<NyFedRrpWindow>()},
        {"netLiquidity", "Net Liquidity", "net-liquidity-panel", engineOf<NetLiquidityWindow>()},
        {"treasuryFiscal", "Fiscal Pulse", "treasury-fiscal-panel", engineOf<TreasuryFiscalWindow>()},
        {"treasuryAuctions", "Auctions", "treasury-auctions-panel", engineOf<TreasuryAuctionsWindow>()},
        {"tipsBreakeven", "TIPS Breakeven", "tips-breakeven-panel", engineOf<TipsBreakevenWindow>()},
        {"centralBanks", "Central Banks", "central-bank-panel", engineOf<CentralBankWindow>()},
        {"regulatory", "Regulatory", "regulatory-panel", engineOf<RegulatoryWindow>()},
        {"bankStress", "Bank Stress", "bank-stress-panel", engineOf<BankStressWindow>()},
        {"cds", "CDS Flow", "cds-panel", engineOf<CdsWindow>()},
        {"financialStress", "Fin Stress", "financial-stress-panel", engineOf<FinancialStressWindow>()},
        {"yieldCurve", "Yield Curve", "yield-curve-panel", engineOf<YieldCurveWindow>()},
        {"inflationMonitor", "Inflation", "inflation-monitor-panel", engineOf<InflationMonitorWindow>()},
        {"fxSwapLines", "USD Swaps", "fx-swap-lines-panel", engineOf<FxSwapLinesWindow>()},
        {"debtComposition", "Debt Mix", "debt-composition-panel", engineOf<DebtCompositionWindow>()},
        {"treasuryBuybacks", "Buybacks", "treasury-buybacks-panel", engineOf<TreasuryBuybacksWindow>()},
        {"bankFinancials", "Bank Stress", "bank-financials-panel", engineOf<BankFinancialsWindow>()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        ads::CDockWidget* dock = testkit::openKeptPanelDock(window, r.key, r.title, r.objectName);
        // Ends the test here, since the next line dereferences the dock. A wrong panel, in
        // contrast, is only recorded and the remaining rows still run.
        ASSERT_NE(dock, nullptr);
        QWidget* panel = dock->widget();
        EXPECT_EQ(r.engineOf(panel), &engine) << "the panel of its class, with the engine handle";
    }
}

} // namespace
