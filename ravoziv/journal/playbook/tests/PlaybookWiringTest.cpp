// The playbook's place in the window, the way a trader reaches it: the Journal menu's
// "&Playbook Tree" opens the playbook dock, whose content is the tree window, not a placeholder.
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include "journal/JournalPanelRows.h"
#include "journal/JournalWiring.h"
#include "journal/playbook/PlaybookTreeWindow.h"
#include "journal/playbook/PlaybookWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"

#include <DockWidget.h>
#include <QAction>

using namespace quorvane;

namespace {

// Registers the journal, playbook and menus on one core, builds a shell window from it, then
// triggers the menu entry twice: the first must put a tree inside the playbook dock, the second
// must add no other.
class PlaybookWiringTest : public testkit::TerminalFixture {};

} // namespace

TEST_F(PlaybookWiringTest, TheJournalMenuEntryOpensTheTreeWindowInThePlaybookDock) {
    AppCore core(&engine, &dispatcher);
    registerJournalPanelRows(core.panels());
    registerJournal(core);
    registerPlaybook(core);
    menus::registerMenus(core);
    // Declared after the core, so the window is destroyed first, while the core it was given still
    // exists.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    QAction* entry = menus::findEntry(window.menuBar(), QStringLiteral("&Playbook Tree"));
    ASSERT_NE(entry, nullptr);
    // A disabled action ignores trigger(), which would otherwise show up below as a missing tree.
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    auto* tree = window.findChild<PlaybookTreeWindow*>();
    ASSERT_NE(tree, nullptr) << "the dock holds the tree window";
    auto* dock = qobject_cast<ads::CDockWidget*>(tree->parentWidget());
    // The dock need not be the direct parent, so this climbs to the nearest dock above the tree;
    // with none, dock stays null.
    for (QWidget* up = tree->parentWidget(); !dock && up; up = up->parentWidget())
        dock = qobject_cast<ads::CDockWidget*>(up);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), QStringLiteral("playbook-tree-panel"));
    EXPECT_EQ(tree->titleText(), QStringLiteral("· Breakout (example)"));
    entry->trigger();
    // findChildren searches all descendants, so a second tree nested in another dock of this
    // window would count too.
    EXPECT_EQ(window.findChildren<PlaybookTreeWindow*>().size(), 1) << "a second choice opens no second one";
}
