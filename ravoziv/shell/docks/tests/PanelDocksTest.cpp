// The dock machinery over a skeleton window's real dock manager: the floating cascade, bringing
// a single-instance dock back from every state it can be left in, one retranslation walk per
// burst of new docks, the extra-panel numbers, and the small title and sheet helpers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <DockAreaTitleBar.h>
#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/InlineStyleSheets.h"
#include "core/Theme.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/docks/DockGeometry.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;

namespace {

// One screen with the size and the top-left corners expected on it. The loop below reads corners 0
// to 6, so each case must list at least seven.
struct CascadeCase {
    const char* name;
    QRect screen;
    std::vector<QPoint> corners; // seven windows in a row
    QSize size;
};

// The first window opens 60 px in from the screen's corner, each later one moves 34 px right and
// down, and the seventh starts over: 60 + 5 * 34 = 230, then 60 again. A window that would run
// past the right or bottom edge is held back. On 800x600 the size shrinks to 720x520 and the
// second window's 94 becomes 799 - 720 = 79, as QRect's right edge is 799; on 1280x800 the fourth
// window's y of 162 becomes 799 - 640 = 159.
TEST(FloatCascade, SevenWindowsInARowOnEachScreen) {
    const std::vector<CascadeCase> cases = {
        {"1920x1080",
         {0, 0, 1920, 1080},
         {{60, 60}, {94, 94}, {128, 128}, {162, 162}, {196, 196}, {230, 230}, {60, 60}},
         {1000, 640}},
        {"1280x800 holds y at bottom - 720 + 80",
         {0, 0, 1280, 800},
         {{60, 60}, {94, 94}, {128, 128}, {162, 159}, {196, 159}, {230, 159}, {60, 60}},
         {1000, 640}},
        {"800x600",
         {0, 0, 800, 600},
         {{60, 60}, {79, 79}, {79, 79}, {79, 79}, {79, 79}, {79, 79}, {60, 60}},
         {720, 520}},
        {"second screen at x=1920",
         {1920, 0, 1920, 1080},
         {{1980, 60}, {2014, 94}, {2048, 128}, {2082, 162}, {2116, 196}, {2150, 230}, {1980, 60}},
         {1000, 640}},
    };
    for (const CascadeCase& c : cases) {
        for (int i = 0; i < 7; ++i) {
            // The index is passed in, so the rectangle depends on the screen and the position in
            // the row alone, and the cases can run in any order.
            const QRect r = floatCascadeRect(c.screen, i);
            EXPECT_EQ(r.topLeft(), c.corners[i]) << c.name << " window " << i;
            EXPECT_EQ(r.size(), c.size) << c.name << " window " << i;
        }
    }
}

// The symbol is trimmed before it is joined to the title, and one that is empty or all blanks adds
// no separator.
TEST(DockHelpers, SymbolTitlesAndAuthoredSheets) {
    EXPECT_EQ(panelSymTitle(QStringLiteral("Chart"), QStringLiteral("  esZ5 ")), QStringLiteral("Chart \u00B7 esZ5"));
    EXPECT_EQ(panelSymTitle(QStringLiteral("Chart"), QStringLiteral("   ")), QStringLiteral("Chart"));
    EXPECT_EQ(panelSymTitle(QStringLiteral("Time & Sales"), QString()), QStringLiteral("Time & Sales"));

    // The theme is shared by the whole process, so it is copied here and put back at the end;
    // otherwise the tests that run later would start in another theme.
    const Theme before = currentThemeRef();
    QWidget root;
    auto* sheeted = new QLabel(&root);
    const QString authored = QStringLiteral("QLabel { background: #0b0d12; color: #e6e8ee; }");
    sheeted->setStyleSheet(authored);
    auto* plain = new QLabel(&root);

    applyTheme(Theme::Light);
    retintInlineStyleSheets(&root);
    // The authored text is kept in a property on the widget, and the shown sheet is compared with
    // one derived from that text, not from the sheet already on screen.
    EXPECT_EQ(sheeted->property(kAuthoredQssProp).toString(), authored);
    EXPECT_EQ(sheeted->styleSheet(), themeStyleSheet(authored));
    retintInlineStyleSheets(&root); // a second switch to light does not recolour twice
    EXPECT_EQ(sheeted->styleSheet(), themeStyleSheet(authored));
    // A label that never had a sheet of its own gets neither the property nor a sheet, so it goes
    // on inheriting its look.
    EXPECT_FALSE(plain->property(kAuthoredQssProp).isValid());
    EXPECT_TRUE(plain->styleSheet().isEmpty());

    // Dark gives back the authored text character for character, so a trip through light loses
    // nothing.
    applyTheme(Theme::Dark);
    retintInlineStyleSheets(&root);
    EXPECT_EQ(sheeted->styleSheet(), authored);
    applyTheme(before);
}

// The number comes from one counter whatever the kind, so three panels of three kinds get 1, 2 and
// 3, not 1 each.
TEST(ExtraPanelRecords, OneCounterForEveryKindAndRestoredNamesAreNeverReused) {
    ExtraPanels extras;
    const char* kinds[] = {"chartV3", "gameFilm", "domV2"};
    std::vector<int> numbers;
    for (const char* kind : kinds) {
        ExtraPanel record;
        record.kind = QLatin1String(kind);
        record.seq = extras.takeNumber();
        numbers.push_back(record.seq);
        extras.add(record);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));

    // A restored name moves the counter up to the number after its '#': 7 raises it, the later 2
    // leaves it alone, and a name with no number changes nothing, so the next number is above 7.
    ExtraPanels restored;
    restored.raiseForRestoredName(QStringLiteral("chartV3extra#7"));
    restored.raiseForRestoredName(QStringLiteral("domV2#2")); // never lowers
    restored.raiseForRestoredName(QStringLiteral("no number"));
    EXPECT_GT(restored.takeNumber(), 7);
    EXPECT_EQ(extraPanelNumber(QStringLiteral("gexExtra#12")), 12);
    // Zero stands for a name without a number, which cannot be mistaken for a real one since
    // numbering starts at 1.
    EXPECT_EQ(extraPanelNumber(QStringLiteral("gexExtra#")), 0);

    // A record leaves the list when its dock is destroyed.
    auto* dock = new ads::CDockWidget(QStringLiteral("Ladder"));
    // The ladder takes number 4 after the three records above. Destroying its dock leaves those
    // three in the list, and the next number is 5 because the counter does not follow the list's
    // length.
    ExtraPanel ladder;
    ladder.dock = dock;
    ladder.kind = QStringLiteral("domV2");
    ladder.seq = extras.takeNumber();
    extras.add(ladder);
    ASSERT_NE(extras.find(dock), nullptr);
    delete dock;
    EXPECT_EQ(extras.find(dock), nullptr);
    EXPECT_EQ(extras.records().size(), 3);
    EXPECT_EQ(extras.takeNumber(), 5) << "closing a panel does not free its number";
}

// A skeleton window with a real dock manager, and dock machinery whose start-up flag the
// test sets.
class PanelDocksTest : public testkit::TerminalFixture {
protected:
    // The base fixture goes first, since the window is built on its engine and dispatcher. The
    // lambda reads the flag at each call, so a test can change it after the machinery is made.
    void SetUp() override {
        TerminalFixture::SetUp();
        window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        window->show();
        docks = std::make_unique<PanelDocks>(window.get(), window->dockManager(), window->core(),
                                             [this] { return started; });
    }
    // The dock machinery was given the window, its dock manager and its core, so it has to go
    // before the window that provides them.
    void TearDown() override {
        docks.reset();
        window.reset();
    }

    ads::CDockManager* manager() const { return window->dockManager(); }

    // Adds a dock holding a plain label. The manager files docks under their object name, so each
    // call in a test needs a name of its own. Delete-on-close is off because the tests close these
    // docks and then go on using the pointers.
    ads::CDockWidget* placed(const QString& name, ads::DockWidgetArea area = ads::LeftDockWidgetArea) {
        auto* dock = new ads::CDockWidget(name);
        dock->setObjectName(name);
        dock->setWidget(new QLabel(name));
        dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
        manager()->addDockWidget(area, dock);
        return dock;
    }

    // Handling one event may post another, so a single pass could leave work behind; three passes
    // let such follow-ups run.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    bool started = false;
    std::unique_ptr<ShellHost> window;
    std::unique_ptr<PanelDocks> docks;
};

// With no chart or other known panel open, a closed dock goes to the centre. The second round
// finds the first round's dock still open and yet expects the centre again, so an arbitrary open
// dock does not count as a sibling.
TEST_F(PanelDocksTest, ClosedDockJoinsTheChartAreaOrTheCentreBeforeAndAfterStartUp) {
    using Branch = PanelDocks::SurfaceBranch;
    for (const bool afterStartUp : {false, true}) {
        started = afterStartUp;
        // The flag becomes part of the name, which keeps the two rounds' docks apart in the
        // manager.
        ads::CDockWidget* lone = placed(QStringLiteral("lone-panel-%1").arg(afterStartUp), ads::RightDockWidgetArea);
        lone->toggleView(false);
        ASSERT_TRUE(lone->isClosed());
        EXPECT_EQ(docks->surfaceSingletonDock(lone, "lone"), Branch::CenterRoot);
        EXPECT_FALSE(lone->isClosed());
        ASSERT_NE(lone->dockAreaWidget(), nullptr);
        EXPECT_TRUE(lone->dockAreaWidget()->isVisible());
        EXPECT_TRUE(lone->isCurrentTab());
    }

    ads::CDockWidget* chart = placed(QStringLiteral("chartCanvasV3"));
    ads::CDockWidget* vol = placed(QStringLiteral("vol-cone-panel"), ads::BottomDockWidgetArea);
    settle();
    // The dock was at the bottom before it closed. It comes back as a tab beside the chart and in
    // front of it, not in its old place.
    vol->toggleView(false);
    EXPECT_EQ(docks->surfaceSingletonDock(vol, "volCone"), Branch::TabToSibling);
    EXPECT_EQ(vol->dockAreaWidget(), chart->dockAreaWidget());
    EXPECT_TRUE(vol->isCurrentTab());
    EXPECT_FALSE(chart->isCurrentTab());
}

TEST_F(PanelDocksTest, HiddenAreaIsReattachedOnlyAfterStartUpAndFloatingDocksStayFloating) {
    using Branch = PanelDocks::SurfaceBranch;
    ads::CDockWidget* tpo = placed(QStringLiteral("tpo-v2-panel"));
    ads::CDockWidget* gamma = placed(QStringLiteral("gex-panel"), ads::RightDockWidgetArea);
    settle();
    ads::CDockAreaWidget* gammaArea = gamma->dockAreaWidget();

    // Hiding the area leaves the dock itself open, which is a different state from the closed
    // docks of the test above.
    gammaArea->hide();
    started = false;
    EXPECT_EQ(docks->surfaceSingletonDock(gamma, "gex"), Branch::InPlace);
    EXPECT_EQ(gamma->dockAreaWidget(), gammaArea);
    EXPECT_TRUE(gammaArea->isVisible()) << "the reveal shows the area";

    gammaArea->hide();
    // The dock is in the same state as before and only the flag differs: during start-up it is
    // revealed where it is, afterwards it moves to the area of the open sibling.
    started = true;
    EXPECT_EQ(docks->surfaceSingletonDock(gamma, "gex"), Branch::TabToSibling);
    EXPECT_EQ(gamma->dockAreaWidget(), tpo->dockAreaWidget());

    // The flag is still true and a sibling is open, so this shows that a floating dock is left in
    // its own window even when there is an area it could join.
    ads::CDockWidget* floater = placed(QStringLiteral("floater-panel"), ads::RightDockWidgetArea);
    manager()->removeDockWidget(floater);
    ads::CFloatingDockContainer* container = manager()->addDockWidgetFloating(floater);
    ASSERT_NE(container, nullptr);
    container->show();
    settle();
    EXPECT_EQ(docks->surfaceSingletonDock(floater, "floater"), Branch::InPlace);
    EXPECT_TRUE(floater->isFloating());
    EXPECT_TRUE(floater->isVisible());
}

// The sibling search must skip the dock being surfaced. If the hidden chart found itself, it would
// be tabbed into its own hidden area, so alone it goes to the centre instead.
TEST_F(PanelDocksTest, TheMainChartIsNeverItsOwnSibling) {
    using Branch = PanelDocks::SurfaceBranch;
    started = true;
    ads::CDockWidget* chart = placed(QStringLiteral("chartCanvasV3"));
    settle();
    chart->dockAreaWidget()->hide();
    EXPECT_EQ(docks->surfaceSingletonDock(chart, "chartV3"), Branch::CenterRoot);

    // Once another known panel is open, the closed chart joins that panel's area. A null dock is
    // accepted and reported as no branch taken.
    ads::CDockWidget* footprint = placed(QStringLiteral("footprint-v2-panel"), ads::RightDockWidgetArea);
    settle();
    chart->toggleView(false);
    EXPECT_EQ(docks->surfaceSingletonDock(chart, "chartV3"), Branch::TabToSibling);
    EXPECT_EQ(chart->dockAreaWidget(), footprint->dockAreaWidget());
    EXPECT_EQ(docks->surfaceSingletonDock(nullptr, "none"), Branch::None);
}

TEST_F(PanelDocksTest, OnDemandDocksFloatInTheCascadeOrDockWhileTheWindowIsHidden) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // indexOf gives -1 when the window's screen is not in the list, and the clamp turns that into
    // the first screen.
    const int index = std::max<qsizetype>(0, screens.indexOf(window->screen()));
    for (int i = 0; i < 2; ++i) {
        auto* dock = docks->newDock(QStringLiteral("On Demand %1").arg(i));
        dock->setObjectName(QStringLiteral("on-demand-%1-panel").arg(i));
        docks->openOnDemandPanel(dock);
        // This has to stop the test on failure, because a docked panel has no floating container
        // for the next line to read.
        ASSERT_TRUE(dock->isFloating());
        EXPECT_EQ(dock->floatingDockContainer()->geometry(), floatCascadeRect(screenRect(index), i));
    }
    EXPECT_EQ(docks->floatCascadeIndex(), 2);

    // While a preset is built in a hidden window the panel is docked, and the cascade index stays
    // at 2: only panels that really float use up a position.
    docks->setHiddenPresetBuild(true);
    auto* docked = docks->newDock(QStringLiteral("Preset Panel"));
    docks->openOnDemandPanel(docked);
    EXPECT_FALSE(docked->isFloating());
    EXPECT_NE(docked->dockAreaWidget(), nullptr);
    EXPECT_EQ(docks->floatCascadeIndex(), 2);
}

TEST_F(PanelDocksTest, DocksMadeInOneBurstShareOneRetranslationWalk) {
    // Walks still pending from the window's start-up are run first, so that they are not counted
    // among those of the burst.
    settle();
    const int before = docks->retranslationWalks();
    std::vector<ads::CDockWidget*> burst;
    for (const char* title : {"Vol Cone", "Vol Term", "CDS Flow"})
        burst.push_back(docks->newDock(QLatin1String(title)));
    // No events are handled between the three calls, so the walk is still only marked as pending
    // on the window. The mark is cleared when the walk has run, which lets a later dock ask for
    // another.
    EXPECT_TRUE(window->property("i18nWalkPending").toBool());
    EXPECT_EQ(burst[0]->property("i18nEnglish").toString(), QStringLiteral("Vol Cone"));
    settle();
    EXPECT_EQ(docks->retranslationWalks(), before + 1);
    EXPECT_FALSE(window->property("i18nWalkPending").toBool());

    // These docks are never placed in the window, so the test deletes them itself.
    std::unique_ptr<ads::CDockWidget> later(docks->newDock(QStringLiteral("Later")));
    settle();
    EXPECT_EQ(docks->retranslationWalks(), before + 2) << "a later burst gets a walk of its own";
    for (ads::CDockWidget* dock : burst)
        delete dock;
}

} // namespace

namespace {

// Opens the menu of the button with a press, as the trader does, and inside the menu's own loop
// reads what it lists, then picks `pick` with the keyboard.
QStringList pressAndPick(QToolButton* button, const QString& pick) {
    QStringList listed;
    // The timer is set before the click because the press does not return while the menu is open;
    // the timer fires inside the menu's loop. The list stays empty if no menu is up by then.
    QTimer::singleShot(0, button, [&listed, pick] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            listed << action->text();
        for (QAction* action : menu->actions())
            if (action->text() == pick)
                menu->setActiveAction(action);
        // Return triggers the active action and closes the menu, and that is what lets the click
        // below return.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return listed;
}

} // namespace

// A dock area's list of tabs is made when the trader first presses its button: until then the
// title bar holds no menu. Once made it lists the open tabs, a pick brings that tab to the front,
// and it follows the tabs that come and go afterwards.
TEST_F(PanelDocksTest, AnAreasTabsMenuIsMadeAtTheFirstPressAndPicksTheTab) {
    ads::CDockWidget* chart = placed(QStringLiteral("Chart"), ads::CenterDockWidgetArea);
    ads::CDockAreaWidget* area = chart->dockAreaWidget();
    ASSERT_NE(area, nullptr);
    const auto tabbed = [&](const QString& name) {
        auto* dock = new ads::CDockWidget(name);
        dock->setObjectName(name);
        dock->setWidget(new QLabel(name));
        manager()->addDockWidgetTabToArea(dock, area);
        return dock;
    };
    ads::CDockWidget* ladder = tabbed(QStringLiteral("Ladder"));
    ads::CDockWidget* tape = tabbed(QStringLiteral("Tape"));
    // A closed dock still belongs to its area, so the list has to be filtered by what is open, not
    // by what the area holds.
    tabbed(QStringLiteral("Orders"))->toggleView(false);
    // Another tab than the one picked below is put in front, so the pick has a visible effect.
    tape->setAsCurrentTab();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* button = qobject_cast<QToolButton*>(area->titleBar()->button(ads::TitleBarButtonTabsMenu));
    ASSERT_NE(button, nullptr);
    // The button's visibility follows the tabs and may settle late, and a click on a hidden button
    // would open nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 5000));
    EXPECT_EQ(button->menu(), nullptr);
    EXPECT_TRUE(area->titleBar()->findChildren<QMenu*>().isEmpty()) << "no menu before the first press";

    EXPECT_EQ(pressAndPick(button, QStringLiteral("Ladder")),
              (QStringList{QStringLiteral("Chart"), QStringLiteral("Ladder"), QStringLiteral("Tape")}))
        << "the open tabs, the closed one left out";
    EXPECT_TRUE(ladder->isCurrentTab());
    ASSERT_NE(button->menu(), nullptr);

    // This tab arrives after the menu was made, so finding it in the list shows that the contents
    // are brought up to date while the menu object stays the same one.
    tabbed(QStringLiteral("Quotes"));
    EXPECT_EQ(pressAndPick(button, QStringLiteral("Chart")),
              (QStringList{QStringLiteral("Chart"), QStringLiteral("Ladder"), QStringLiteral("Tape"),
                           QStringLiteral("Quotes")}));
    EXPECT_TRUE(chart->isCurrentTab());
    EXPECT_EQ(area->titleBar()->findChildren<QMenu*>().size(), 1) << "one menu, made once";
}
