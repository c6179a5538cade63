// A plain key pressed in the real window goes to the focused panel first, before the
// application-wide hotkey table sees it: the world map's G (flat/globe) is also the ladder's
// gamma overlay in the table, a Market Board types its filter with letters the table binds, and
// a TPO's or footprint's G is their own gamma, never the opening desk's ladder's.
#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "orderflow/LadderWidget.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "panels/scanners/MarketBoardWindow.h"
#include "panels/world_map/WorldMapWindow.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/docks/KeyedDocks.h"

namespace quorvane {
namespace {

class FocusedPanelKeysTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        core.reset();
    }
    // Opens a panel the way its menu entry does and gives its body the keyboard focus.
    template <class Panel>
    Panel* openFocused(const char* opener) {
        window->openPanelByOpener(opener);
        Panel* panel = nullptr;
        if (!QTest::qWaitFor([&] { return (panel = window->findChild<Panel*>()) != nullptr; }, 20000))
            return nullptr;
        // A panel that opens floating sits in a window of its own.
        panel->window()->activateWindow();
        panel->setFocus(Qt::OtherFocusReason);
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == panel; }, 5000))
            return nullptr;
        return panel;
    }
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

TEST_F(FocusedPanelKeysTest, TheFocusedWorldMapGetsItsOwnPlainKeys) {
    ASSERT_TRUE(window->keyboardBindings());
    ASSERT_FALSE(window->keyboardBindings()->commandForKey(QStringLiteral("G")).isEmpty())
        << "G stands in the application's hotkey table, so the map has to win it";

    window->keyedDocks()->openByStem("WorldMap");
    ads::CDockWidget* dock = window->keyedDocks()->dockByStem("WorldMap");
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<WorldMapWindow*>(dock->widget()) != nullptr; }, 20000));
    auto* map = qobject_cast<WorldMapWindow*>(dock->widget());
    window->dockManager()->setDockWidgetFocused(dock);
    // Opened onto the laid-out desk, the map floats in a window of its own.
    map->window()->activateWindow();
    map->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == map; }, 5000));

    const bool globe = map->view().globeMode;
    QTest::keyClick(map, Qt::Key_G);
    EXPECT_EQ(map->view().globeMode, !globe) << "G switched the projection";
    QTest::keyClick(map, Qt::Key_G);
    EXPECT_EQ(map->view().globeMode, globe) << "and back";
}

TEST_F(FocusedPanelKeysTest, AFocusedMarketBoardTypesItsFilterWithEveryLetter) {
    auto* board = openFocused<MarketBoardWindow>("onAddMarketBoardPanel");
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(window->keyboardBindings()->commandForKey(QStringLiteral("A")).isEmpty())
        << "A stands in the application's hotkey table (the gamma profile's alerts)";
    QTest::keyClicks(board, QStringLiteral("aapl"));
    EXPECT_EQ(board->typedFilter(), QStringLiteral("AAPL"));
}

// The ladder of the opening desk, whose gamma overlay the table's G names first.
LadderWidget* openingLadder(ShellHost& window) {
    LadderWidget* ladder = nullptr;
    if (!QTest::qWaitFor([&] { return (ladder = window.findChild<LadderWidget*>()) != nullptr; }, 20000))
        return nullptr;
    return ladder;
}

TEST_F(FocusedPanelKeysTest, AFocusedTpoOrFootprintTogglesItsOwnGammaNotTheLadders) {
    LadderWidget* ladder = openingLadder(*window);
    ASSERT_NE(ladder, nullptr) << "the opening desk holds a ladder";
    const bool ladderGex = ladder->isGexEnabled();
    struct Case {
        const char* opener;
        std::function<QWidget*()> open;
        std::function<bool()> gex;
    };
    TpoV2Window* tpo = nullptr;
    FootprintV2Window* footprint = nullptr;
    const Case cases[] = {
        {"TPO", [&] { return tpo = openFocused<TpoV2Window>("onAddTpoV2Panel"); }, [&] { return tpo->gexEnabled(); }},
        {"Footprint", [&] { return footprint = openFocused<FootprintV2Window>("onAddFootprintV2Panel"); },
         [&] { return footprint->gexEnabled(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        QWidget* panel = c.open();
        ASSERT_NE(panel, nullptr);
        const bool before = c.gex();
        QTest::keyClick(panel, Qt::Key_G);
        EXPECT_EQ(c.gex(), !before) << "G toggled the focused panel's own gamma";
        EXPECT_EQ(ladder->isGexEnabled(), ladderGex) << "and left the ladder's alone";
    }
}

} // namespace
} // namespace quorvane
