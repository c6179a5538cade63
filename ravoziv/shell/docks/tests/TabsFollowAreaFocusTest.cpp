// Under the terminal's sheet the current tab of the focused dock area is drawn in the lit accent
// and every other current tab in plain light text, as the focus moves from area to area and
// whatever tab each area showed when it took or lost the focus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <DockAreaTabBar.h>
#include <DockAreaTitleBar.h>
#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <DockWidgetTab.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeptScreen.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

using namespace quorvane;

namespace {

// Title pixels in the accent's warm hue; the plain light title and the dark chrome have none.
int warmTitlePixels(const QImage& shot, QWidget* window, const ads::CDockWidget* dock) {
    const auto* title = dock->tabWidget()->findChild<QLabel*>();
    if (!title)
        return -1;
    const QRect r(title->mapTo(window, QPoint(0, 0)), title->size());
    int warm = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            warm += qRed(c) - qBlue(c) > 80 ? 1 : 0;
        }
    return warm;
}

enum class Act { Focus, MakeCurrent };

struct Step {
    Act act;
    const char* dock;
};

struct FocusCase {
    const char* name;
    std::vector<Step> steps;
    const char* lit;              // the focused area's current tab
    std::vector<const char*> out; // the other areas' current tabs
};

TEST(TabsFollowAreaFocus, OnlyTheFocusedAreasCurrentTabIsLit) {
    const std::vector<FocusCase> cases = {
        {"the area that takes the focus lights its tab", {{Act::Focus, "Watchlist"}}, "Watchlist", {"Chart · ES"}},
        {"the area the focus leaves puts its tab out",
         {{Act::Focus, "Chart · ES"}, {Act::Focus, "Watchlist"}},
         "Watchlist",
         {"Chart · ES"}},
        {"a tab made current in the focused area goes out when the focus leaves",
         {{Act::Focus, "Chart · ES"}, {Act::MakeCurrent, "DOM"}, {Act::Focus, "Watchlist"}},
         "Watchlist",
         {"DOM"}},
        {"the focus back in an area lights its tab again",
         {{Act::Focus, "Chart · ES"}, {Act::Focus, "Watchlist"}, {Act::Focus, "Chart · ES"}},
         "Chart · ES",
         {"Watchlist"}},
    };
    const testkit::TraderLook look;
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TerminalWorld world;
        ASSERT_TRUE(world.start());
        AppCore core(&world.engine, &world.dispatcher);
        const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, true);
        ads::CDockManager* manager = window->dockManager();
        std::map<std::string, ads::CDockWidget*> docks;
        for (const char* title : {"Chart · ES", "DOM", "Watchlist"}) {
            auto* dock = new ads::CDockWidget(QString::fromUtf8(title));
            dock->setObjectName(QString::fromUtf8(title));
            dock->setWidget(new QLabel(QString::fromUtf8(title)));
            docks[title] = dock;
        }
        ads::CDockAreaWidget* left = manager->addDockWidget(ads::LeftDockWidgetArea, docks["Chart · ES"]);
        manager->addDockWidgetTabToArea(docks["DOM"], left);
        manager->addDockWidget(ads::RightDockWidgetArea, docks["Watchlist"]);
        docks["Chart · ES"]->setAsCurrentTab();
        window->resize(900, 500);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const Step& step : c.steps) {
            ads::CDockWidget* dock = docks[step.dock];
            if (step.act == Act::MakeCurrent) {
                dock->setAsCurrentTab();
                ASSERT_TRUE(QTest::qWaitFor([&] { return dock->isCurrentTab(); }));
                continue;
            }
            manager->setDockWidgetFocused(dock);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return manager->focusedDockWidget() == dock && dock->dockAreaWidget()->property("focused").toBool();
            }));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return docks[c.lit]->tabWidget()->width() > 40; }));
        const QImage shot = window->grab().toImage();
        EXPECT_GT(warmTitlePixels(shot, window.get(), docks[c.lit]), 20) << c.lit << " is lit";
        for (const char* title : c.out)
            EXPECT_EQ(warmTitlePixels(shot, window.get(), docks[title]), 0) << title << " is not lit";
    }
}


// Twins: the window drawn as the watch left its tabs equals the window drawn after every tab of
// every area was polished afresh under the same state, whatever the focus, the current tabs and
// the areas did before. A tab the watch should have polished and did not keeps the colour of an
// earlier state and shows as a difference.
enum class Move { Focus, MakeCurrent, NewArea, Close };

struct TwinStep {
    Move move;
    const char* dock;
};

struct TwinCase {
    const char* name;
    std::vector<TwinStep> steps;
};

TEST(TabsFollowAreaFocus, TabsAreDrawnAsIfEveryTabWerePolishedAfresh) {
    const std::vector<TwinCase> cases = {
        {"the focus moves between areas of several tabs",
         {{Move::Focus, "Chart · ES"}, {Move::Focus, "Watchlist"}, {Move::Focus, "DOM"}, {Move::Focus, "News"}}},
        {"tabs made current in the focused area and in one without the focus",
         {{Move::Focus, "Chart · ES"},
          {Move::MakeCurrent, "DOM"},
          {Move::Focus, "Watchlist"},
          {Move::MakeCurrent, "Tape"},
          {Move::MakeCurrent, "Chart · ES"},
          {Move::Focus, "News"},
          {Move::Focus, "Tape"}}},
        {"a new area takes the focus and gives it back",
         {{Move::Focus, "Chart · ES"}, {Move::NewArea, "Levels"}, {Move::Focus, "Levels"}, {Move::Focus, "DOM"}}},
        {"a new area made while another has the focus",
         {{Move::Focus, "Watchlist"}, {Move::NewArea, "Levels"}, {Move::MakeCurrent, "News"}}},
        {"the focused area closed",
         {{Move::NewArea, "Levels"}, {Move::Focus, "Levels"}, {Move::Close, "Levels"}, {Move::Focus, "Tape"}}},
        {"the focused tab closed in an area of several",
         {{Move::Focus, "DOM"}, {Move::Close, "DOM"}, {Move::Focus, "News"}, {Move::Focus, "Chart · ES"}}},
    };
    const testkit::TraderLook look;
    for (const TwinCase& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TerminalWorld world;
        ASSERT_TRUE(world.start());
        AppCore core(&world.engine, &world.dispatcher);
        const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, true);
        ads::CDockManager* manager = window->dockManager();
        std::map<std::string, ads::CDockWidget*> docks;
        for (const char* title : {"Chart · ES", "DOM", "Tape", "Watchlist", "News", "Levels"}) {
            auto* dock = new ads::CDockWidget(QString::fromUtf8(title));
            dock->setObjectName(QString::fromUtf8(title));
            dock->setWidget(new QLabel(QString::fromUtf8(title)));
            docks[title] = dock;
        }
        ads::CDockAreaWidget* left = manager->addDockWidget(ads::LeftDockWidgetArea, docks["Chart · ES"]);
        manager->addDockWidgetTabToArea(docks["DOM"], left);
        manager->addDockWidgetTabToArea(docks["Tape"], left);
        ads::CDockAreaWidget* right = manager->addDockWidget(ads::RightDockWidgetArea, docks["Watchlist"]);
        manager->addDockWidgetTabToArea(docks["News"], right);
        docks["Chart · ES"]->setAsCurrentTab();
        docks["Watchlist"]->setAsCurrentTab();
        window->resize(1000, 560);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const TwinStep& step : c.steps) {
            ads::CDockWidget* dock = docks[step.dock];
            switch (step.move) {
            case Move::Focus:
                manager->setDockWidgetFocused(dock);
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return manager->focusedDockWidget() == dock && dock->dockAreaWidget()->property("focused").toBool();
                })) << step.dock;
                break;
            case Move::MakeCurrent:
                dock->setAsCurrentTab();
                ASSERT_TRUE(QTest::qWaitFor([&] { return dock->isCurrentTab(); })) << step.dock;
                break;
            case Move::NewArea:
                manager->addDockWidget(ads::BottomDockWidgetArea, dock);
                ASSERT_TRUE(QTest::qWaitFor([&] { return dock->dockAreaWidget() && dock->isVisible(); })) << step.dock;
                break;
            case Move::Close:
                dock->closeDockWidget();
                ASSERT_TRUE(QTest::qWaitFor([&] { return dock->isClosed() && !dock->isVisible(); })) << step.dock;
                break;
            }
        }
        // The layouts, polishes and repaints the last move asked for are posted and timed
        // events: both pictures are taken once the window has done them all, and of the dock
        // areas alone, since the status bar's clock may take its first tick between the two.
        testkit::landPaints(*window);
        const QImage asLeft = manager->grab().toImage();
        for (ads::CDockAreaWidget* area : manager->openedDockAreas())
            for (int i = 0; i < area->titleBar()->tabBar()->count(); ++i)
                area->titleBar()->tabBar()->tab(i)->updateStyle();
        testkit::landPaints(*window);
        const QImage afresh = manager->grab().toImage();
        ASSERT_EQ(asLeft.size(), afresh.size());
        int differing = 0;
        for (int y = 0; y < asLeft.height(); ++y)
            for (int x = 0; x < asLeft.width(); ++x)
                differing += asLeft.pixel(x, y) != afresh.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
