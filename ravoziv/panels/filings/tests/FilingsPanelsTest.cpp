// The company panels in a main window: each key builds its panel into its dock with the engine
// handle and the window's symbol bus; closing keeps the panel; a screener row walks the window's
// bus; and the interface theme, at start-up and on a switch, recolours the blueprint.
#include <gtest/gtest.h>

#include <DockWidget.h>

#include <QImage>
#include <QPainter>

#include <functional>

#include "FilingsTestKit.h"
#include "KeptPanelDock.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/Theme.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "panels/filings/FilingsPanels.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/filings/StockScorecardWindow.h"
#include "panels/filings/StockScreenerWindow.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/menus/MenuChrome.h"

using namespace quorvane;
using namespace quorvane::filingstest;

namespace {

// Registers the company panels with a core, opens them in a shell window and drives them from
// outside. Registration comes before the window is made. In the first test the core's symbol bus
// is the shared state: setting it, or pressing a screener row, must reach panels that are already
// open. The second test feeds a generated blueprint straight to its panel and samples one pixel of
// the cached picture before and after each theme switch.
class FilingsPanelsTest : public testkit::TerminalFixture {};

TEST_F(FilingsPanelsTest, EachKeyOpensItsPanelWithItsInputs) {
    AppCore core(&engine, &dispatcher);
    registerFilingsPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // Set before a panel is opened, so each company panel has to pick up AAPL while it is being
    // built, with no later change to help it.
    core.symbolBus()->setSymbol(QStringLiteral("AAPL"));
    struct Row {
        const char* key;
        const char* title;
        const char* objectName;
        std::function<bool(QWidget*)> check;
    };
    // The checks cast first and then read the symbol, so a wrong class or a null widget gives
    // false and not a crash. The screener is checked by class alone.
    const Row rows[] = {
        {"financialsSheet", "Financials Sheet", "financials-sheet-panel",
         [](QWidget* w) {
             auto* p = qobject_cast<FinancialsSheetWindow*>(w);
             return p && p->symbol() == QLatin1String("AAPL");
         }},
        {"stockScorecard", "Scorecard", "stock-scorecard-panel",
         [](QWidget* w) {
             auto* p = qobject_cast<StockScorecardWindow*>(w);
             return p && p->symbol() == QLatin1String("AAPL");
         }},
        {"stockScreener", "Screener", "stock-screener-panel",
         [](QWidget* w) { return qobject_cast<StockScreenerWindow*>(w) != nullptr; }},
        {"corporateBlueprint", "Corporate Blueprint", "corporate-blueprint-panel",
         [](QWidget* w) {
             auto* p = qobject_cast<CorporateBlueprintWindow*>(w);
             return p && p->symbol() == QLatin1String("AAPL");
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        ads::CDockWidget* dock = testkit::openKeptPanelDock(window, r.key, r.title, r.objectName);
        ASSERT_NE(dock, nullptr);
        QWidget* panel = dock->widget();
        ASSERT_TRUE(r.check(panel));
    }
    // The window's bus moves the company panels.
    core.symbolBus()->setSymbol(QStringLiteral("MSFT"));
    // This key was opened with AAPL in the loop above, so MSFT here shows that a panel follows the
    // bus after it is built.
    auto* sheet = qobject_cast<FinancialsSheetWindow*>(window.openPanel(QStringLiteral("financialsSheet"))->widget());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->symbol(), QStringLiteral("MSFT"));
    // A screener row walks the window's bus.
    auto* screener = qobject_cast<StockScreenerWindow*>(window.openPanel(QStringLiteral("stockScreener"))->widget());
    ASSERT_NE(screener, nullptr);
    screener->resize(1000, 500);
    // The row is handed over directly, so the test doesn't wait for a reply.
    screener->onRows(R"({"rows":[{"ticker":"AMZN","name":"Amazon.com, Inc."}]})");
    // The content is built after the resize and before the rectangles are read, so the press lands
    // on the row as laid out at this size.
    screener->ensureContentCache(1.0);
    ASSERT_FALSE(screener->rowRects().isEmpty());
    // press uses sendEvent, which returns after the event is handled, so the bus can be read on
    // the next line.
    press(screener, screener->rowRects().first().center());
    EXPECT_EQ(core.symbolBus()->symbol(), QStringLiteral("AMZN"));
    auto* blueprint =
        qobject_cast<CorporateBlueprintWindow*>(window.openPanel(QStringLiteral("corporateBlueprint"))->widget());
    ASSERT_NE(blueprint, nullptr);
    // Nothing here links the screener to the blueprint directly. AMZN travels from the pressed row
    // to the bus and from there to this panel.
    EXPECT_EQ(blueprint->symbol(), QStringLiteral("AMZN"));
}

TEST_F(FilingsPanelsTest, TheThemeSwitchRecoloursTheBlueprint) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    // Fixes the starting theme before the core is built, because the first sample expects the dark
    // fill.
    applyTheme(Theme::Dark);
    AppCore core(&engine, &dispatcher);
    registerFilingsPanels(core);
    // Both steps must be filled before the window exists: one serves the palette at start-up, the
    // other the later switch.
    ASSERT_TRUE(core.tables().construction.isFilled(ConstructionStep::ApplyPalettes));
    ASSERT_TRUE(core.tables().themeSwitch.isFilled(ThemeSwitchStep::BlueprintPalette));
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* panel =
        qobject_cast<CorporateBlueprintWindow*>(window.openPanel(QStringLiteral("corporateBlueprint"))->widget());
    ASSERT_NE(panel, nullptr);
    panel->resize(1000, 700);
    panel->onBlueprint(QJsonDocument(documentFor(&standin::corporateBlueprintJson, "NVDA")).toJson());
    // Samples the node's fill three pixels in from its right and bottom edges. QRect::right() is
    // left + width - 1, so a node from x = 10 with width 100 is read at 109 - 3 = 106. The cache
    // is asked for anew on each call, since a picture taken before a switch would still show the
    // old colours.
    const auto nodeFill = [&] {
        panel->ensureContentCache(1.0);
        const QImage img = panel->contentCache().toImage();
        return QColor(img.pixel(panel->nodeRect().right() - 3, panel->nodeRect().bottom() - 3));
    };
    EXPECT_EQ(nodeFill(), QColor(0x10, 0x10, 0x14));
    // The document isn't sent again, so the change from dark to white has to come from the switch
    // alone.
    menus::setUiTheme(window, true, false);
    EXPECT_EQ(nodeFill(), QColor(0xff, 0xff, 0xff)) << "the open map repaints in the light colours";
    menus::setUiTheme(window, false, false);
    // Going back must restore the exact first colour, which shows the switch works in both
    // directions.
    EXPECT_EQ(nodeFill(), QColor(0x10, 0x10, 0x14));
}

} // namespace
