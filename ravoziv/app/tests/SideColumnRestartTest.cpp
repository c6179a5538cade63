// The column side panels share on the trader's desk, across a quit and a new start of the real
// window on the same settings and across a named layout saved and loaded: Contract Specs opened
// at the desk's right, the terminal quit, and Notes opened at the next start took a column of its
// own beside it, slicing the desk's width again. A panel the trader has dragged out of that column
// is theirs to place: the next side panel is not laid on top of it.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "Deadlines.h"
#include "ShownTerminal.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "shell/ShellHost.h"
#include "shell/workspace/NamedLayouts.h"
#include "shell/workspace/WallLayoutsWindow.h"
#include "shell/commands/WallLayoutManager.h"
#include "shell/workspace/WorkspaceSession.h"

using namespace quorvane;

namespace {

class SideColumnRestart : public testkit::TerminalFixture {};

using Terminal = apptest::ShownTerminal;

// The desk laid out and its sizing passes run, as a trader's click meets it.
bool settled(const Terminal& t) {
    return QTest::qWaitFor(
        [&] {
            const WorkspaceSession* s = WorkspaceSession::find(*t.window);
            return s && s->restoreSettledSaid && !s->layoutInProgress && s->proportionPassesArmed == 0;
        },
        testkit::kMustHappenMs);
}

// The dock of a panel opened from its menu entry, once shown.
ads::CDockWidget* opened(const Terminal& t, const char* opener, const char* dockName) {
    if (!t.window->openPanelByOpener(opener))
        return nullptr;
    ads::CDockWidget* dock = t.window->dockManager()->findDockWidget(QString::fromLatin1(dockName));
    if (!dock ||
        !QTest::qWaitFor([dock] { return dock->isVisible() && dock->dockAreaWidget(); }, testkit::kMustHappenMs))
        return nullptr;
    return dock;
}

ads::CDockWidget* specsOf(const Terminal& t) {
    return t.window->dockManager()->findDockWidget(QStringLiteral("contract-specs-panel"));
}

// Once the desk a layout placed has settled, Notes opened from the menu joins the column Contract
// Specs stands in.
void expectNotesJoinSpecs(const Terminal& t) {
    ASSERT_TRUE(settled(t));
    ads::CDockWidget* specs = specsOf(t);
    ASSERT_NE(specs, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([specs] { return specs->isVisible(); }, testkit::kMustHappenMs));
    ads::CDockWidget* notes = opened(t, "onAddNotesPanel", "notes-panel");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->dockAreaWidget(), specs->dockAreaWidget()) << "Notes took a column of its own";
    t.window->close();
}

TEST_F(SideColumnRestart, ASidePanelOpenedAfterANewStartJoinsTheColumnTheLastOneOpened) {
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ASSERT_TRUE(settled(first));
        ASSERT_NE(opened(first, "onAddContractSpecsPanel", "contract-specs-panel"), nullptr);
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    ASSERT_TRUE(settled(second));
    ads::CDockWidget* specs = specsOf(second);
    ASSERT_NE(specs, nullptr);
    ASSERT_TRUE(specs->isVisible()) << "the panel comes back where the trader left it";
    const int columns = int(second.window->dockManager()->openedDockAreas().size());
    ads::CDockWidget* notes = opened(second, "onAddNotesPanel", "notes-panel");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->dockAreaWidget(), specs->dockAreaWidget()) << "Notes took a column of its own";
    EXPECT_EQ(second.window->dockManager()->openedDockAreas().size(), columns);
    // Joined as a tab of a column laid out for Contract Specs, Notes is still given its least width.
    const auto* scroll = qobject_cast<QScrollArea*>(notes->widget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr) << "the docking library hosts the panel in its scroll area";
    EXPECT_TRUE(QTest::qWaitFor([scroll] { return scroll->horizontalScrollBar()->maximum() == 0; },
                                testkit::kMustHappenMs))
        << "Notes is " << notes->widget()->width() << " px wide in a column showing " << scroll->viewport()->width();
    second.window->close();
}

// The layout saved in one session and loaded at a later one, over the opening desk.
TEST_F(SideColumnRestart, ASidePanelOpenedAfterANamedLayoutIsLoadedJoinsItsSideColumn) {
    {
        Terminal first(&engine, &dispatcher);
        ASSERT_TRUE(settled(first));
        ASSERT_NE(opened(first, "onAddContractSpecsPanel", "contract-specs-panel"), nullptr);
        ASSERT_TRUE(workspace::saveLayout(*first.window, QStringLiteral("Specs aside")));
        first.window->close();
    }
    Terminal t(&engine, &dispatcher);
    ASSERT_TRUE(settled(t));
    ASSERT_TRUE(workspace::loadLayout(*t.window, QStringLiteral("Specs aside")));
    expectNotesJoinSpecs(t);
}

// Contract Specs dragged out of the column it opened into, to a column of its own at the same edge:
// the docking library moves it as the trader's drop does. It is the trader's column now, and it
// stays theirs across a quit and a new start.
TEST_F(SideColumnRestart, APanelDraggedOutOfTheSideColumnIsNotJoinedByTheNextOne) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a new start" : "in the same session");
        testkit::TerminalWorld fresh;
        ASSERT_TRUE(fresh.start());
        auto first = std::make_unique<Terminal>(&fresh.engine, &fresh.dispatcher);
        testkit::chooseRestoreLastLayout(first->window.get());
        ASSERT_TRUE(settled(*first));
        ads::CDockWidget* specs = opened(*first, "onAddContractSpecsPanel", "contract-specs-panel");
        ASSERT_NE(specs, nullptr);
        first->window->dockManager()->addDockWidget(ads::RightDockWidgetArea, specs);
        ASSERT_TRUE(QTest::qWaitFor([specs] { return specs->isVisible(); }, testkit::kMustHappenMs));
        std::unique_ptr<Terminal> second;
        if (restart) {
            first->window->close();
            first.reset();
            second = std::make_unique<Terminal>(&fresh.engine, &fresh.dispatcher);
            ASSERT_TRUE(settled(*second));
            specs = specsOf(*second);
            ASSERT_TRUE(specs && specs->isVisible());
        }
        const Terminal& t = restart ? *second : *first;
        ads::CDockWidget* notes = opened(t, "onAddNotesPanel", "notes-panel");
        ASSERT_NE(notes, nullptr);
        EXPECT_NE(notes->dockAreaWidget(), specs->dockAreaWidget()) << "Notes was laid over the trader's own column";
        t.window->close();
    }
}

// As with a named layout, through a wall layout captured and applied.
TEST_F(SideColumnRestart, ASidePanelOpenedAfterAWallLayoutIsAppliedJoinsItsSideColumn) {
    {
        Terminal first(&engine, &dispatcher);
        ASSERT_TRUE(settled(first));
        ASSERT_NE(opened(first, "onAddContractSpecsPanel", "contract-specs-panel"), nullptr);
        WallLayoutManager walls(workspace::windowWallHooks(*first.window));
        ASSERT_TRUE(walls.captureLayout(QStringLiteral("Specs aside")));
        first.window->close();
    }
    Terminal t(&engine, &dispatcher);
    ASSERT_TRUE(settled(t));
    WallLayoutManager walls(workspace::windowWallHooks(*t.window));
    ASSERT_TRUE(walls.applyLayout(QStringLiteral("Specs aside")));
    expectNotesJoinSpecs(t);
}

} // namespace
