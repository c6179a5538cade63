// The workspace of a real main window (offscreen, the catalog's panels as placeholders) over
// real settings files in a sandbox: save, floating windows across monitors, the stages of the
// restore, presets, the sliver sweep, export, import and reset.
#include "shell/workspace/WorkspaceSession.h"

#include "FileSizeLimit.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "core/DockStateSanitizer.h"
#include "core/InlineStyleSheets.h"
#include "core/MessageLog.h"
#include "core/Theme.h"
#include "core/WorkspacePresets.h"
#include "core/workspace.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/PresetArrangements.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceRegistration.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include "WorkspaceSessionTestKit.h"

#include <functional>
#include <memory>

using namespace quorvane;
using quorvane::testkit::TerminalFixture;
using workspace_test::SlotChart;

namespace {

// One launch of the terminal: a core with the workspace registered and its window.
struct Launch {
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    ~Launch() {
        window.reset();
        core.reset();
    }
    ads::CDockManager* manager() const { return window->dockManager(); }
    WorkspaceSession& session() const { return WorkspaceSession::of(*window); }
    bool isOpen(const QString& name) const {
        ads::CDockWidget* d = manager()->findDockWidget(name);
        return d && !d->isClosed();
    }
};

class WorkspaceSessionTest : public TerminalFixture {
protected:
    std::unique_ptr<Launch> launch(const std::function<void(AppCore&)>& more = {}) {
        auto l = std::make_unique<Launch>();
        l->core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerWorkspace(*l->core);
        if (more)
            more(*l->core);
        l->window = testkit::makeShellWindow(l->core.get(), nullptr, false);
        return l;
    }
    // The saved desk is restored rather than the fixed opening desk: the trader chose so in the
    // preferences of a first start on the opening desk.
    void restoreLast() {
        const auto first = launch();
        testkit::chooseRestoreLastLayout(first->window.get());
    }
};

namespace {

// A desk document holding these settings, as the export writes one.
QByteArray deskDocument(const QMap<QString, QVariant>& keys) {
    QJsonObject encoded;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        encoded.insert(it.key(), workspace::encodeVariant(it.value()));
    return QJsonDocument(QJsonObject{{QStringLiteral("_format"), QStringLiteral("quorvane-workspace-v2")},
                                     {QStringLiteral("keys"), encoded}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

TEST_F(WorkspaceSessionTest, SaveCommitsOnlyWhenTheDeskChanged) {
    {
        // A window that never completed start-up writes nothing, even when forced.
        AppCore core(&engine, &dispatcher);
        registerWorkspace(core);
        const std::unique_ptr<ShellHost> skeletonOwner = testkit::makeShellWindow(&core, nullptr, true);
        ShellHost& skeleton = *skeletonOwner;
        EXPECT_FALSE(workspace::persistWorkspace(skeleton, true));
        EXPECT_FALSE(QSettings().contains(QStringLiteral("shell/wsWriteGen")));
    }
    auto l = launch();
    ShellHost& w = *l->window;
    ASSERT_TRUE(w.isStartupComplete());
    EXPECT_TRUE(workspace::persistWorkspace(w, false)) << "the first save of a run commits";
    EXPECT_FALSE(workspace::persistWorkspace(w, false));
    const int gen = QSettings().value(QStringLiteral("shell/wsWriteGen")).toInt();
    EXPECT_TRUE(workspace::persistWorkspace(w, true));
    EXPECT_EQ(QSettings().value(QStringLiteral("shell/wsWriteGen")).toInt(), gen + 1);

    QSettings store;
    EXPECT_EQ(store.value(QStringLiteral("shell/workspaceVersion")).toInt(), kWorkspaceVersion);
    EXPECT_FALSE(store.contains(QStringLiteral("workspace/bus_symbol"))) << "no symbol on the bus, no key";
    EXPECT_FALSE(store.contains(QStringLiteral("studies/chartV3"))) << "no chart contributes, its keys drop";

    // A part that exists adds its keys; once it is gone, what it stored last stays.
    bool alertsWindow = true;
    addWorkspaceContributor(*l->core, QStringLiteral("alerts"), [&](const ShellHost&, QMap<QString, QVariant>& m) {
        if (alertsWindow)
            m.insert(QStringLiteral("alerts/entries"), QByteArray("[{\"symbol\":\"ES\"}]"));
    });
    EXPECT_TRUE(workspace::persistWorkspace(w, false));
    alertsWindow = false;
    EXPECT_TRUE(workspace::persistWorkspace(w, true));
    EXPECT_EQ(QSettings().value(QStringLiteral("alerts/entries")).toByteArray(), QByteArray("[{\"symbol\":\"ES\"}]"));
    EXPECT_EQ(store.value(QStringLiteral("shell/floatScreens")).toString(), QStringLiteral("[]"));
    EXPECT_EQ(workspace::healIfTorn(store), workspace::HealOutcome::Clean);

    // A change on screen commits; a dock in group 1 is not listed, one in group 3 is.
    ads::CDockWidget* extra =
        workspace::extraInstance(w, QStringLiteral("domV2"), QStringLiteral("NQ"), QStringLiteral("domV2#4"), true);
    ASSERT_NE(extra, nullptr);
    l->manager()->addDockWidget(ads::RightDockWidgetArea, extra);
    w.linkGroups()->assign(QStringLiteral("domV2#4"), 3);
    w.linkGroups()->setSyncTf(QStringLiteral("domV2#4"), true);
    w.symbolBus()->setSymbol(QStringLiteral("CL"));
    EXPECT_TRUE(workspace::persistWorkspace(w, false));
    QSettings after;
    EXPECT_EQ(after.value(QStringLiteral("workspace/linkGroups")).toString(), QStringLiteral(R"({"domV2#4":3})"));
    EXPECT_EQ(after.value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("CL"));
    const QJsonArray extras =
        QJsonDocument::fromJson(after.value(QStringLiteral("workspace/extra_panels")).toString().toUtf8()).array();
    ASSERT_EQ(extras.size(), 1);
    EXPECT_TRUE(extras[0].toObject().value(QStringLiteral("minimal")).toBool());

    // Clearing the last timeframe sync sticks; a closed extra ladder is not listed.
    w.linkGroups()->setSyncTf(QStringLiteral("domV2#4"), false);
    extra->toggleView(false);
    EXPECT_TRUE(workspace::persistWorkspace(w, false));
    QSettings cleared;
    EXPECT_EQ(cleared.value(QStringLiteral("workspace/linkGroupSyncTf")).toString(), QStringLiteral("[]"));
    EXPECT_EQ(cleared.value(QStringLiteral("workspace/extra_panels")).toString(), QStringLiteral("[]"));

    // The raw state is stored as the dock manager gives it under the switch.
    sandbox.setEnv("QUORVANE_NO_DOCKSTATE_SANITIZE", "1");
    workspace::persistWorkspace(w, true);
    EXPECT_EQ(QSettings().value(QStringLiteral("shell/dockState")).toByteArray(), l->manager()->saveState(0));
}

TEST_F(WorkspaceSessionTest, FloatingWindowsAreRePlacedScaledOrFoldedHome) {
    auto l = launch();
    ShellHost& w = *l->window;
    const auto floated = [&](const char* name) {
        ads::CDockWidget* d =
            workspace::extraInstance(w, QStringLiteral("chartV3"), QStringLiteral("ES"), QString::fromLatin1(name));
        ads::CFloatingDockContainer* f = l->manager()->addDockWidgetFloating(d);
        f->setGeometry(QRect(100, 120, 400, 300));
        f->show();
        return f;
    };
    ads::CFloatingDockContainer* a = floated("chartV3extra#1");
    floated("chartV3extra#2");
    QCoreApplication::processEvents();
    const QList<WallFloatRecord> captured = workspace::captureFloatScreens(w);
    ASSERT_EQ(captured.size(), 2);
    EXPECT_EQ(captured[0].docks, QStringList{QStringLiteral("chartV3extra#1")});
    EXPECT_EQ(workspace::parseFloatScreens(workspace::serializeFloatScreens(captured)).size(), 2);

    // The monitors are injected: this one has a full identity, so it is found by its serial.
    WallScreenRecord here = WallScreenRecord::fromScreen(QGuiApplication::primaryScreen());
    here.name = QStringLiteral("DP-1");
    here.manufacturer = QStringLiteral("DEL");
    here.model = QStringLiteral("U2723QE");
    here.serialNumber = QStringLiteral("SN-1");
    const QList<WallScreenRecord> screens{here};
    WallFloatRecord same;
    same.docks = QStringList{QStringLiteral("chartV3extra#1")};
    same.geometry = QRect(10, 20, 300, 200);
    same.screen = here;
    workspace::FloatRemap r = workspace::remapFloats(w, {same}, screens);
    EXPECT_EQ(r.placed, 1);
    EXPECT_EQ(a->geometry(), same.geometry);

    // Recorded on a monitor of twice the size: the rectangle is scaled onto this one.
    WallFloatRecord bigger = same;
    bigger.screen.geometry = QRect(here.geometry.topLeft(), here.geometry.size() * 2);
    bigger.geometry = QRect(here.geometry.topLeft() + QPoint(200, 200), QSize(800, 600));
    r = workspace::remapFloats(w, {bigger}, screens);
    EXPECT_EQ(r.placed, 1);
    EXPECT_EQ(a->geometry().size(), QSize(400, 300));

    WallFloatRecord hidden = same;
    hidden.visible = false;
    r = workspace::remapFloats(w, {hidden}, screens);
    EXPECT_EQ(r.placed + r.folded + r.unresolved, 0);

    // The monitor is gone: both floating docks come home, and the trader is told.
    WallFloatRecord gone;
    gone.docks =
        QStringList{QStringLiteral("chartV3extra#1"), QStringLiteral("chartV3extra#2"), QStringLiteral("nope")};
    gone.screen.name = QStringLiteral("DP-9");
    gone.screen.serialNumber = QStringLiteral("GONE");
    gone.screen.model = QStringLiteral("Wall 49");
    gone.screen.geometry = QRect(9000, 0, 5120, 1440);
    r = workspace::remapFloats(w, {gone}, screens);
    EXPECT_EQ(r.folded, 2);
    EXPECT_EQ(r.unresolved, 1);
    EXPECT_FALSE(l->manager()->findDockWidget(QStringLiteral("chartV3extra#1"))->isFloating());
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QStringLiteral("2 floating panels")));

    EXPECT_TRUE(workspace::parseFloatScreens(QStringLiteral("{}")).isEmpty());
    EXPECT_TRUE(workspace::parseFloatScreens(QStringLiteral("[1,2]")).isEmpty());
}

// The stages of the restore in one process (a torn save healed first, extra instances,
// link groups, the bus symbol, a floating chart); the round trip through a real quit and a
// new terminal on the same store is DeskRestartTest's.
TEST_F(WorkspaceSessionTest, TheStagedRestoreHealsATornSaveAndBringsLinksSymbolAndExtrasBack) {
    restoreLast();
    {
        auto first = launch();
        ShellHost& w = *first->window;
        EXPECT_TRUE(first->session().presetAppliedAtRestore) << "nothing saved yet: the one-screen desk";
        EXPECT_EQ(first->session().activePresetId, QStringLiteral("one-screen"));
        ads::CDockWidget* ladder =
            workspace::extraInstance(w, QStringLiteral("domV2"), QStringLiteral("NQ"), QStringLiteral("domV2#7"));
        first->manager()->addDockWidget(ads::RightDockWidgetArea, ladder);
        w.dispatchOpenPanel(QStringLiteral("journal"));
        w.linkGroups()->assign(QStringLiteral("domV2#7"), 3);
        w.symbolBus()->setSymbol(QStringLiteral("NQ"));
        ads::CDockWidget* floating = workspace::extraInstance(w, QStringLiteral("chartV3"), QStringLiteral("GC"),
                                                              QStringLiteral("chartV3extra#2"));
        first->manager()->addDockWidgetFloating(floating)->setGeometry(QRect(40, 60, 420, 310));
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
    }
    {
        // The last exit died half way through a save: the next start heals it first.
        QSettings store;
        store.setValue(QStringLiteral("shell/wsWriteGen"), store.value(QStringLiteral("shell/wsWriteGen")).toInt() + 1);
        store.setValue(QStringLiteral("workspace/bus_symbol"), QStringLiteral("TORN"));
    }
    auto second = launch();
    EXPECT_EQ(second->session().healOutcome, workspace::HealOutcome::Healed);
    ShellHost& w = *second->window;
    EXPECT_FALSE(second->session().presetAppliedAtRestore);
    EXPECT_TRUE(second->isOpen(QStringLiteral("domV2#7")));
    EXPECT_GE(w.panelDocks()->extraPanels().counter(), 7) << "a new ladder never reuses a restored number";
    EXPECT_TRUE(second->isOpen(QStringLiteral("journal-board-panel")));
    EXPECT_TRUE(second->isOpen(QStringLiteral("session-stats-panel")));
    EXPECT_EQ(w.linkGroups()->groupOf(QStringLiteral("domV2#7")), 3);
    EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("NQ"));
    EXPECT_TRUE(second->session().pendingPanelKeys.contains(QStringLiteral("journal")));
    ads::CDockWidget* floating = second->manager()->findDockWidget(QStringLiteral("chartV3extra#2"));
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isInFloatingContainer()) << "the floating chart comes back in a floating window";
}

// A newer build of the terminal saved the desk with a panel this one does not have, open, and a
// second one closed. This build opens neither, says so on a card that stays, and writes both back
// with every save, so the build that knows them finds them again after this one quit; a retired
// key (a panel that no longer exists anywhere) is still let go.
TEST_F(WorkspaceSessionTest, PanelsUnknownToThisVersionAreKeptInTheLayoutAndSaid) {
    restoreLast();
    {
        auto first = launch();
        first->window->dispatchOpenPanel(QStringLiteral("journal"));
        ASSERT_TRUE(workspace::persistWorkspace(*first->window, true));
    }
    {
        // What the newer build's save left: its own keys beside this build's.
        QSettings store;
        bool ok = false;
        QMap<QString, QVariant> map =
            workspace::deserializeMap(store.value(QStringLiteral("shell/wsCommittedSnapshot")).toByteArray(), &ok);
        ASSERT_TRUE(ok);
        QStringList all = map.value(QStringLiteral("workspace/open_panels")).toStringList();
        QStringList visible = map.value(QStringLiteral("workspace/open_panels_visible")).toStringList();
        ASSERT_TRUE(all.contains(QStringLiteral("journal")));
        all << QStringLiteral("quantumTape") << QStringLiteral("darkFlowRadar") << QStringLiteral("tradeJournal");
        visible << QStringLiteral("quantumTape") << QStringLiteral("tradeJournal");
        map.insert(QStringLiteral("workspace/open_panels"), all);
        map.insert(QStringLiteral("workspace/open_panels_visible"), visible);
        workspace::commitAtomic(store, map, workspace::serializeMap(map));
    }
    const auto said = [] {
        int n = 0;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            n += e.text.contains(QLatin1String("Panels kept for another version")) &&
                 e.text.contains(QLatin1String("quantumTape, darkFlowRadar"));
        return n;
    };
    struct Start {
        const char* what;
    };
    for (const Start start : {Start{"the first start of this build"}, Start{"the start after it"}}) {
        SCOPED_TRACE(start.what);
        MessageLog::instance().clear();
        auto l = launch();
        EXPECT_FALSE(l->session().presetAppliedAtRestore);
        EXPECT_TRUE(l->isOpen(QStringLiteral("journal-board-panel"))) << "the rest of the desk comes back";
        EXPECT_EQ(l->session().keptUnknownPanels, (QStringList{"quantumTape", "darkFlowRadar"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return said() == 1; }, 5000)) << "said once, on a card";
        ASSERT_TRUE(workspace::persistWorkspace(*l->window, true));
        QSettings store;
        const QStringList all = store.value(QStringLiteral("workspace/open_panels")).toStringList();
        const QStringList visible = store.value(QStringLiteral("workspace/open_panels_visible")).toStringList();
        EXPECT_TRUE(all.contains(QStringLiteral("quantumTape")));
        EXPECT_TRUE(all.contains(QStringLiteral("darkFlowRadar")));
        EXPECT_TRUE(visible.contains(QStringLiteral("quantumTape"))) << "kept open for the build that has it";
        EXPECT_FALSE(visible.contains(QStringLiteral("darkFlowRadar"))) << "and the closed one closed";
        EXPECT_FALSE(all.contains(QStringLiteral("tradeJournal"))) << "a retired panel is let go";
        EXPECT_TRUE(all.contains(QStringLiteral("journal")));
    }
}

// The disk fills while the trader works: the journal they opened cannot be saved. The settings
// file keeps the last saved desk whole, the trader is told once (not at every autosave), and the
// save is not counted as done, so the first save after room comes back writes the journal desk,
// which the next start opens on.
TEST_F(WorkspaceSessionTest, ASaveOnAFullDiskKeepsTheLastLayoutWholeSaysSoAndIsTriedAgain) {
    restoreLast();
    const QString file = QSettings().fileName();
    const auto said = [] {
        int n = 0;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            n += e.text.contains(QLatin1String("Layout not saved"));
        return n;
    };
    {
        auto l = launch();
        ShellHost& w = *l->window;
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
        const QByteArray before = testkit::Sandbox::readFile(file);
        ASSERT_FALSE(before.isEmpty());
        w.dispatchOpenPanel(QStringLiteral("journal"));
        ASSERT_TRUE(l->isOpen(QStringLiteral("journal-board-panel")));
        MessageLog::instance().clear();
        {
            const testkit::FileSizeLimit full(rlim_t(before.size() / 2));
            ASSERT_TRUE(full.set());
            EXPECT_FALSE(workspace::persistWorkspace(w, false)) << "the autosave is not reported as saved";
            EXPECT_FALSE(workspace::persistWorkspace(w, false)) << "the next one tries again";
        }
        EXPECT_EQ(testkit::Sandbox::readFile(file), before) << "the file holds the last saved desk whole";
        EXPECT_EQ(said(), 1) << "said once, on a card";
        EXPECT_TRUE(workspace::persistWorkspace(w, false)) << "with room again, the next autosave writes it";
        EXPECT_NE(testkit::Sandbox::readFile(file), before);
    }
    auto next = launch();
    EXPECT_EQ(next->session().healOutcome, workspace::HealOutcome::Clean);
    EXPECT_TRUE(next->isOpen(QStringLiteral("journal-board-panel"))) << "the next start opens on the journal desk";
}

// The trader's default start: the opening desk is applied at each start, so the desk they built
// (extra ladders and charts, a float, a link group) is kept aside when the opening desk first
// takes over and is dropped from the next save. Restore Previous Workspace brings the whole of
// it back at the next start, and the starts after that restore the trader's desk, not the
// opening one.
TEST_F(WorkspaceSessionTest, RestorePreviousBringsTheWholeDeskBackAfterTheOpeningDeskTookOver) {
    {
        auto first = launch();
        ShellHost& w = *first->window;
        ASSERT_TRUE(first->session().openingLayoutActive);
        for (const char* name : {"domV2#7", "domV2#8"}) {
            ads::CDockWidget* ladder =
                workspace::extraInstance(w, QStringLiteral("domV2"), QStringLiteral("NQ"), QLatin1String(name));
            first->manager()->addDockWidget(ads::RightDockWidgetArea, ladder);
        }
        w.linkGroups()->assign(QStringLiteral("domV2#7"), 3);
        ads::CDockWidget* floating = workspace::extraInstance(w, QStringLiteral("chartV3"), QStringLiteral("GC"),
                                                              QStringLiteral("chartV3extra#2"));
        first->manager()->addDockWidgetFloating(floating)->setGeometry(QRect(40, 60, 420, 310));
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
    }
    {
        auto second = launch();
        ShellHost& w = *second->window;
        EXPECT_TRUE(second->session().openingLayoutActive);
        EXPECT_TRUE(second->session().openingReplacedSavedLayout);
        EXPECT_TRUE(second->session().openingHandoverBackedUp) << "the trader's desk is kept aside first";
        EXPECT_FALSE(second->isOpen(QStringLiteral("domV2#7")));
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
        EXPECT_FALSE(QSettings().value(QStringLiteral("workspace/extra_panels")).toString().contains(
            QStringLiteral("domV2#7")))
            << "the opening desk's save has no record of the extra ladders";
        EXPECT_GT(workspace::restorePreviousWorkspaceKeys(w), 0);
    }
    auto third = launch();
    ShellHost& w = *third->window;
    EXPECT_FALSE(third->session().openingLayoutActive) << "the restored desk is what the terminal opens on now";
    for (const char* name : {"domV2#7", "domV2#8"})
        EXPECT_TRUE(third->isOpen(QLatin1String(name))) << name;
    EXPECT_EQ(w.linkGroups()->groupOf(QStringLiteral("domV2#7")), 3);
    ads::CDockWidget* floating = third->manager()->findDockWidget(QStringLiteral("chartV3extra#2"));
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isInFloatingContainer()) << "the float comes back floating";
    third.reset();
    auto fourth = launch();
    EXPECT_FALSE(fourth->session().openingLayoutActive);
    EXPECT_TRUE(fourth->isOpen(QStringLiteral("domV2#8"))) << "and stays the desk at the next start";
}

TEST_F(WorkspaceSessionTest, OtherVersionsAreBackedUpAndGhostsClosed) {
    restoreLast();
    QMap<QString, QVariant> old{{QStringLiteral("shell/workspaceVersion"), 2},
                                {QStringLiteral("shell/dockState"), QByteArray("v2 state")}};
    {
        QSettings store;
        workspace::commitAtomic(store, old, workspace::serializeMap(old));
    }
    {
        auto l = launch();
        EXPECT_EQ(l->session().backedUpWorkspaceVersion, 2);
        EXPECT_EQ(l->session().activePresetId, QStringLiteral("one-screen"));
        EXPECT_TRUE(l->isOpen(QStringLiteral("dom-v2-panel")));
        QSettings store;
        EXPECT_TRUE(workspace::hasBackup(store, QStringLiteral("workspacebak")));
        EXPECT_EQ(store.value(QStringLiteral("workspacebak/fromVersion")).toInt(), 2);
        ASSERT_TRUE(workspace::persistWorkspace(*l->window, true));
    }
    // An extra panel the stored dock state never names is a ghost: made, then closed.
    QSettings().setValue(QStringLiteral("workspace/extra_panels"),
                         QStringLiteral(R"([{"type":"domV2","symbol":"ES","objName":"domV2#9","minimal":false}])"));
    auto l = launch();
    ASSERT_NE(l->manager()->findDockWidget(QStringLiteral("domV2#9")), nullptr);
    EXPECT_FALSE(l->isOpen(QStringLiteral("domV2#9")));
}

TEST_F(WorkspaceSessionTest, ANewTradersStartOpensOnTheOpeningDesk) {
    auto l = launch();
    EXPECT_TRUE(l->session().openingLayoutActive);
    EXPECT_EQ(l->session().activePresetId, QStringLiteral("opening"));
    EXPECT_TRUE(l->isOpen(QStringLiteral("dom-v2-panel")));
    EXPECT_TRUE(l->isOpen(QStringLiteral("chartCanvasV3")));
    EXPECT_FALSE(workspace::hasBackup(*std::make_unique<QSettings>(), QStringLiteral("workspacebak")));
}

TEST_F(WorkspaceSessionTest, PresetsOpenTheirDocksAndSizeOnlyWhileActive) {
    auto l = launch();
    ShellHost& w = *l->window;
    const QSet<QString> ids = [] {
        QSet<QString> s;
        for (const WorkspacePresetDef& p : workspacePresets())
            s.insert(QString::fromUtf8(p.id));
        return s;
    }();
    for (const PresetArrangement& a : presetArrangements()) {
        const QString id = QString::fromUtf8(a.id);
        SCOPED_TRACE(a.id);
        EXPECT_TRUE(ids.contains(id));
        workspace::applyPreset(w, id);
        EXPECT_EQ(l->session().activePresetId, id);
        for (const PresetStep& step : a.steps)
            if (step.op == PresetOp::Open || step.op == PresetOp::Side)
                if (ads::CDockWidget* d = workspace::presetDock(w, step.dock, false))
                    EXPECT_FALSE(d->isClosed()) << step.dock;
    }

    workspace::applyPreset(w, QStringLiteral("minimal"));
    int open = 0;
    for (ads::CDockWidget* d : l->manager()->dockWidgetsMap())
        open += d->isClosed() ? 0 : 1;
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(l->isOpen(QStringLiteral("chartCanvasV3")));

    workspace::applyPreset(w, QStringLiteral("multi-dom"));
    const int extras = int(w.panelDocks()->extraPanels().records().size());
    workspace::applyPreset(w, QStringLiteral("multi-dom"));
    EXPECT_EQ(int(w.panelDocks()->extraPanels().records().size()), extras) << "the wall's ladders are reused";
    EXPECT_TRUE(l->isOpen(QStringLiteral("domV2-wall-SPY")));

    // An id that differs in case is unknown: the chart, and nothing else changes.
    workspace::applyPreset(w, QStringLiteral("Minimal"));
    EXPECT_EQ(l->session().activePresetId, QStringLiteral("multi-dom"));
    EXPECT_TRUE(l->isOpen(QStringLiteral("chartCanvasV3")));

    // A preset replaced before its proportion passes ran is not sized by them. Timers fire in
    // the order they fall due, so once a precise timer armed after a preset's passes (the last
    // at 320 ms) has fired, every one of those passes has run or stood down, however slow the
    // machine.
    const auto passesRanOut = [&w] {
        bool fired = false;
        QTimer::singleShot(400, Qt::PreciseTimer, &w, [&fired] { fired = true; });
        return QTest::qWaitFor([&fired] { return fired; }, 30000);
    };
    ASSERT_TRUE(passesRanOut());
    l->session().proportionPasses = 0;
    workspace::applyPreset(w, QStringLiteral("swing"));
    workspace::applyPreset(w, QStringLiteral("scalper"));
    ASSERT_TRUE(passesRanOut());
    EXPECT_EQ(l->session().proportionPasses, 2);
    EXPECT_EQ(l->session().lastProportionPreset, QStringLiteral("scalper"));

    EXPECT_TRUE(workspace::deskPanelNames(QStringLiteral("minimal")).isEmpty());
    EXPECT_EQ(workspace::deskPanelNames(QStringLiteral("crypto-desk")).size(), 7);

    // Templates add to what is open.
    workspace::applyPreset(w, QStringLiteral("minimal"));
    workspace::applyWorkspaceTemplate(w, 0);
    EXPECT_TRUE(l->isOpen(QStringLiteral("chartCanvasV3")));
    EXPECT_TRUE(l->isOpen(QStringLiteral("dom-v2-panel")));
    EXPECT_TRUE(l->isOpen(QStringLiteral("orderflow-gauge-panel")));

    workspace::applyMinimalMode(w, true);
    EXPECT_TRUE(QSettings().value(QStringLiteral("ui/minimal_mode")).toBool());
}

TEST_F(WorkspaceSessionTest, PresetsSetTheirChartsUp) {
    auto l = launch([](AppCore& core) {
        core.dockBuilders().set(QStringLiteral("chartV3"), [](DockHost&, ads::CDockWidget* dock) -> QWidget* {
            auto* chart = new SlotChart;
            dock->setWidget(chart);
            return chart;
        });
    });
    ShellHost& w = *l->window;
    const auto chartIn = [&](const char* name) {
        ads::CDockWidget* d = l->manager()->findDockWidget(QLatin1String(name));
        return d ? qobject_cast<SlotChart*>(d->widget()) : nullptr;
    };
    workspace::applyPreset(w, QStringLiteral("one-screen"));
    SlotChart* main = chartIn("chartCanvasV3");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->gex && main->volumeProfile);

    workspace::applyPreset(w, QStringLiteral("flight-deck"));
    SlotChart* deck = chartIn("chartV3-deck-ES");
    SlotChart* heat = chartIn("chartV3-deck-HEAT");
    ASSERT_TRUE(deck && heat);
    EXPECT_EQ(deck->timeframe, QStringLiteral("1m"));
    EXPECT_TRUE(deck->volumeProfile && deck->gex && deck->heatmap);
    EXPECT_TRUE(heat->heatmap);
    EXPECT_FALSE(heat->volumeProfile || heat->gex);
    EXPECT_TRUE(l->isOpen(QStringLiteral("chartV3-deck-HEAT")));
}

TEST_F(WorkspaceSessionTest, PresetCategoriesAndColumnCounts) {
    QStringList order;
    QHash<QString, int> counts;
    for (const WorkspacePresetDef& p : workspacePresets()) {
        const QString c = QString::fromUtf8(p.category);
        if (!order.contains(c))
            order.append(c);
        ++counts[c];
    }
    EXPECT_EQ(order, (QStringList{"trading", "events", "macro-global", "research", "orderflow", "options", "macro",
                                  "stocks", "review"}));
    EXPECT_EQ(counts.value("trading"), 17);
    EXPECT_EQ(counts.value("macro"), 19);
    EXPECT_EQ(counts.value("macro-global"), 14);

    QSplitter outer(Qt::Horizontal);
    auto* inner = new QSplitter(Qt::Horizontal);
    inner->addWidget(new QWidget);
    inner->addWidget(new QWidget);
    inner->addWidget(new QWidget);
    outer.addWidget(new QWidget);
    outer.addWidget(inner);
    outer.addWidget(new QSplitter(Qt::Vertical));
    EXPECT_EQ(workspace::adsLeafColumns(&outer), 5);
    EXPECT_EQ(workspace::adsLeafColumns(inner), 3);
}

TEST_F(WorkspaceSessionTest, SliversAreSweptButNotTheChartOrAHiddenWindow) {
    auto l = launch();
    ShellHost& w = *l->window;
    workspace::applyPreset(w, QStringLiteral("dom-only"));
    ads::CDockWidget* ladder = l->manager()->findDockWidget(QStringLiteral("dom-v2-panel"));
    ads::CDockWidget* tape = l->manager()->findDockWidget(QStringLiteral("time-and-sales-panel"));
    w.openPanelByOpener("onAddChartCanvasV3Panel");
    ads::CDockWidget* chart = l->manager()->findDockWidget(QStringLiteral("chartCanvasV3"));
    ASSERT_TRUE(ladder && tape && chart);
    // What the dock manager left after a restore, squeezed in place (the sweep reads sizes as
    // they stand).
    const auto squeeze = [&] {
        ladder->resize(39, 300);
        tape->resize(40, 40);
        chart->resize(10, 10);
    };
    squeeze();
    EXPECT_EQ(workspace::sweepDegenerateDocks(w, QStringLiteral("test")), 0) << "the window is hidden";
    EXPECT_FALSE(ladder->isClosed());

    w.resize(1000, 800);
    w.show();
    QCoreApplication::processEvents();
    squeeze();
    EXPECT_EQ(workspace::sweepDegenerateDocks(w, QStringLiteral("test")), 1);
    EXPECT_TRUE(ladder->isClosed());
    EXPECT_FALSE(tape->isClosed()) << "40 by 40 is not a sliver";
    EXPECT_FALSE(chart->isClosed()) << "the chart is never swept";

    // Narrower than its status bar would let a trader make it.
    w.setFixedSize(399, 800);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.width(), 399);
    tape->resize(5, 5);
    EXPECT_EQ(workspace::sweepDegenerateDocks(w, QStringLiteral("test")), 0) << "too small a window to judge";
}

TEST_F(WorkspaceSessionTest, ExportImportRoundTripSurvivesTheNextSave) {
    restoreLast();
    auto l = launch();
    ShellHost& w = *l->window;

    // The desk on another machine, exported to a file.
    const QString otherPath = sandbox.path(QStringLiteral("other.ini"));
    {
        QSettings other(otherPath, QSettings::IniFormat);
        other.setValue(QStringLiteral("shell/workspaceVersion"), 3);
        other.setValue(QStringLiteral("workspace/open_panels"), QStringList{QStringLiteral("journal")});
        other.setValue(QStringLiteral("workspace/bus_symbol"), QStringLiteral("GC"));
        other.setValue(QStringLiteral("custom/bytes"), QByteArray("\x00\x01\xff\x00", 4));
        other.setValue(QStringLiteral("custom/flag"), false);
        other.setValue(QStringLiteral("custom/volume"), 0.625);
        other.setValue(QStringLiteral("risk/max_order_qty"), 2);
    }
    QSettings other(otherPath, QSettings::IniFormat);
    const QByteArray file = QJsonDocument(workspace::exportToJson(other, QStringLiteral("1.10.241"))).toJson();

    for (const QByteArray& bad :
         {QByteArray("{}"), QByteArray("[1,2]"), QByteArray("not json"), QByteArray(R"({"keys":{"a/b":"qv:%%%%"}})")}) {
        const workspace::ImportCheck check = workspace::checkImportDocument(bad);
        EXPECT_FALSE(check.error.isEmpty()) << bad.constData();
        EXPECT_EQ(workspace::importWorkspaceKeys(w, check), 0);
    }
    EXPECT_FALSE(QSettings().contains(QStringLiteral("custom/flag"))) << "refused documents change nothing";

    // Even where the opening desk would take over, the imported desk is what comes back.
    const workspace::ImportCheck check = workspace::checkImportDocument(file);
    ASSERT_TRUE(check.error.isEmpty());
    EXPECT_TRUE(check.sensitiveGroups.contains(QStringLiteral("risk")));
    const int n = workspace::importWorkspaceKeys(w, check);
    EXPECT_EQ(n, QJsonDocument::fromJson(file).object().value(QStringLiteral("_keyCount")).toInt());
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(workspace::hasBackup(*std::make_unique<QSettings>(), QStringLiteral("workspacebak")));

    // The imported desk is what is on screen now, and the next save keeps it.
    EXPECT_FALSE(l->session().presetAppliedAtRestore);
    EXPECT_TRUE(l->isOpen(QStringLiteral("journal-board-panel")));
    EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("GC"));
    EXPECT_TRUE(workspace::persistWorkspace(w, false));
    QSettings store;
    for (const char* key : {"custom/bytes", "custom/flag", "custom/volume", "risk/max_order_qty"})
        EXPECT_EQ(workspace::encodeVariant(store.value(QLatin1String(key))),
                  workspace::encodeVariant(other.value(QLatin1String(key))))
            << key;
    EXPECT_EQ(store.value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("GC"));
    EXPECT_TRUE(
        store.value(QStringLiteral("workspace/open_panels")).toStringList().contains(QStringLiteral("journal")));

    // Export: a written file carries every portable key; a file that cannot be written is a failure.
    int count = 0;
    QString error;
    const QString out = sandbox.path(QStringLiteral("desk.json"));
    ASSERT_TRUE(workspace::exportWorkspaceToFile(w, out, &count, &error));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(doc.value(QStringLiteral("_keyCount")).toInt(), count);
    EXPECT_FALSE(
        workspace::exportWorkspaceToFile(w, sandbox.path(QStringLiteral("missing/dir/desk.json")), &count, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write")));
}

// A desk document carries panel layouts the docking library will read at the next start:
// they meet the start-up check at import. Sizes it would crash on are repaired; a layout
// that cannot be read, or a file that is no file at all, is refused with nothing changed.
TEST_F(WorkspaceSessionTest, ImportedPanelLayoutsAndFilesAreCheckedFirst) {
    const QByteArray sound =
        "<?xml version=\"1.0\"?><QtAdvancedDockingSystem Version=\"1\" Containers=\"1\"><Container Floating=\"0\">"
        "<Splitter Orientation=\"|\" Count=\"2\"><Area Tabs=\"1\" Current=\"a\"><Widget Name=\"a\" "
        "Closed=\"0\"/></Area>"
        "<Area Tabs=\"1\" Current=\"b\"><Widget Name=\"b\" Closed=\"0\"/></Area><Sizes>SIZES</Sizes></Splitter>"
        "</Container></QtAdvancedDockingSystem>";
    QByteArray hostile = sound;
    hostile.replace("SIZES", "-2147483648 nan ");
    QByteArray fine = sound;
    fine.replace("SIZES", "700 300 ");
    // Three sizes for two areas, with the count agreeing with the list: the library would take it.
    QByteArray miscounted = sound;
    miscounted.replace("SIZES", "700 300 200 ").replace("Count=\"2\"", "Count=\"3\"");
    const workspace::ImportCheck repaired =
        workspace::checkImportDocument(deskDocument({{QStringLiteral("shell/dockState"), qCompress(hostile)},
                                                 {QStringLiteral("layouts/Morning/dockState"), fine},
                                                 {QStringLiteral("layouts/Evening/dockState"), miscounted},
                                                 {QStringLiteral("workspace/bus_symbol"), QStringLiteral("ES")}}));
    ASSERT_TRUE(repaired.error.isEmpty()) << repaired.error.toStdString();
    EXPECT_EQ(repaired.repairedLayouts,
              (QStringList{QStringLiteral("layouts/Evening/dockState"), QStringLiteral("shell/dockState")}));
    const QByteArray imported = qUncompress(repaired.keys.value(QStringLiteral("shell/dockState")).toByteArray());
    EXPECT_TRUE(imported.contains("<Sizes>100 100 </Sizes>")) << imported.constData();
    const QByteArray evening = repaired.keys.value(QStringLiteral("layouts/Evening/dockState")).toByteArray();
    EXPECT_TRUE(evening.contains("<Sizes>700 300 </Sizes>") && evening.contains("Count=\"2\"")) << evening.constData();
    EXPECT_EQ(repaired.keys.value(QStringLiteral("layouts/Morning/dockState")).toByteArray(), fine);

    for (const QByteArray& bad : {QByteArray("<?xml version=\"1.0\"?><QtAdvancedDockingSystem><Container>"),
                                  QByteArray("<?xml version=\"1.0\"?>") + QByteArray(5 * 1024 * 1024, ' ')}) {
        const workspace::ImportCheck refused =
            workspace::checkImportDocument(deskDocument({{QStringLiteral("shell/dockState"), bad},
                                                     {QStringLiteral("workspace/bus_symbol"), QStringLiteral("ES")}}));
        EXPECT_TRUE(refused.error.contains(QLatin1String("shell/dockState"))) << refused.error.toStdString();
        EXPECT_TRUE(refused.keys.isEmpty());
    }

    // The file is read with a cap: a link to an endless device or an oversized file is
    // refused unread, within a moment.
    const QString endless = sandbox.path(QStringLiteral("desk-link.json"));
    ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(endless));
    QFile big(sandbox.path(QStringLiteral("big.json")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kMaxWorkspaceFileBytes + 1));
    big.close();
    for (const QString& path : {endless, big.fileName()}) {
        const workspace::ImportCheck check = workspace::checkImportFile(path);
        EXPECT_TRUE(check.error.contains(path)) << check.error.toStdString();
        EXPECT_TRUE(check.keys.isEmpty());
    }
    const QString good = sandbox.writeFile(QStringLiteral("good.json"),
                                           deskDocument({{QStringLiteral("workspace/bus_symbol"), QStringLiteral("NQ")}}));
    EXPECT_TRUE(workspace::checkImportFile(good).error.isEmpty());
}

// Someone else's desk document may ask for more than a store holds: each settings write of the
// terminal rewrites the whole file, and a file grown past its limit is set aside at the next
// start with the trader's own settings in it. A document asking for more settings, or more
// bytes of them, than any desk holds is refused with nothing changed; one at the bounds is taken.
TEST_F(WorkspaceSessionTest, AnImportAskingForMoreThanADeskHoldsIsRefused) {
    const auto manyKeys = [](qsizetype n) {
        QMap<QString, QVariant> keys;
        for (qsizetype i = 0; i < n; ++i)
            keys.insert(QStringLiteral("watchlist/list/W%1").arg(i), QStringList{QStringLiteral("ES")});
        return keys;
    };
    const QByteArray layout(3 * 1024 * 1024, 'x'); // a value as large as a stored panel layout may be
    const auto heavy = [&](int layouts) {
        QMap<QString, QVariant> keys;
        for (int i = 0; i < layouts; ++i)
            keys.insert(QStringLiteral("wallLayouts/L%1/blob").arg(i), layout);
        return keys;
    };
    struct Row {
        const char* name;
        QMap<QString, QVariant> keys;
        const char* refusal; // the start of the refusal, or "" when taken
    };
    const Row rows[] = {
        {"more settings than a desk holds", manyKeys(kMaxImportedSettings + 1),
         "The file holds 20001 settings, more than a desk holds (at most 20000)"},
        {"as many as a desk may hold", manyKeys(kMaxImportedSettings), ""},
        {"more bytes than a desk holds", heavy(5), "The file's settings come to 16 MB, more than a desk holds (at most 12 MB)"},
        {"as many bytes as a desk may hold", heavy(3), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const workspace::ImportCheck check = workspace::checkImportDocument(deskDocument(row.keys));
        if (*row.refusal) {
            EXPECT_TRUE(check.error.startsWith(QString::fromUtf8(row.refusal))) << check.error.toStdString();
            EXPECT_TRUE(check.error.endsWith(QStringLiteral(" - nothing was changed."))) << check.error.toStdString();
            EXPECT_TRUE(check.keys.isEmpty());
        } else {
            EXPECT_TRUE(check.error.isEmpty()) << check.error.toStdString();
            EXPECT_EQ(check.keys.size(), row.keys.size());
        }
    }
}

TEST_F(WorkspaceSessionTest, ResetAndRestorePreviousHoldUntilTheRestart) {
    restoreLast();
    {
        auto l = launch();
        ShellHost& w = *l->window;
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
        QSettings store;
        ASSERT_TRUE(workspace::backupForRollback(store, QStringLiteral("workspacebak"), 3, 3));
        workspace::resetWorkspace(w);
        EXPECT_FALSE(workspace::persistWorkspace(w, false)) << "the autosave and the close hold off";
        EXPECT_FALSE(workspace::persistWorkspace(w, true)) << "so does the write on quit";
        QSettings after;
        EXPECT_FALSE(after.contains(QStringLiteral("shell/dockState")));
        EXPECT_FALSE(after.contains(QStringLiteral("shell/wsCommittedSnapshot")));
    }
    {
        // The restart lands on the defaults and saves again.
        auto l = launch();
        EXPECT_EQ(l->session().activePresetId, QStringLiteral("one-screen"));
        EXPECT_TRUE(workspace::persistWorkspace(*l->window, false));
        EXPECT_EQ(workspace::restorePreviousWorkspaceKeys(*l->window),
                  int(workspace::deserializeMap(QSettings().value(QStringLiteral("workspacebak/blob")).toByteArray())
                          .size()));
        EXPECT_FALSE(workspace::persistWorkspace(*l->window, true));
    }
    EXPECT_TRUE(QSettings().contains(QStringLiteral("shell/dockState"))) << "the restored desk waits for the restart";
}

} // namespace


namespace {
TEST_F(WorkspaceSessionTest, TheLightThemeRecoloursWindowsThatExistedBeforeTheRestore) {
    // A window made before the restore (a floated panel, a tool window) with a sheet authored
    // for the dark theme.
    QWidget floating;
    floating.setStyleSheet(QStringLiteral("QWidget { background-color: #0a0a0c; }"));
    floating.show();
    applyTheme(Theme::Light);
    auto l = launch();
    applyTheme(Theme::Dark);
    ASSERT_TRUE(l->window->isStartupComplete());
    EXPECT_FALSE(floating.styleSheet().contains(QStringLiteral("#0a0a0c"), Qt::CaseInsensitive))
        << floating.styleSheet().toStdString();
    EXPECT_EQ(floating.property(kAuthoredQssProp).toString(),
              QStringLiteral("QWidget { background-color: #0a0a0c; }"));
}

// A panel the trader closed stays closed at the next start. The time-price profile came back at
// every start whatever the trader had done with it, pushed into the desk beside the panels they
// kept; now it is made for what needs it and left closed.
TEST_F(WorkspaceSessionTest, APanelTheTraderClosedStaysClosedAtTheNextStart) {
    restoreLast();
    QStringList kept;
    {
        auto l = launch();
        ShellHost& w = *l->window;
        w.show();
        QCoreApplication::processEvents();
        w.keyedDocks()->openByStem("TpoV2");
        ads::CDockWidget* tpo = w.keyedDocks()->dockByStem("TpoV2");
        ASSERT_NE(tpo, nullptr);
        ASSERT_FALSE(tpo->isClosed());
        tpo->toggleView(false); // the trader closes it
        QCoreApplication::processEvents();
        for (ads::CDockWidget* d : l->manager()->dockWidgetsMap())
            if (!d->isClosed())
                kept << d->objectName();
        ASSERT_FALSE(kept.isEmpty());
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
    }
    auto next = launch();
    next->window->show();
    QCoreApplication::processEvents();
    QStringList open;
    for (ads::CDockWidget* d : next->manager()->dockWidgetsMap())
        if (!d->isClosed())
            open << d->objectName();
    EXPECT_EQ(open, kept);
    EXPECT_FALSE(next->isOpen(QStringLiteral("tpo-v2-panel")));
}

} // namespace
