// A colour link group across a quit and a new start on the same settings: the docks the trader
// put in a group come back in it, and so does the symbol the group was on, so the panels of the
// group show that symbol again rather than each its own start-up symbol.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

class LinkGroupRestartTest : public TerminalFixture {};

struct Terminal {
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    Terminal(EngineHandle* engine, EventDispatcher* dispatcher) : core(std::make_unique<AppCore>(engine, dispatcher)) {
        installSubsystems(*core);
        window = testkit::makeShellWindow(core.get());
        window->show();
        QApplication::processEvents();
    }
    ~Terminal() {
        window.reset();
        core.reset();
    }
    ads::CDockWidget* dock(const char* stem) const { return window->keyedDocks()->dockByStem(stem); }
};

// The group picked from the dock's title-bar link menu, as the trader picks it.
bool pickGroupFromTitleBar(ads::CDockWidget* dock, int group) {
    for (QAction* button : dock->titleBarActions()) {
        if (!button->menu())
            continue;
        emit button->menu()->aboutToShow();
        for (QAction* a : button->menu()->actions())
            if (a->data().isValid() && a->data().toInt() == group) {
                a->trigger();
                return true;
            }
    }
    return false;
}

bool titleShows(ads::CDockWidget* dock, const char* symbol) {
    return dock && dock->windowTitle().endsWith(QStringLiteral(" \u00B7 ") + QLatin1String(symbol));
}

} // namespace

TEST_F(LinkGroupRestartTest, AGroupComesBackOnItsSymbolAfterAQuitAndANewStart) {
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ads::CDockWidget* chart = first.dock("ChartCanvasV3");
        ASSERT_NE(chart, nullptr);
        first.core->symbolBus()->setSymbol(QStringLiteral("SPY"));
        ASSERT_TRUE(pickGroupFromTitleBar(chart, 4)) << "the chart's title bar offers the link menu";
        // A row clicked in a Blue feed publishes to Blue, as publishRowClicks does.
        first.core->linkGroups()->publish(4, QStringLiteral(" nvda "));
        ASSERT_TRUE(titleShows(chart, "NVDA")) << chart->windowTitle().toStdString();
        first.core->symbolBus()->setSymbol(QStringLiteral("QQQ"));
        ASSERT_TRUE(titleShows(chart, "NVDA")) << "Blue does not follow the global symbol";
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    LinkGroupManager* groups = second.core->linkGroups();
    ads::CDockWidget* chart = second.dock("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(groups->groupOf(chart->objectName()), 4);
    EXPECT_EQ(second.core->symbolBus()->symbol(), QStringLiteral("QQQ"));
    EXPECT_EQ(groups->symbolForGroup(4), QStringLiteral("NVDA")) << "the group's symbol was lost";
    EXPECT_TRUE(titleShows(chart, "NVDA")) << chart->windowTitle().toStdString();
}
