// A plain key pressed in the real window goes to the focused panel when that panel claims it,
// before the application-wide hotkey table sees it: the world map's G (flat/globe) is also the
// ladder's gamma overlay in the table, and the map must still get it.
#include <QApplication>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "panels/world_map/WorldMapWindow.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/docks/KeyedDocks.h"

namespace quorvane {
namespace {

class FocusedPanelKeysTest : public testkit::TerminalFixture {};

TEST_F(FocusedPanelKeysTest, TheFocusedWorldMapGetsItsOwnPlainKeys) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    MainShellWindow window(&core, nullptr, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.keyboardBindings());
    ASSERT_FALSE(window.keyboardBindings()->commandForKey(QStringLiteral("G")).isEmpty())
        << "G stands in the application's hotkey table, so the map has to win it";

    window.keyedDocks()->openByStem("WorldMap");
    ads::CDockWidget* dock = window.keyedDocks()->dockByStem("WorldMap");
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<WorldMapWindow*>(dock->widget()) != nullptr; }, 20000));
    auto* map = qobject_cast<WorldMapWindow*>(dock->widget());
    window.dockManager()->setDockWidgetFocused(dock);
    window.activateWindow();
    map->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == map; }, 5000));

    const bool globe = map->view().globeMode;
    QTest::keyClick(map, Qt::Key_G);
    EXPECT_EQ(map->view().globeMode, !globe) << "G switched the projection";
    QTest::keyClick(map, Qt::Key_G);
    EXPECT_EQ(map->view().globeMode, globe) << "and back";
}

} // namespace
} // namespace quorvane
