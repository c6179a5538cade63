// The gallery's places in the window: the Journal menu's "Trade &Gallery" opens the gallery
// dock with the gallery in it, and the attach action reaches the gallery's attach flow.
#include "journal/JournalWiring.h"
#include "journal/gallery/TradeGalleryWindow.h"
#include "journal/gallery/TradeGalleryWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionTargets.h"
#include "shell/menus/MenuBar.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <DockWidget.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Registers the journal, the gallery and the menus on one core, builds a shell window over it,
// then reaches the gallery through the menu entry and through the named window action. The
// registrations run before the window is built. The fixture adds nothing of its own and supplies
// the engine and dispatcher.
class TradeGalleryWiringTest : public testkit::TerminalFixture {};

} // namespace

TEST_F(TradeGalleryWiringTest, TheMenuEntryOpensTheGalleryDockAndTheActionAttaches) {
    AppCore core(&engine, &dispatcher);
    registerJournal(core);
    registerTradeGallery(core);
    menus::registerMenus(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    QAction* entry = menus::findEntry(window.menuBar(), QStringLiteral("Trade &Gallery"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_TRUE(entry->toolTip().isEmpty() || entry->toolTip() != QStringLiteral("Not available yet"));
    // The gallery is built on demand, so none may exist before the entry is triggered.
    EXPECT_TRUE(window.findChildren<TradeGalleryWindow*>().isEmpty());
    entry->trigger();
    const QList<TradeGalleryWindow*> galleries = window.findChildren<TradeGalleryWindow*>();
    ASSERT_EQ(galleries.size(), 1);
    // The gallery need not be the dock's direct child, so the loop climbs the parents until one
    // casts to a dock or none is left.
    auto* dock = qobject_cast<ads::CDockWidget*>(galleries.first()->parentWidget());
    for (QWidget* up = galleries.first()->parentWidget(); up && !dock; up = up->parentWidget())
        dock = qobject_cast<ads::CDockWidget*>(up);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->widget(), galleries.first());
    entry->trigger();
    EXPECT_EQ(window.findChildren<TradeGalleryWindow*>().size(), 1) << "one gallery per dock";

    // The attach action on an empty journal says there is nothing to attach to.
    const auto action = ActionTargets::of(core).windowActions.value(QStringLiteral("journal.gallery.attach"));
    ASSERT_TRUE(action);
    QString said;
    // Queued before the action runs, because a modal dialog blocks the call. The timer fires
    // inside the dialog's event loop, collects the label texts and closes it so that action() can
    // return.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                said += label->text();
            modal->close();
        }
    });
    action(window);
    EXPECT_TRUE(said.startsWith(QStringLiteral("No closed trades in this filter to attach to."))) << said.toStdString();
}
