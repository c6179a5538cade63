// The macro, research and stock desks, the multi-monitor presets and the wall layouts on a real
// main window (offscreen, the catalog's panels as placeholders) over sandboxed settings: every
// desk opens on placeholders and runs its symbol and board steps with or without their targets,
// the multi-monitor grids over injected monitors, pop-outs onto a missing monitor, and wall
// layouts captured and applied through the window's hooks with their fallback reports.
#include "shell/workspace/MultiMonitorPresets.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WallMonitors.h"
#include "core/MessageLog.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/DeskWiring.h"
#include "shell/commands/WallLayoutManager.h"
#include "shell/commands/WindowCommands.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/menus/MenuBar.h"
#include "shell/workspace/LayoutMenus.h"
#include "shell/workspace/PresetArrangements.h"
#include "shell/workspace/WallLayoutsWindow.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "shell/workspace/WorkspaceSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include "BoardStandIn.h"

#include <memory>

using namespace quorvane;

namespace {

using desktest::BoardStandIn;

// Matches the whole text of an entry, so a changed word or name in the message counts as missing.
// The log is shared by the process, so a test clears it before the step whose message it looks
// for; otherwise an entry from an earlier step could satisfy the check.
bool dpLogged(const QString& text) {
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        if (e.text == text)
            return true;
    return false;
}

class DeskPresetsTest : public testkit::TerminalFixture {
protected:
    // The window was built over a raw pointer to the core, so it has to go first.
    void TearDown() override {
        window.reset();
        core.reset();
    }
    // Everything is registered on the core before the window is made from it. With board set, a
    // builder for "marketBoard" puts a BoardStandIn in the dock; without it the board stays a
    // placeholder and the desks' board steps have no target.
    ShellHost& launch(bool board = false) {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        registerWorkspace(*core);
        registerCommandWiring(*core);
        menus::registerMenus(*core);
        if (board)
            core->dockBuilders().set(QStringLiteral("marketBoard"), [this](DockHost&, ads::CDockWidget* dock) {
                auto* b = new BoardStandIn;
                dock->setWidget(b);
                boardWidget = b;
                // The cast makes the lambda return QWidget* rather than BoardStandIn*.
                return static_cast<QWidget*>(b);
            });
        // The last argument is false for a window that has finished starting up.
        // WallLayoutsAreRefusedWhileStartUpRuns passes true and gets a window on which a wall
        // layout cannot be applied.
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        window->resize(1400, 900);
        return *window;
    }
    // A closed dock stays registered with the dock manager, so the map alone does not tell what is
    // on screen. The result is sorted, so it compares directly with a literal list written in
    // alphabetical order.
    QStringList openDocks() const {
        QStringList out;
        for (ads::CDockWidget* d : window->dockManager()->dockWidgetsMap())
            if (d && !d->isClosed())
                out << d->objectName();
        out.sort();
        return out;
    }
    // Null has two meanings here: no dock of that name, or a dock that sits in the main window. A
    // test that must tell them apart looks the dock up itself first.
    ads::CFloatingDockContainer* floatingOf(const QString& name) const {
        ads::CDockWidget* d = window->dockManager()->findDockWidget(name);
        return d ? d->floatingDockContainer() : nullptr;
    }
    // Handling one event may post others, hence several passes. It does not wait, so a timer that
    // is not yet due does not fire here.
    static void settle() {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    // Stays null until the "marketBoard" builder runs, which needs launch(true) and a preset that
    // opens the board. It is valid for as long as the dock holding the widget.
    BoardStandIn* boardWidget = nullptr;
};

TEST_F(DeskPresetsTest, EveryDeskOpensOnPlaceholdersAndItsSymbolRulesHold) {
    ShellHost& w = launch();
    // Without a market board window (a placeholder) the board steps are skipped.
    for (const PresetArrangement& a : deskPresetArrangements()) {
        SCOPED_TRACE(a.id);
        // The presets run one after another on the same window, so each has to cope with the docks
        // its predecessor left behind.
        workspace::applyPreset(w, QString::fromLatin1(a.id));
        // A desk whose catalog sheet this catalog lacks opens nothing, silently.
        EXPECT_EQ(WorkspaceSession::of(w).activePresetId, QString::fromLatin1(a.id));
    }

    // The symbol on the bus before a preset is applied and the one expected afterwards. Equal
    // values mean that the preset must leave the symbol alone.
    struct Row {
        const char* preset;
        const char* before;
        const char* after;
    };
    // "equity-research" shows the rule best: RTY, BTC-PERP and " es " are replaced by AAPL, while
    // ESZ5 and MSFT stay. "crypto-desk" replaces ES but keeps ETH-PERP, and "china-desk" and
    // "europe-desk" keep what they find.
    const std::vector<Row> rows = {
        {"crypto-desk", "ES", "BTC-PERP"},   {"crypto-desk", "ETH-PERP", "ETH-PERP"},
        {"equity-research", "RTY", "AAPL"},  {"equity-research", "BTC-PERP", "AAPL"},
        {"equity-research", " es ", "AAPL"}, {"equity-research", "ESZ5", "ESZ5"},
        {"equity-research", "MSFT", "MSFT"}, {"us-tape-desk", "NQ", "SPY"},
        {"china-desk", "NQ", "NQ"},          {"europe-desk", "CL", "CL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.preset) + " from " + row.before);
        w.symbolBus()->setSymbol(QString::fromLatin1(row.before));
        // Read back from the bus, so the rows that expect no change compare with the symbol in the
        // form the bus holds, not with the literal given to it.
        const QString before = w.symbolBus()->symbol();
        workspace::applyPreset(w, QString::fromLatin1(row.preset));
        if (QLatin1String(row.before) == QLatin1String(row.after))
            EXPECT_EQ(w.symbolBus()->symbol(), before);
        else
            EXPECT_EQ(w.symbolBus()->symbol(), QString::fromLatin1(row.after));
    }

    // "pennystocks" twice makes no second scanner dock and leaves its nine docks open.
    workspace::applyPreset(w, QStringLiteral("pennystocks"));
    // The map counts closed docks too, so a duplicate scanner would raise the number even if it
    // had been created and then closed again.
    const int docks = int(w.dockManager()->dockWidgetsMap().size());
    workspace::applyPreset(w, QStringLiteral("pennystocks"));
    EXPECT_EQ(int(w.dockManager()->dockWidgetsMap().size()), docks);
    EXPECT_EQ(openDocks(), (QStringList{"catalyst-feed-panel", "corp-actions-feed-panel", "halts-panel",
                                        "scanner-gainers", "scanner-losers", "scanner-lowfloat", "scanner-most_active",
                                        "scanner-premarket", "scanner-runners"}));
    ads::CDockWidget* halts = w.dockManager()->findDockWidget(QStringLiteral("halts-panel"));
    ads::CDockWidget* corp = w.dockManager()->findDockWidget(QStringLiteral("corp-actions-feed-panel"));
    // Two docks in one dock area are tabs of the same group, so this checks the arrangement as
    // well as the presence of both panels.
    EXPECT_EQ(halts->dockAreaWidget(), corp->dockAreaWidget());

    // "china-desk" leaves the board in the centre and the clock beside it, nothing else.
    workspace::applyPreset(w, QStringLiteral("china-desk"));
    EXPECT_EQ(openDocks(), (QStringList{"market-board-panel", "market-clock-panel"}));
}

TEST_F(DeskPresetsTest, BoardStepsReachTheMarketBoardWhenItExists) {
    ShellHost& w = launch(true);
    for (const char* id : {"china-desk", "europe-desk", "us-tape-desk"})
        workspace::applyPreset(w, QString::fromLatin1(id));
    ASSERT_NE(boardWidget, nullptr);
    EXPECT_EQ(boardWidget->opened, (QStringList{"cn-main", "eu-ams", "us-live"}));
    EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("SPY"));
}

TEST_F(DeskPresetsTest, MultiMonitorPresetsPlaceGridCellsPerScreen) {
    ShellHost& w = launch();
    w.show();
    settle();
    // The size must match exactly, but the corner may be off by up to 4 pixels in all, x and y
    // added: an offset of (3, 1) passes and (3, 2) does not. This leaves room for a window frame.
    const auto near = [](const QRect& got, const QRect& want) {
        return got.size() == want.size() && (got.topLeft() - want.topLeft()).manhattanLength() <= 4;
    };
    // The rectangles stand for three monitors side by side: the second starts at 1920 and is 1919
    // wide, so the third starts at 3839. The odd width is there to test the rounding of the cells.
    const QList<QRect> three{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1919, 1080), QRect(3839, 0, 1280, 1000)};
    ASSERT_TRUE(workspace::applyMultiMonitorPreset(w, QStringLiteral("command-center"), three));
    settle();
    // The flag is raised while a layout is being applied and has to be down again once the call is
    // over.
    EXPECT_FALSE(WorkspaceSession::of(w).layoutInProgress);
    ads::CFloatingDockContainer* chart = floatingOf(QStringLiteral("chartCanvasV3"));
    ASSERT_NE(chart, nullptr);
    // A 1920 by 1040 area in two columns and two rows gives cells of 960 by 520; the chart takes
    // the top left one.
    EXPECT_TRUE(near(chart->geometry(), QRect(0, 0, 960, 520)));
    // A 1919-pixel area in two columns: cells 959 wide, the last pixel column left free.
    ads::CDockWidget* treemap = w.dockManager()->findDockWidget(QStringLiteral("sector-treemap-panel"));
    ASSERT_NE(treemap, nullptr);
    ASSERT_NE(treemap->floatingDockContainer(), nullptr);
    // Top right cell of the second monitor: 1919 / 2 is 959, so it starts at 1920 + 959 = 2879,
    // and 1080 / 2 gives the height of 540.
    EXPECT_TRUE(near(treemap->floatingDockContainer()->geometry(), QRect(1920 + 959, 0, 959, 540)));
    ads::CDockWidget* curve = w.dockManager()->findDockWidget(QStringLiteral("yield-curve-panel"));
    ASSERT_NE(curve, nullptr);
    // Bottom right cell of the third monitor: 1280 by 1000 gives cells of 640 by 500, so its
    // corner is at 3839 + 640 = 4479 and 500.
    EXPECT_TRUE(near(curve->floatingDockContainer()->geometry(), QRect(3839 + 640, 500, 640, 500)));
    EXPECT_EQ(w.statusBar()->currentMessage(),
              QStringLiteral("Applied \"Command Center (Multi-Monitor)\" multi-monitor layout"));
    // No panel may be left in the main window: whatever is open must be in a floating container.
    for (const QString& name : openDocks())
        EXPECT_NE(floatingOf(name), nullptr) << name.toStdString() << " is open but not floated";

    // One monitor: the placements of the missing screens share the primary's cell.
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(workspace::applyMultiMonitorPreset(w, QStringLiteral("command-center"), {primary}));
    settle();
    // The cells are found by integer halving, as on the larger monitors. The three panels checked
    // below lie on top of one another in this one cell.
    const QRect quarter(primary.left(), primary.top(), primary.width() / 2, primary.height() / 2);
    for (const char* key : {"chartCanvasV3", "world-map-panel", "macro-dashboard-panel"}) {
        ads::CDockWidget* d = w.dockManager()->findDockWidget(QLatin1String(key));
        ASSERT_NE(d, nullptr) << key;
        ASSERT_NE(d->floatingDockContainer(), nullptr) << key;
        EXPECT_TRUE(near(d->floatingDockContainer()->geometry(), quarter)) << key;
    }

    // Ids are matched exactly.
    const QStringList before = openDocks();
    // Cleared first, so that the empty message checked below proves a refused id says nothing. The
    // dock list taken before it proves that nothing was opened or closed either.
    w.statusBar()->clearMessage();
    EXPECT_FALSE(workspace::applyMultiMonitorPreset(w, QStringLiteral("Trifecta"), three));
    EXPECT_FALSE(workspace::applyMultiMonitorPreset(w, QStringLiteral("COMMAND-CENTER"), three));
    EXPECT_EQ(openDocks(), before);
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());
}

TEST_F(DeskPresetsTest, PopOutCentresSeventyPercentAndFallsBackToThePrimary) {
    ShellHost& w = launch();
    w.show();
    settle();
    ads::CDockWidget* dock = w.dockForKey(QStringLiteral("watchlist"));
    ASSERT_NE(dock, nullptr);
    const auto near = [](const QRect& got, const QRect& want) {
        return got.size() == want.size() && (got.topLeft() - want.topLeft()).manhattanLength() <= 4;
    };
    // The index counts monitors from zero, while the message counts from one: index 3 is reported
    // as "Monitor 4".
    struct Row {
        QList<QRect> screens;
        int index;
        QRect expected;
        const char* message;
    };
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    // First row: 70% of 1000 by 800 is 700 by 560, centred at 150 and 25 + 120 = 145. Second row:
    // 1440 * 0.7 falls just short of 1008 in floating point and is cut to 1007, so the left edge
    // is 433 / 2 = 216. The last row asks for a fourth monitor among two and must land on the real
    // primary screen, not on the first rectangle of the list.
    const std::vector<Row> rows = {
        {{QRect(0, 25, 1000, 800)}, 0, QRect(150, 145, 700, 560), ""},
        {{QRect(0, 0, 800, 600), QRect(0, 0, 1440, 900)}, 1, QRect(216, 135, 1007, 630), ""},
        {{QRect(0, 0, 800, 600), QRect(800, 0, 800, 600)},
         3,
         QRect(primary.left() + (primary.width() - int(primary.width() * 0.7)) / 2,
               primary.top() + (primary.height() - int(primary.height() * 0.7)) / 2, int(primary.width() * 0.7),
               int(primary.height() * 0.7)),
         "Monitor 4 is no longer connected — opened on the primary display instead."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        w.statusBar()->clearMessage();
        // The same dock serves every row, so it is put back into the main window first; otherwise
        // a later row would start from the floating window of the row before.
        w.dockManager()->addDockWidget(ads::RightDockWidgetArea, dock);
        workspace::popOutDockToScreen(w, dock, row.index, row.screens);
        settle();
        ASSERT_NE(dock->floatingDockContainer(), nullptr);
        EXPECT_TRUE(near(dock->floatingDockContainer()->geometry(), row.expected))
            << dock->floatingDockContainer()->geometry().width();
        // An empty expectation means that a monitor that was found is not commented on. The
        // message holds a dash outside ASCII, so it is decoded as UTF-8.
        EXPECT_EQ(w.statusBar()->currentMessage(), QString::fromUtf8(row.message));
    }
}

TEST_F(DeskPresetsTest, WallLayoutsCaptureApplyAndReportThroughTheWindow) {
    ShellHost& w = launch();
    w.show();
    settle();
    // Two managers are in play in this test: this one belongs to the window and feeds its menu,
    // while the one built below works over monitors that the test can unplug.
    WallLayoutManager* installed = wallLayoutsOf(w);
    ASSERT_NE(installed, nullptr) << "the store is set up by the start-up wiring, before the restore";

    // The menu: only the capture entry while nothing is stored.
    QMenu menu;
    workspace::setWallLayoutsMenu(w, &menu);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("&Capture Current Wall As..."));

    // A desk with a floating window, captured under monitors that this test names.
    testkit::WallMonitors monitors = testkit::wallMonitors();
    const WallScreenRecord& here = monitors.here;
    // A reference into monitors, so assigning to screens further down changes the plugged monitors
    // that the manager's hooks work over.
    QList<WallScreenRecord>& screens = monitors.plugged;
    WallLayoutManager manager(testkit::wallHooksOver(w, monitors), &w);
    // This manager is not the window's own, so its reports must be connected here before the
    // status bar and log can show them.
    workspace::connectWallReports(w, manager);

    ads::CDockWidget* watch = w.dockForKey(QStringLiteral("watchlist"));
    ASSERT_NE(watch, nullptr);
    ads::CFloatingDockContainer* floating = w.dockManager()->addDockWidgetFloating(watch);
    // One floating window with a known place gives the capture exactly one panel that can later be
    // folded.
    floating->setGeometry(QRect(40, 40, 300, 200));
    floating->show();
    settle();
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Two Screens")));

    // Both monitors there: applied as captured.
    MessageLog::instance().clear();
    ASSERT_TRUE(manager.applyLayout(QStringLiteral("Two Screens")));
    // With nothing folded or lost, the message carries no counts after the name.
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Wall layout \"Two Screens\" applied"));
    EXPECT_NE(watch->floatingDockContainer(), nullptr);

    // The second monitor unplugged: the window folds into the main window and the trader is told.
    screens = {here};
    MessageLog::instance().clear();
    manager.applyLayout(QStringLiteral("Two Screens"));
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Wall layout \"Two Screens\" applied — 1 folded, 0 lost"))
        << w.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(dpLogged(QStringLiteral(
        "Wall layout — \"Two Screens\" applied. 1 panel moved into the main window because its monitor is not "
        "connected. Re-capture the layout to make the current arrangement permanent.")));
    // Folded means docked in the main window and still open; a panel that was merely closed would
    // pass the first check but not the second.
    EXPECT_EQ(watch->floatingDockContainer(), nullptr);
    EXPECT_FALSE(watch->isClosed());

    // An unknown layout is refused by toast.
    MessageLog::instance().clear();
    EXPECT_FALSE(manager.applyLayout(QStringLiteral("Nope")));
    bool failed = false;
    // Only the start of the message is compared, so the wording of the reason is left open.
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        failed = failed || e.text.startsWith(QStringLiteral("Wall layout — Could not apply \""));
    EXPECT_TRUE(failed);

    // The window's own store lists a captured layout with the manage entry, and the manage
    // dialog deletes it only when confirmed.
    ASSERT_TRUE(installed->captureLayout(QStringLiteral("Desk")));
    // The menu is read right after the capture, without a rebuild in between, so the store itself
    // must have brought it up to date.
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Desk")));
    EXPECT_EQ(texts.last(), QStringLiteral("&Manage Wall Layouts..."));
    workspace::LayoutPrompts prompts;
    QStringList asked;
    // The answers to one run of the manage dialog: first the layout, then what to do with it.
    QStringList items{QStringLiteral("Desk"), QStringLiteral("Delete")};
    // One answer for each of the two runs below, first no and then yes. A third question would
    // take from an empty list.
    QList<bool> confirms{false, true};
    // Once the answers run out, ok is false and the dialog counts as cancelled.
    prompts.getItem = [&](const QString&, const QString&, const QStringList&, bool* ok) {
        *ok = !items.isEmpty();
        return items.isEmpty() ? QString() : items.takeFirst();
    };
    prompts.confirm = [&](const QString& title, const QString& text, const QString& okText) {
        asked << title + '|' + text + '|' + okText;
        return confirms.takeFirst();
    };
    prompts.alert = [&](const QString& title, const QString& text) { asked << title + '|' + text; };
    workspace::onManageWallLayouts(w, prompts);
    EXPECT_TRUE(installed->hasLayout(QStringLiteral("Desk")));
    // The first run used up both answers, so the same choice is scripted again for the run that is
    // confirmed.
    items = {QStringLiteral("Desk"), QStringLiteral("Delete")};
    workspace::onManageWallLayouts(w, prompts);
    EXPECT_FALSE(installed->hasLayout(QStringLiteral("Desk")));
    EXPECT_EQ(asked.value(0), QStringLiteral("Confirm Delete|Delete wall layout \"Desk\"?|DELETE"));
    menu.clear();
    // The menu is local to this test while the window lives on until TearDown, so the window must
    // let go of it before it is destroyed.
    workspace::setWallLayoutsMenu(w, nullptr);
}

// A wall layout is stored as the dock manager gave it, and reaches the docking library
// through the same repairs and checks as the start-up restore: a size the library would read
// for ever ("nan") is replaced, and a state it cannot read is not applied, with a word to
// the trader.
TEST_F(DeskPresetsTest, WallLayoutStatesGoThroughTheDockStateChecks) {
    ShellHost& w = launch();
    w.show();
    settle();
    // The restore hook is called directly, without a manager, so the results below are those of
    // the state checks themselves.
    const WallLayoutHooks hooks = workspace::windowWallHooks(w);
    // The dock manager may return its state compressed or as plain XML. Uncompressing plain XML
    // gives an empty array, and then the state is taken as it is.
    QByteArray xml = qUncompress(w.dockManager()->saveState(0));
    if (xml.isEmpty())
        xml = w.dockManager()->saveState(0);
    const int at = xml.indexOf("<Sizes>");
    ASSERT_GE(at, 0) << xml.constData();
    // The 7 is the length of "<Sizes>", so "nan " becomes the first entry of the first size list.
    xml.insert(at + 7, "nan ");
    const int end = xml.indexOf("</Sizes>", at);
    // Keep the count: drop the list's last entry for the one inserted.
    const int lastSpace = xml.lastIndexOf(' ', end - 2);
    xml.remove(lastSpace + 1, end - lastSpace - 1);
    ASSERT_TRUE(hooks.restoreDockState(qCompress(xml, 9)));
    settle();
    const QByteArray after = qUncompress(w.dockManager()->saveState(0));
    // The state is saved again after the restore, so this shows what the docks really hold, not
    // just that the hook accepted the input.
    EXPECT_FALSE(after.contains("nan")) << after.constData();

    w.statusBar()->clearMessage();
    // This state is plain XML with its elements left open, so it cannot be read to the end.
    EXPECT_FALSE(hooks.restoreDockState(QByteArray("<?xml version=\"1.0\"?><QtAdvancedDockingSystem><Container>")));
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QStringLiteral("The wall layout was not applied")))
        << w.statusBar()->currentMessage().toStdString();
}

// A wall layout's name is a menu entry as the trader typed it: the "&" of "R&D Wall" is shown,
// not taken for the mark of an access key.
TEST_F(DeskPresetsTest, AWallLayoutsNameIsItsMenuEntryAsTyped) {
    ShellHost& w = launch();
    w.show();
    settle();
    WallLayoutManager* installed = wallLayoutsOf(w);
    ASSERT_NE(installed, nullptr);
    QMenu menu;
    workspace::setWallLayoutsMenu(w, &menu);
    ASSERT_TRUE(installed->captureLayout(QStringLiteral("R&D Wall")));
    workspace::rebuildWallLayoutsMenu(w);
    QStringList shown;
    // When none is set, iconText is derived from the entry's text with the access key marks
    // removed. A text of "R&&D Wall" gives "R&D Wall", whereas a raw "R&D Wall" would give "RD
    // Wall".
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            shown << a->iconText();
    EXPECT_TRUE(shown.contains(QStringLiteral("R&D Wall"))) << shown.join(QLatin1Char('|')).toStdString();
    workspace::setWallLayoutsMenu(w, nullptr);
}

TEST_F(DeskPresetsTest, WallLayoutsAreRefusedWhileStartUpRuns) {
    // This test does not use launch: it needs a window still starting up, with its own core that
    // has just the workspace registered. The core is declared before the window so that it is
    // destroyed after it.
    AppCore skeletonCore(&engine, &dispatcher);
    registerWorkspace(skeletonCore);
    const std::unique_ptr<ShellHost> skeletonOwner = testkit::makeShellWindow(&skeletonCore, nullptr, true);
    ShellHost& skeleton = *skeletonOwner;
    WallLayoutManager manager(workspace::windowWallHooks(skeleton), &skeleton);
    workspace::connectWallReports(skeleton, manager);
    // Capturing is allowed during start-up; it is applying that is refused.
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Early Desk")));
    MessageLog::instance().clear();
    EXPECT_FALSE(manager.applyLayout(QStringLiteral("Early Desk")));
    // The refusal names the layout as "early-desk", not as the typed "Early Desk", unlike the
    // messages for a layout that was applied.
    EXPECT_TRUE(dpLogged(QStringLiteral("Wall layout — Could not apply \"early-desk\": startup in progress")));
}

} // namespace

