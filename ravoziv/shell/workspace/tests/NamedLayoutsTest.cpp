// Named layouts, desks and their menus on a real main window (offscreen, the catalog's panels as
// placeholders) over real settings in a sandbox: desks by number and name, the desk label, the
// mended rename and delete, loading extra instances and empty states, the built-in layouts, the
// My Layouts menu with thumbnails, the save-as and manage dialogs answered in place, and Detach
// All Panels over injected monitors.
#include "shell/workspace/NamedLayouts.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WallMonitors.h"
#include "core/MessageLog.h"
#include "core/Translation.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/commands/WallLayoutManager.h"
#include "shell/ShellHost.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/menus/MenuBar.h"
#include "shell/workspace/LayoutMenus.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "shell/workspace/WorkspaceSession.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <DockWidgetTab.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

// Owns one running terminal for the length of a test body. It is local to the test, so it is gone
// before the fixture's engine and dispatcher, over which the core was built.
struct NlLaunch {
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    // The window holds a raw pointer to the core, so the window is destroyed first; spelling it
    // out keeps this order even if the members are rearranged.
    ~NlLaunch() {
        window.reset();
        core.reset();
    }
    ShellHost& w() const { return *window; }
    ads::CDockManager* manager() const { return window->dockManager(); }
    // False for a dock that was never created as well as for one that is closed.
    bool isOpen(const QString& name) const {
        ads::CDockWidget* d = manager()->findDockWidget(name);
        return d && !d->isClosed();
    }
    // Leaves out closed docks, which stay in the manager's map. The list is not sorted here, so
    // tests that compare two of them sort both.
    QStringList openDocks() const {
        QStringList out;
        for (ads::CDockWidget* d : manager()->dockWidgetsMap())
            if (d && !d->isClosed())
                out << d->objectName();
        return out;
    }
};

// Compares the full text with the entries of the process-wide log, so a test clears the log before
// a step when an older entry could match.
bool nlLogged(const QString& text) {
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        if (e.text == text)
            return true;
    return false;
}

// Answers the layout dialogs from a script and records what was asked.
struct ScriptedPrompts {
    QStringList texts; // answers of getText, in order; a missing answer cancels
    QStringList items; // answers of getItem
    QList<bool> confirms;
    // A confirm is recorded with the label of its accept button as a third part, an alert with
    // just the two.
    QStringList asked; // "title|text" of every alert and confirm
    // The callbacks hold a pointer to this object, which must therefore outlive the prompts it
    // returns. They read the lists when called, so a test can refill them between dialogs.
    workspace::LayoutPrompts prompts() {
        workspace::LayoutPrompts p;
        p.getText = [this](const QString&, const QString&, const QString&, bool* ok) {
            *ok = !texts.isEmpty();
            // The ok flag is set before the answer is taken. The other way round, the last answer
            // in the list would be reported as a cancel.
            return texts.isEmpty() ? QString() : texts.takeFirst();
        };
        p.getItem = [this](const QString&, const QString&, const QStringList&, bool* ok) {
            *ok = !items.isEmpty();
            return items.isEmpty() ? QString() : items.takeFirst();
        };
        p.confirm = [this](const QString& title, const QString& text, const QString& okText) {
            asked << title + QLatin1Char('|') + text + QLatin1Char('|') + okText;
            // A question that the test did not foresee is answered with no, so it cannot overwrite
            // or delete a layout unnoticed.
            return confirms.isEmpty() ? false : confirms.takeFirst();
        };
        p.alert = [this](const QString& title, const QString& text) { asked << title + QLatin1Char('|') + text; };
        return p;
    }
};

class NamedLayoutsTest : public TerminalFixture {
protected:
    // Registers the catalog, the workspace and the menus before the window is made, as the window
    // is built from what the core holds. The result is on the heap because NlLaunch has unique
    // members and a destructor of its own, so it can be neither copied nor moved.
    std::unique_ptr<NlLaunch> launch() {
        auto l = std::make_unique<NlLaunch>();
        l->core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*l->core);
        registerWorkspace(*l->core);
        menus::registerMenus(*l->core);
        l->window = testkit::makeShellWindow(l->core.get(), nullptr, false);
        l->window->resize(1400, 900);
        return l;
    }
    // Runs the events that are pending without waiting for timers that are not yet due. Tests that
    // need a preset's delayed steps wait for them separately.
    static void settle() {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // The session holds the sub-menu that the Presets menu handed over; without the menu
    // registration in launch there would be none to find.
    static QMenu* layoutsMenu(ShellHost& w) { return WorkspaceSession::of(w).layoutsMenu.data(); }
};

TEST_F(NamedLayoutsTest, DesksReferToLayoutsByNameAndTheLabelFollowsTheCurrentOne) {
    EXPECT_TRUE(workspace::deskLayoutName(1).isEmpty());
    // Zero stands for "on no desk", which is why desks are numbered from 1.
    EXPECT_EQ(workspace::deskSlotFor(QStringLiteral("Scalp")), 0);
    {
        QSettings store;
        // Desks 0 and 10 lie outside the range 1 to 9. They are stored on purpose, to show that a
        // number out of range reads as empty even when the settings have a value for it.
        store.setValue(QStringLiteral("desks/0"), QStringLiteral("Zero"));
        store.setValue(QStringLiteral("desks/10"), QStringLiteral("Ten"));
        store.setValue(QStringLiteral("desks/2"), QStringLiteral("Scalp"));
        store.setValue(QStringLiteral("desks/5"), QStringLiteral("Research"));
    }
    EXPECT_TRUE(workspace::deskLayoutName(0).isEmpty());
    EXPECT_TRUE(workspace::deskLayoutName(10).isEmpty());
    EXPECT_EQ(workspace::deskSlotFor(QStringLiteral("Scalp")), 2);
    EXPECT_EQ(workspace::deskLayoutName(5), QStringLiteral("Research"));
    // An empty name must not match the desks that have no layout.
    EXPECT_EQ(workspace::deskSlotFor(QString()), 0);

    auto l = launch();
    ShellHost& w = l->w();
    ASSERT_NE(w.deskLabel(), nullptr);
    EXPECT_TRUE(w.deskLabel()->isHidden()) << "no current layout after start-up";

    // Saving a layout whose name sorts first renumbers no desk.
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("Scalp")));
    // "AAA" now comes before "Scalp" in the list, yet "Scalp" stays on desk 2, because a desk
    // stores the layout's name and not its position.
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("AAA")));
    EXPECT_EQ(workspace::savedLayouts(), (QStringList{"AAA", "Scalp"}));
    EXPECT_EQ(workspace::deskSlotFor(QStringLiteral("Scalp")), 2);

    // Assigning without a current layout says what to do first.
    MessageLog::instance().clear();
    // Two layouts have been saved by now, but saveLayout does not make a layout the current one,
    // so there is still nothing to assign.
    workspace::assignCurrentDesk(w, 4);
    EXPECT_TRUE(nlLogged(QStringLiteral(
        "No layout to assign — Save this arrangement under My Layouts first, then assign it to a desk.")));
    EXPECT_TRUE(workspace::deskLayoutName(4).isEmpty());

    // Assigning moves the layout between desks; the label shows the new desk.
    ASSERT_TRUE(workspace::loadLayout(w, QStringLiteral("Scalp")));
    EXPECT_EQ(w.deskLabel()->text(), QStringLiteral("DESK 2 · SCALP"));
    EXPECT_FALSE(w.deskLabel()->isHidden());
    // A layout sits on one desk at a time: giving "Scalp" to desk 4 empties desk 2.
    workspace::assignCurrentDesk(w, 4);
    EXPECT_TRUE(workspace::deskLayoutName(2).isEmpty());
    EXPECT_EQ(workspace::deskLayoutName(4), QStringLiteral("Scalp"));
    EXPECT_EQ(w.deskLabel()->text(), QStringLiteral("DESK 4 · SCALP"));
    EXPECT_TRUE(nlLogged(QStringLiteral("Desk 4 → Scalp — Ctrl+4 switches to it from anywhere.")));
    // Numbers outside 1 to 9 are ignored, and the layout keeps the desk it has.
    workspace::assignCurrentDesk(w, 0);
    workspace::assignCurrentDesk(w, 10);
    EXPECT_EQ(workspace::deskSlotFor(QStringLiteral("Scalp")), 4);

    // An empty desk says so and loads nothing; the current desk's layout is not reloaded.
    MessageLog::instance().clear();
    workspace::switchToDesk(w, 3);
    EXPECT_TRUE(nlLogged(QStringLiteral("Desk 3 is empty — Presets ▸ My Layouts ▸ Assign Current to Desk.")));
    // A number out of range is reported like an empty desk.
    workspace::switchToDesk(w, 10);
    EXPECT_TRUE(nlLogged(QStringLiteral("Desk 10 is empty — Presets ▸ My Layouts ▸ Assign Current to Desk.")));
    // An empty status bar is the evidence here, since a load would write its message there.
    w.statusBar()->clearMessage();
    workspace::switchToDesk(w, 4);
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty()) << "already current: nothing loads";
    // Only the name of the current layout changes, nothing is loaded. That is enough for desk 4 to
    // count as another desk, so the same call as above now loads it.
    workspace::setCurrentLayoutName(w, QStringLiteral("AAA"));
    workspace::switchToDesk(w, 4);
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Layout \"Scalp\" loaded"));
    EXPECT_EQ(workspace::currentLayoutName(w), QStringLiteral("Scalp"));

    // Deleting the current layout clears its desks and hides the label.
    workspace::deleteLayout(w, QStringLiteral("Scalp"));
    EXPECT_FALSE(workspace::layoutExists(QStringLiteral("Scalp")));
    EXPECT_EQ(workspace::deskSlotFor(QStringLiteral("Scalp")), 0);
    EXPECT_TRUE(workspace::currentLayoutName(w).isEmpty());
    EXPECT_TRUE(w.deskLabel()->isHidden());
}

// The four mends: each row runs one operation on a fresh store and states what must hold.
TEST_F(NamedLayoutsTest, MendedNameRenameAndDeleteFaults) {
    auto l = launch();
    ShellHost& w = l->w();
    // The rows share one window and one store, so layouts, desks and the current name all have to
    // be cleared before each of them.
    const auto reset = [&] {
        QSettings store;
        store.remove(QStringLiteral("layouts"));
        store.remove(QStringLiteral("desks"));
        workspace::setCurrentLayoutName(w, QString());
    };

    // One case: run prepares the store and performs the operation, check states what must hold
    // afterwards.
    struct Row {
        const char* name;
        std::function<void()> run;
        std::function<void()> check;
    };
    const std::vector<Row> rows = {
        {"a name with a slash is refused (it nested a group never listed again)",
         [&] {
             EXPECT_FALSE(workspace::saveLayout(w, QStringLiteral("Desk/One")));
             EXPECT_FALSE(workspace::saveLayout(w, QStringLiteral("Desk\\One")));
         },
         [&] {
             EXPECT_TRUE(workspace::savedLayouts().isEmpty());
             QSettings store;
             // A nested group would not show up in savedLayouts, so the raw keys are searched as
             // well.
             EXPECT_TRUE(store.allKeys().filter(QStringLiteral("layouts/")).isEmpty());
         }},
        {"a rename moves the desk and the current name with the layout",
         [&] {
             workspace::saveLayout(w, QStringLiteral("Scalp"));
             QSettings().setValue(QStringLiteral("desks/3"), QStringLiteral("Scalp"));
             workspace::setCurrentLayoutName(w, QStringLiteral("Scalp"));
             // The old name is trimmed before it is looked up, so " Scalp " finds "Scalp".
             // Deleting does not do this, as the last row shows.
             EXPECT_TRUE(workspace::renameLayout(w, QStringLiteral(" Scalp "), QStringLiteral("Fast")));
         },
         [&] {
             EXPECT_EQ(workspace::savedLayouts(), QStringList{QStringLiteral("Fast")});
             EXPECT_EQ(workspace::deskLayoutName(3), QStringLiteral("Fast"));
             EXPECT_EQ(workspace::currentLayoutName(w), QStringLiteral("Fast"));
             EXPECT_EQ(w.deskLabel()->text(), QStringLiteral("DESK 3 · FAST"));
         }},
        {"a rename onto an existing name replaces the target whole, no merged keys",
         [&] {
             workspace::saveLayout(w, QStringLiteral("Scalp"));
             workspace::saveLayout(w, QStringLiteral("Swing"));
             QSettings store;
             // Three marks tell a replacement from a merge: a key that exists in the target alone,
             // a linkGroups key removed from the source, and a known extraPanels value in the
             // source. After a merge, the target's onlyInTarget and linkGroups would still be
             // there.
             store.setValue(QStringLiteral("layouts/Swing/onlyInTarget"), 1);
             store.remove(QStringLiteral("layouts/Scalp/linkGroups"));
             store.setValue(QStringLiteral("layouts/Scalp/extraPanels"), QStringLiteral("[]"));
             store.setValue(QStringLiteral("desks/6"), QStringLiteral("Swing"));
             store.sync();
             EXPECT_TRUE(workspace::renameLayout(w, QStringLiteral("Scalp"), QStringLiteral("Swing")));
         },
         [&] {
             QSettings store;
             EXPECT_EQ(workspace::savedLayouts(), QStringList{QStringLiteral("Swing")});
             EXPECT_FALSE(store.contains(QStringLiteral("layouts/Swing/onlyInTarget")));
             EXPECT_FALSE(store.contains(QStringLiteral("layouts/Swing/linkGroups")));
             EXPECT_EQ(store.value(QStringLiteral("layouts/Swing/extraPanels")).toString(), QStringLiteral("[]"));
             EXPECT_TRUE(workspace::deskLayoutName(6).isEmpty()) << "the replaced layout's desk is freed";
         }},
        {"a rename onto a slashed name or of a missing layout changes nothing",
         [&] {
             workspace::saveLayout(w, QStringLiteral("Scalp"));
             EXPECT_FALSE(workspace::renameLayout(w, QStringLiteral("Scalp"), QStringLiteral("a/b")));
             EXPECT_FALSE(workspace::renameLayout(w, QStringLiteral("Nope"), QStringLiteral("Other")));
             // Trimmed, the new name equals the old one, so there is nothing to rename and the
             // call returns false.
             EXPECT_FALSE(workspace::renameLayout(w, QStringLiteral("Scalp"), QStringLiteral("  Scalp ")));
         },
         [&] { EXPECT_EQ(workspace::savedLayouts(), QStringList{QStringLiteral("Scalp")}); }},
        {"delete removes the exact name only, never a case or space variant",
         [&] {
             workspace::saveLayout(w, QStringLiteral("Scalp"));
             workspace::saveLayout(w, QStringLiteral("scalp"));
             // saveLayout stores the name as given, spaces included, so the store now holds three
             // separate layouts that differ in case or spaces alone.
             workspace::saveLayout(w, QStringLiteral(" Scalp "));
             QSettings store;
             store.setValue(QStringLiteral("desks/1"), QStringLiteral("Scalp"));
             store.setValue(QStringLiteral("desks/2"), QStringLiteral("scalp"));
             store.sync();
             workspace::deleteLayout(w, QStringLiteral("Scalp"));
         },
         [&] {
             // The space sorts before the letters, hence the order. Desk 2 must survive, as it
             // names "scalp" and not the deleted "Scalp".
             EXPECT_EQ(workspace::savedLayouts(), (QStringList{" Scalp ", "scalp"}));
             EXPECT_TRUE(workspace::deskLayoutName(1).isEmpty());
             EXPECT_EQ(workspace::deskLayoutName(2), QStringLiteral("scalp"));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        row.run();
        row.check();
    }
}

TEST_F(NamedLayoutsTest, LoadingRecreatesExtrasRestoresStateAndAlwaysShowsTheChart) {
    auto l = launch();
    ShellHost& w = l->w();
    w.show();
    settle();
    ads::CDockWidget* chart = w.keyedDocks()->dockByStem("ChartCanvasV3");

    // A stored chart instance "chartV3extra#7" comes back under its name; later ones count on.
    {
        QSettings store;
        // The first entry is complete and must come back as a dock. The second is of type "tape"
        // and must produce none, without stopping the load.
        store.setValue(QStringLiteral("layouts/Extra/extraPanels"),
                       QStringLiteral(R"([{"type":"chartV3","symbol":"NQ","objName":"chartV3extra#7","minimal":false},)"
                                      R"({"type":"tape","objName":"x#99"}])"));
        // The list of open panels holds the key "timeSales", while the dock it opens is named
        // "time-and-sales-panel".
        store.setValue(QStringLiteral("layouts/Extra/openPanels"), QStringList{QStringLiteral("timeSales")});
        store.setValue(QStringLiteral("layouts/Extra/dockState"), QByteArray());
        // The name "gone" has no dock, so its group must be passed over while the restored chart
        // still gets group 3.
        store.setValue(QStringLiteral("layouts/Extra/linkGroups"), QStringLiteral(R"({"chartV3extra#7":3,"gone":2})"));
    }
    ASSERT_EQ(l->manager()->findDockWidget(QStringLiteral("chartV3extra#7")), nullptr);
    EXPECT_FALSE(workspace::loadLayout(w, QStringLiteral("extra"))) << "names are case-sensitive";
    ASSERT_TRUE(workspace::loadLayout(w, QStringLiteral("Extra")));
    EXPECT_TRUE(l->isOpen(QStringLiteral("chartV3extra#7")));
    EXPECT_EQ(l->manager()->findDockWidget(QStringLiteral("x#99")), nullptr);
    // The next number given out must lie above that of the restored instance, or a new extra would
    // get a name already in use.
    EXPECT_GT(w.panelDocks()->extraPanels().takeNumber(), 7);
    EXPECT_EQ(w.linkGroups()->groupOf(QStringLiteral("chartV3extra#7")), 3);
    // An empty dock state: every other dock closed, the ledger's panels reopened, the chart shown.
    EXPECT_TRUE(l->isOpen(QStringLiteral("time-and-sales-panel")));
    // Asked for again after the load instead of using the pointer taken before it.
    chart = w.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->isClosed());
    // The three are the restored extra chart, the time and sales panel and the main chart.
    EXPECT_EQ(l->openDocks().size(), 3) << l->openDocks().join(QLatin1Char(',')).toStdString();
    // A load raises this flag and holds back painting while docks move. Both must be undone at the
    // end, or the window would stay frozen.
    EXPECT_FALSE(WorkspaceSession::of(w).layoutInProgress);
    EXPECT_TRUE(w.updatesEnabled());

    // A saved arrangement comes back: docks the state does not name are closed again.
    workspace::applyBuiltinLayout(w, QStringLiteral("Orderflow"));
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("Flow")));
    const QStringList flowDocks = l->openDocks();
    // A different preset in between opens other docks, so the load has something to close.
    workspace::applyPreset(w, QStringLiteral("one-screen"));
    ASSERT_TRUE(workspace::loadLayout(w, QStringLiteral("Flow")));
    QStringList after = l->openDocks();
    after.sort();
    QStringList expected = flowDocks;
    // Loading shows the chart even if the saved arrangement had it closed, so the chart is added
    // to the expected docks when it was not among them.
    if (!expected.contains(QStringLiteral("chartCanvasV3")))
        expected << QStringLiteral("chartCanvasV3");
    expected.sort();
    EXPECT_EQ(after, expected);
}

// Each layout keeps its own link colours: loading one puts every dock back in the group it was
// saved in, Amber included, whatever another desk gave it since. A layout saved before link
// groups were kept leaves the colours as they are.
TEST_F(NamedLayoutsTest, LoadingALayoutPutsEveryDockBackInItsSavedLinkGroup) {
    auto l = launch();
    ShellHost& w = l->w();
    w.show();
    settle();
    workspace::applyBuiltinLayout(w, QStringLiteral("Orderflow"));
    const QStringList open = l->openDocks();
    ASSERT_GE(open.size(), 2) << open.join(QLatin1Char(',')).toStdString();
    // The first two open docks, whichever they are; the test depends on their groups and not on
    // which panels they show.
    const QString a = open[0];
    const QString b = open[1];
    LinkGroupManager* groups = w.linkGroups();
    const auto give = [&](const QString& name, int group) {
        applyLinkGroup(groups, l->manager()->findDockWidget(name), group);
    };
    // Only b is given a group before the first save. Dock a stays in the group it started in,
    // which the table below expects to be 1.
    give(b, 3);
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("Scalp")));
    give(a, 4);
    give(b, 1);
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("Swing")));
    // The groups 6 and 0 are meant to be forgotten: the key is removed from "Loose" just below, so
    // seeing either of them after a load would mean they came from somewhere else.
    give(a, 6);
    give(b, 0);
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("Loose")));
    {
        QSettings store;
        store.remove(QStringLiteral("layouts/Loose/linkGroups"));
    }

    struct Step {
        const char* layout;
        int groupA;
        int groupB;
    };
    // "Scalp" was saved with a in 1 and b in 3, "Swing" with 4 and 1. "Loose" has no groups
    // stored, so after it the docks keep 1 and 3 from the "Scalp" loaded before it. The last step
    // shows that loading "Loose" does not hinder the next layout.
    const Step steps[] = {{"Scalp", 1, 3}, {"Swing", 4, 1}, {"Scalp", 1, 3}, {"Loose", 1, 3}, {"Swing", 4, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.layout);
        ASSERT_TRUE(workspace::loadLayout(w, QString::fromLatin1(s.layout)));
        EXPECT_EQ(groups->groupOf(a), s.groupA);
        EXPECT_EQ(groups->groupOf(b), s.groupB);
        // The group must reach the tab as well as the manager, since the tab's property is what
        // shows the colour.
        if (ads::CDockWidget* d = l->manager()->findDockWidget(a); d && d->tabWidget())
            EXPECT_EQ(d->tabWidget()->property("linkGroup").toInt(), s.groupA) << "the tab shows the colour";
    }
}

TEST_F(NamedLayoutsTest, BuiltinLayoutsReuseTheirDocks) {
    auto l = launch();
    ShellHost& w = l->w();
    workspace::applyBuiltinLayout(w, QStringLiteral("Orderflow"));
    // Counts closed docks too, so a second copy of a panel would show even if it had been closed
    // again.
    const int docks = int(l->manager()->dockWidgetsMap().size());
    for (const char* name : {"footprint-v2-panel", "dom-v2-panel", "time-and-sales-panel"})
        EXPECT_TRUE(l->isOpen(QString::fromLatin1(name))) << name;
    workspace::applyBuiltinLayout(w, QStringLiteral("Orderflow"));
    EXPECT_EQ(int(l->manager()->dockWidgetsMap().size()), docks) << "applied twice, nothing new is created";
    workspace::applyBuiltinLayout(w, QStringLiteral("Trading"));
    EXPECT_TRUE(l->isOpen(QStringLiteral("tpo-v2-panel")));
    EXPECT_TRUE(l->isOpen(QStringLiteral("chartCanvasV3")));
    workspace::applyBuiltinLayout(w, QStringLiteral("Nope"));
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Applied \"Nope\" preset"));
}

TEST_F(NamedLayoutsTest, LayoutsMenuShowsThumbnailsDeskKeysAndTheDeskSubMenu) {
    auto l = launch();
    ShellHost& w = l->w();
    QMenu* menu = layoutsMenu(w);
    ASSERT_NE(menu, nullptr) << "the Presets menu hands its My Layouts sub-menu over";
    // Separators appear as "---", so the comparisons below cover the grouping of the entries as
    // well as their texts.
    const auto texts = [&] {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("---") : a->text());
        return out;
    };
    // With nothing saved there is no group for the trader's own layouts, and one separator is
    // enough.
    EXPECT_EQ(texts(), (QStringList{"Trading", "Research", "Orderflow", "---", "Assign Current to Desk"}));

    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("Scalp")));
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("Swing")));
    QSettings().setValue(QStringLiteral("desks/3"), QStringLiteral("Scalp"));
    // The desk was written straight into the settings, which does not touch the menu, so the
    // rebuild is asked for by hand.
    workspace::rebuildLayoutsMenu(w);
    EXPECT_EQ(texts(), (QStringList{"Trading", "Research", "Orderflow", "---", "Scalp\tCtrl+3", "Swing", "---",
                                    "Assign Current to Desk"}));
    // Position 4 counts the separator after the three built-in layouts; "Swing" follows at 5.
    QAction* scalp = menu->actions().at(4);
    EXPECT_TRUE(scalp->shortcut().isEmpty()) << "the desk shortcut owns Ctrl+3; the entry only shows it";
    EXPECT_FALSE(scalp->icon().isNull()) << "a thumbnail from the stored state";
    const QMenu* desks = menu->actions().last()->menu();
    ASSERT_NE(desks, nullptr);
    ASSERT_EQ(desks->actions().size(), 9);
    // The sub-menu lists desks 1 to 9 in order, so desk 3 is at position 2.
    EXPECT_EQ(desks->actions().at(2)->text(), QStringLiteral("Desk 3  (Ctrl+3) — Scalp"));
    EXPECT_EQ(desks->actions().at(0)->text(), QStringLiteral("Desk 1  (Ctrl+1) — empty"));

    // Choosing entries runs them.
    menu->actions().at(5)->trigger();
    EXPECT_EQ(workspace::currentLayoutName(w), QStringLiteral("Swing"));
    desks->actions().at(7)->trigger();
    EXPECT_EQ(workspace::deskLayoutName(8), QStringLiteral("Swing"));
    // The entry is fetched from the menu again, because the assignment rebuilt it and pointers to
    // earlier entries may no longer hold.
    EXPECT_EQ(menu->actions().at(5)->text(), QStringLiteral("Swing\tCtrl+8")) << "rebuilt on assignment";

    // The nine application-wide desk keys are the only bindings of Ctrl+1..9.
    int bound = 0;
    // Looks for a single key press written as "Ctrl+" and one digit, six characters in all:
    // "Ctrl+3" would count and "Ctrl+Shift+3" would not. None may exist among the window's
    // actions, since an action with the same keys would clash with the desk shortcut.
    for (QAction* a : w.findChildren<QAction*>())
        if (a->shortcut().toString().startsWith(QLatin1String("Ctrl+")) && a->shortcut().count() == 1 &&
            a->shortcut().toString().size() == 6 && a->shortcut().toString().back().isDigit())
            ++bound;
    EXPECT_EQ(bound, 0);
}

// A trader's name is shown as typed: an "&" in "R&D" is a character of the menu entry and of
// the desk entry, not the mark of an access key ("RD" with the D underlined). A name longer than
// the menu and the desk label can show is refused for a new layout, and one stored longer (an
// older version, an imported desk) still loads and deletes.
TEST_F(NamedLayoutsTest, ANameIsShownAsTypedAndALongOneIsRefusedButStillDeletes) {
    auto l = launch();
    ShellHost& w = l->w();
    QMenu* menu = layoutsMenu(w);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("R&D")));
    ASSERT_TRUE(workspace::saveLayout(w, QStringLiteral("Scalp & Swing")));
    QSettings().setValue(QStringLiteral("desks/2"), QStringLiteral("R&D"));
    workspace::rebuildLayoutsMenu(w);
    QStringList shown;
    // The derived iconText is the entry's text without its access key marks, so it reads "R&D"
    // only if the menu wrote the "&" doubled.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            shown << a->iconText();
    EXPECT_EQ(shown, (QStringList{"Trading", "Research", "Orderflow", "R&D\tCtrl+2", "Scalp & Swing",
                                  "Assign Current to Desk"}));
    const QMenu* desks = menu->actions().last()->menu();
    ASSERT_NE(desks, nullptr);
    EXPECT_EQ(desks->actions().at(1)->iconText(), QStringLiteral("Desk 2  (Ctrl+2) — R&D"));
    // "R&D" is at position 4 because actions() includes the separator that the list above left
    // out.
    menu->actions().at(4)->trigger();
    EXPECT_EQ(workspace::currentLayoutName(w), QStringLiteral("R&D"));

    ScriptedPrompts s;
    // Tests both sides of the limit: a name of exactly the greatest length is accepted, and one
    // character more is refused with a message.
    const QString longest(workspace::kMaxLayoutNameLength, QLatin1Char('L'));
    s.texts = {longest + QLatin1Char('L')};
    workspace::onSaveLayoutAs(w, s.prompts());
    EXPECT_EQ(s.asked.value(0), QStringLiteral("Invalid Name|Layout names can be at most 64 characters long."));
    EXPECT_FALSE(workspace::layoutExists(longest + QLatin1Char('L')));
    s.texts = {longest};
    s.asked.clear();
    workspace::onSaveLayoutAs(w, s.prompts());
    EXPECT_TRUE(s.asked.isEmpty());
    EXPECT_TRUE(workspace::layoutExists(longest));

    // A longer name already in the store, as an imported desk brings it.
    const QString stored(300, QLatin1Char('x'));
    {
        QSettings store;
        store.setValue(QStringLiteral("layouts/%1/openPanels").arg(stored), QStringList{});
        store.setValue(QStringLiteral("layouts/%1/dockState").arg(stored), QByteArray());
        store.sync();
    }
    ASSERT_TRUE(workspace::layoutExists(stored));
    EXPECT_TRUE(workspace::loadLayout(w, stored));
    workspace::deleteLayout(w, stored);
    EXPECT_FALSE(workspace::layoutExists(stored));
}

TEST_F(NamedLayoutsTest, SaveAsAndManageAnswerThroughTheirDialogs) {
    auto l = launch();
    ShellHost& w = l->w();
    ScriptedPrompts s;

    // The manager of an empty store only explains.
    workspace::onManageLayouts(w, s.prompts());
    // Taking the entry out leaves the record empty for the rows that follow.
    EXPECT_EQ(s.asked.takeFirst(),
              QStringLiteral("Manage Layouts|No user-saved layouts yet. Use \"Save Layout As...\" to create one."));

    // The rows run in order on one store, so after is the whole list of layouts up to that row,
    // not just what the row added.
    struct SaveRow {
        const char* typed;
        QList<bool> confirms;
        const char* asked; // the dialog it raised, or "" for none
        QStringList after;
    };
    // The typed name is trimmed first, and spaces alone end the dialog without a word. Reserved
    // names are compared with their case: "Trading" is refused, while "  trading  " is stored as
    // "trading". A tab has to be refused because the menu uses one to set off the key, as in
    // "Scalp\tCtrl+3".
    const std::vector<SaveRow> saves = {
        {"Trading", {}, "Reserved Name|\"Trading\" is a built-in preset. Pick another name.", {}},
        {"  trading  ", {}, "", {"trading"}},
        {"a/b", {}, "Invalid Name|Layout names cannot contain \"/\" or \"\\\".", {"trading"}},
        {"   ", {}, "", {"trading"}},
        {"trading",
         {false},
         "Overwrite Layout|\"trading\" already exists. Overwrite it with the current arrangement? This cannot be "
         "undone.|OVERWRITE",
         {"trading"}},
        {"Scalp\tSwing", {}, "Invalid Name|Layout names cannot contain tabs or line breaks.", {"trading"}},
        {"Scalp\nSwing", {}, "Invalid Name|Layout names cannot contain tabs or line breaks.", {"trading"}},
        {"Scalp", {}, "", {"Scalp", "trading"}},
    };
    for (const SaveRow& row : saves) {
        SCOPED_TRACE(row.typed);
        s.texts = {QString::fromUtf8(row.typed)};
        s.confirms = row.confirms;
        s.asked.clear();
        workspace::onSaveLayoutAs(w, s.prompts());
        // With no dialog raised the record is empty and value(0) gives an empty string, which
        // equals the "" in the table.
        EXPECT_EQ(s.asked.value(0), QString::fromUtf8(row.asked));
        EXPECT_EQ(workspace::savedLayouts(), row.after);
    }
    // Unlike saveLayout, saving through the dialog makes the new layout the current one.
    EXPECT_EQ(workspace::currentLayoutName(w), QStringLiteral("Scalp"));
    // Cancelling an overwrite leaves the stored layout as it was.
    QSettings().setValue(QStringLiteral("layouts/trading/marker"), 1);
    s.texts = {QStringLiteral("trading")};
    s.confirms = {false};
    workspace::onSaveLayoutAs(w, s.prompts());
    EXPECT_TRUE(QSettings().contains(QStringLiteral("layouts/trading/marker")));

    // The items are the layout and then the action chosen for it, the texts are the new name typed
    // for a rename. As with the saves, each row works on what the row before it left.
    struct ManageRow {
        QStringList items;
        QStringList texts;
        QList<bool> confirms;
        const char* asked;
        QStringList after;
    };
    // Renaming "Scalp" to " Scalp " is no change after trimming, so nothing is asked. Built-in
    // names are refused for a rename too, and an existing target needs a confirmation with its own
    // wording. In the last row the action is missing, which cancels the dialog after the layout
    // was picked.
    const std::vector<ManageRow> manages = {
        {{"Scalp", "Rename"}, {" Scalp "}, {}, "", {"Scalp", "trading"}},
        {{"Scalp", "Rename"},
         {"Research"},
         {},
         "Reserved Name|\"Research\" is a built-in preset. Pick another name.",
         {"Scalp", "trading"}},
        {{"Scalp", "Rename"},
         {"trading"},
         {false},
         "Overwrite Layout|\"trading\" already exists. Replace it? This cannot be undone.|OVERWRITE",
         {"Scalp", "trading"}},
        {{"Scalp", "Rename"}, {"Fast"}, {}, "", {"Fast", "trading"}},
        {{"trading", "Delete"},
         {},
         {false},
         "Confirm Delete|Delete saved layout \"trading\"?|DELETE",
         {"Fast", "trading"}},
        {{"trading", "Delete"}, {}, {true}, "Confirm Delete|Delete saved layout \"trading\"?|DELETE", {"Fast"}},
        {{"Fast"}, {}, {}, "", {"Fast"}},
    };
    for (const ManageRow& row : manages) {
        SCOPED_TRACE(row.items.join(QLatin1Char('/')).toStdString());
        s.items = row.items;
        s.texts = row.texts;
        s.confirms = row.confirms;
        s.asked.clear();
        workspace::onManageLayouts(w, s.prompts());
        EXPECT_EQ(s.asked.value(0), QString::fromUtf8(row.asked));
        EXPECT_EQ(workspace::savedLayouts(), row.after);
    }
    EXPECT_EQ(workspace::currentLayoutName(w), QStringLiteral("Fast")) << "the current layout followed its rename";
}

// The manager's choices are offered in the trader's language, and the one picked, as shown,
// still decides what happens.
TEST_F(NamedLayoutsTest, ManageChoicesAreOfferedAndRecognisedTranslated) {
    auto l = launch();
    ShellHost& w = l->w();
    // The layout is saved before the language changes, so that the translated tables affect the
    // manager alone.
    ScriptedPrompts save;
    save.texts = {QStringLiteral("Scalp")};
    workspace::onSaveLayoutAs(w, save.prompts());
    ASSERT_EQ(workspace::savedLayouts(), QStringList{QStringLiteral("Scalp")});

    // The tables and the locale belong to the whole process, so they are put back below before the
    // first check.
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("Rename"), QStringLiteral("Umbenennen")},
                                    {QStringLiteral("Delete"), QStringLiteral("Löschen")}}}});
    setCurrentLocale(QStringLiteral("de"));
    QList<QStringList> offered;
    workspace::LayoutPrompts p;
    // Called twice: the first list holds the layouts and gives "Scalp", the second holds the
    // actions and gives "Umbenennen". Answering with the shown text makes the manager recognise a
    // translated choice.
    p.getItem = [&offered](const QString&, const QString&, const QStringList& items, bool* ok) {
        offered << items;
        *ok = true;
        // The layout first, then the first choice as the dialog shows it.
        return items.value(0);
    };
    p.getText = [](const QString&, const QString&, const QString&, bool* ok) {
        *ok = true;
        return QStringLiteral("Fast");
    };
    // Refuses every confirmation, so if the choice were taken for a delete, "Scalp" would still be
    // there under its old name and the last check would fail.
    p.confirm = [](const QString&, const QString&, const QString&) { return false; };
    p.alert = [](const QString&, const QString&) {};
    workspace::onManageLayouts(w, p);
    // The result is read first and the language restored next, before any ASSERT. A failing ASSERT
    // leaves the test at once and would otherwise carry the German tables into the tests that
    // follow.
    const QStringList after = workspace::savedLayouts();
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();

    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(1), (QStringList{QStringLiteral("Umbenennen"), QStringLiteral("Löschen")}));
    EXPECT_EQ(after, QStringList{QStringLiteral("Fast")}) << "the translated choice renamed the layout";
}

TEST_F(NamedLayoutsTest, DetachAllPanelsTilesEveryOpenDockOverTheInjectedMonitors) {
    auto l = launch();
    ShellHost& w = l->w();
    w.show();
    settle();
    // Sets up the same five charts for each row. They are docked in the main window first, so a
    // row does not start from the floating cells of the row before, and the names are fixed so
    // that cellOf can find each one.
    const auto openFive = [&] {
        workspace::hideAllDocks(w);
        QStringList names;
        for (int i = 1; i <= 5; ++i) {
            ads::CDockWidget* d = workspace::extraInstance(w, QStringLiteral("chartV3"), QStringLiteral("ES"),
                                                           QStringLiteral("chartV3extra#%1").arg(i));
            l->manager()->addDockWidget(ads::RightDockWidgetArea, d);
            // A dock closed by hideAllDocks stays closed when it is merely added again, and
            // detaching counts open docks only.
            d->toggleView(true);
            names << d->objectName();
        }
        return names;
    };
    // A dock that is missing or not floating gives an empty rectangle, which fails the size check
    // below.
    const auto cellOf = [&](int i) {
        ads::CDockWidget* d = l->manager()->findDockWidget(QStringLiteral("chartV3extra#%1").arg(i));
        ads::CFloatingDockContainer* f = d ? d->dockContainer()->floatingWidget() : nullptr;
        return f ? f->geometry() : QRect();
    };

    // The monitors handed in, the cell expected for each dock and the status message.
    struct Row {
        QList<QRect> screens;
        QList<QRect> cells; // docks 1..5 in name order
        const char* said;   // the status line, each count in its own form
    };
    const QRect a(0, 0, 1800, 1000);
    const QRect b(1800, 0, 1000, 800);
    const QRect c(2800, 0, 900, 600);
    // The docks are dealt to the monitors in turn, and each monitor is divided by the number it
    // received. With two monitors, docks 1, 3 and 5 go to a, which makes a grid of two by two
    // cells of 900 by 500, and docks 2 and 4 share b as two columns of 500 by 800. One monitor
    // alone holds all five in three columns and two rows of 600 by 500.
    const std::vector<Row> rows = {
        {{a},
         {QRect(0, 0, 600, 500), QRect(600, 0, 600, 500), QRect(1200, 0, 600, 500), QRect(0, 500, 600, 500),
          QRect(600, 500, 600, 500)},
         "Detached 5 panels across 1 monitor"},
        {{a, b},
         {QRect(0, 0, 900, 500), QRect(1800, 0, 500, 800), QRect(900, 0, 900, 500), QRect(2300, 0, 500, 800),
          QRect(0, 500, 900, 500)},
         "Detached 5 panels across 2 monitors"},
        {{a, b, c},
         {QRect(0, 0, 900, 1000), QRect(1800, 0, 500, 800), QRect(2800, 0, 900, 600), QRect(900, 0, 900, 1000),
          QRect(2300, 0, 500, 800)},
         "Detached 5 panels across 3 monitors"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screens.size());
        openFive();
        // The return value is the number of panels detached, the same count that the status
        // message gives.
        EXPECT_EQ(workspace::detachAllPanels(w, row.screens), 5);
        settle();
        // The platform may keep a window a frame's width off the requested corner; the cell is
        // the same size and at the same place within that frame.
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(cellOf(i).size(), row.cells[i - 1].size()) << "dock " << i;
            EXPECT_LE((cellOf(i).topLeft() - row.cells[i - 1].topLeft()).manhattanLength(), 4) << "dock " << i;
        }
        EXPECT_EQ(w.statusBar()->currentMessage(), QString::fromUtf8(row.said));
    }
    // Closed docks are not detached, so with all of them hidden the count is zero.
    workspace::hideAllDocks(w);
    EXPECT_EQ(workspace::detachAllPanels(w, {a}), 0) << "nothing open, nothing said";
}


// A saved desk brought up while a preset is still settling (its sizing passes and its picture
// come 60, 320 and 700 ms after it is applied) comes up as saved, whichever way it comes: a desk
// switch, a wall layout, an imported workspace. Before, the preset's late passes resized the
// desk's columns, its picture in the Presets menu was taken of the desk, and the menu went on
// marking the preset as the one in use.
TEST_F(NamedLayoutsTest, ASavedDeskBroughtUpWhileAPresetSettlesKeepsItsOwnSizes) {
    auto l = launch();
    ShellHost& w = l->w();
    w.show();
    settle();
    // Timers fire in the order they fall due: once one armed after a preset's last deferred
    // step (the picture at 700 ms) has fired, every step has run or stood down.
    const auto presetSettled = [&w] {
        bool fired = false;
        QTimer::singleShot(750, Qt::PreciseTimer, &w, [&fired] { fired = true; });
        return QTest::qWaitFor([&fired] { return fired; }, 30000);
    };
    // Delivers just the pending layout requests, so that the width is up to date. Running the
    // whole event loop instead could fire the preset's timers, whose effect is what the test has
    // to tell apart. The result is -1 when the ladder is missing, closed or in no dock area.
    const auto ladderWidth = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ads::CDockWidget* ladder = l->manager()->findDockWidget(QStringLiteral("dom-v2-panel"));
        return ladder && !ladder->isClosed() && ladder->dockAreaWidget() ? ladder->dockAreaWidget()->width() : -1;
    };
    // The trader's desk: the scalper's arrangement with the ladder widened to most of the window.
    workspace::applyPreset(w, QStringLiteral("scalper"));
    // The preset has to finish before the ladder is widened, or its late sizing would undo the new
    // width before it is saved.
    ASSERT_TRUE(presetSettled());
    ads::CDockAreaWidget* area = l->manager()->findDockWidget(QStringLiteral("dom-v2-panel"))->dockAreaWidget();
    ASSERT_NE(area, nullptr);
    // The ladder's column: the nearest splitter of columns it sits in.
    QSplitter* columns = nullptr;
    QWidget* column = area;
    // Climbs from the ladder's dock area towards the window. column stays one step behind p, so
    // when a horizontal splitter is found, column is its direct child and indexOf can find it. A
    // splitter with a single child is passed over, as it has no neighbour to take width from.
    for (QWidget* p = area->parentWidget(); p; column = p, p = p->parentWidget())
        if (auto* s = qobject_cast<QSplitter*>(p); s && s->orientation() == Qt::Horizontal && s->count() >= 2) {
            columns = s;
            break;
        }
    ASSERT_NE(columns, nullptr);
    QList<int> sizes = columns->sizes();
    const int at = columns->indexOf(column);
    const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
    // Four fifths for the ladder, and the rest shared equally: a total of 1400 in three columns
    // gives it 1120 and the others 140 each.
    const int wide = total * 4 / 5;
    for (int i = 0; i < sizes.size(); ++i)
        sizes[i] = i == at ? wide : (total - wide) / int(sizes.size() - 1);
    columns->setSizes(sizes);
    const int saved = ladderWidth();
    // The splitter may not grant the full four fifths if other columns need more room. Above seven
    // tenths the saved width is still clearly different from the preset's, so the later
    // comparisons mean something.
    ASSERT_GT(saved, total * 7 / 10) << "wider than the preset makes it";
    const QString name = QStringLiteral("Wide ladder");
    ASSERT_TRUE(workspace::saveLayout(w, name));
    // The same arrangement is stored in three ways: as a layout on desk 2, as a wall layout and in
    // an exported file. Each is brought back by one of the ways below.
    QSettings().setValue(QStringLiteral("desks/2"), name);
    testkit::WallMonitors monitors = testkit::wallMonitors();
    WallLayoutManager walls(testkit::wallHooksOver(w, monitors), &w);
    ASSERT_TRUE(walls.captureLayout(name));
    const QString file = sandbox.path(QStringLiteral("desk.json"));
    // Exported while the widened desk is on screen, before any other preset is applied.
    ASSERT_TRUE(workspace::exportWorkspaceToFile(w, file, nullptr, nullptr));
    // The picture taken when the preset settled undisturbed serves as the reference. It must not
    // be empty, or comparing with it later would prove nothing.
    const QByteArray scalperPicture = QSettings().value(QStringLiteral("presetWireframes/scalper")).toByteArray();
    ASSERT_FALSE(scalperPicture.isEmpty());

    struct Way {
        const char* name;
        std::function<void()> bringUp;
    };
    // An ASSERT inside one of these functions ends that function and not the test, so the width
    // checks after it still run and show the consequence.
    const Way ways[] = {
        {"a desk switch", [&] { workspace::switchToDesk(w, 2); }},
        {"a wall layout", [&] { ASSERT_TRUE(walls.applyLayout(name)); }},
        {"an imported workspace",
         [&] { ASSERT_GT(workspace::importWorkspaceKeys(w, workspace::checkImportFile(file)), 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Switching to the desk of the current layout loads nothing, so the current name is
        // cleared to make the switch a real one in each round.
        workspace::setCurrentLayoutName(w, QString());
        // Two presets in quick succession, without waiting, leave the delayed steps of both still
        // to come when the saved desk is brought up.
        workspace::applyPreset(w, QStringLiteral("swing"));
        workspace::applyPreset(w, QStringLiteral("scalper"));
        way.bringUp();
        // Measured before the event loop runs again, so this is the width that the load itself
        // produced. A few pixels of difference from the saved width are allowed for rounding.
        const int loaded = ladderWidth();
        EXPECT_LT(std::abs(loaded - saved), 8) << loaded << " vs " << saved;
        ASSERT_TRUE(presetSettled());
        // After the delayed steps have come due, the width must be exactly the one measured right
        // after the load, with no tolerance.
        EXPECT_EQ(ladderWidth(), loaded) << "the preset's late sizing left the desk alone";
        // Had the delayed step still taken its picture, it would show the widened ladder and
        // differ from the reference. The comparison is made inside EXPECT_TRUE, so a failure does
        // not print the picture's bytes.
        EXPECT_TRUE(QSettings().value(QStringLiteral("presetWireframes/scalper")).toByteArray() == scalperPicture)
            << "the preset's picture is of the preset";
        EXPECT_TRUE(WorkspaceSession::of(w).activePresetId.isEmpty()) << "no preset is in use on a saved desk";
    }
}

} // namespace
