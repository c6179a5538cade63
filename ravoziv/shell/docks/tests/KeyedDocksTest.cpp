// The window's panels by key over skeleton windows with real dock managers: every slot, opening
// by key for a restore, the ledger, the dock lookup, where first docks go, the dock-state restore
// preparation and the off-screen shots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <map>
#include <memory>
#include <set>

#include "Sandbox.h"
#include "TerminalWorld.h"
#include "data/MarketFeed.h"
#include "panels/CatalogEntries.h"
#include "panels/CatalogRegistration.h"
#include "data/TradeBus.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LatencyMonitorWindow.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"
#include "shell/SymbolBus.h"
#include "shell/TurretStrip.h"
#include "shell/commands/Command.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/docks/PanelShots.h"
#include "ui/PendingPanelWidget.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

// Runs the event loop three times because handling one event can post another, as a new dock does
// when its layout is redone. It doesn't wait for timers that are due later; the tests that need
// those poll with a time limit instead.
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Every dock the manager ever held, by object name: a dock map keyed by name would hide a
// second dock of the same name.
class DockCensus {
public:
    // Docks that already stand are taken from the manager's map and later ones from its signal, so
    // a census may start at any moment. Only a dock that was replaced under its name before that
    // moment goes unseen.
    explicit DockCensus(ads::CDockManager* manager) {
        for (ads::CDockWidget* d : manager->dockWidgetsMap())
            m_docks[d->objectName()].insert(d);
        // The manager is the connection's context, yet the lambda holds a bare pointer to the
        // census, so no dock may be added once the census is gone. The tests declare it after the
        // window and add nothing after its last use.
        QObject::connect(manager, &ads::CDockManager::dockWidgetAdded, manager,
                         [this](ads::CDockWidget* d) { m_docks[d->objectName()].insert(d); });
    }
    // Counts distinct dock pointers and gives 0 for a name never seen. Nothing is ever taken out,
    // so a dock deleted in the meantime still counts; the pointers are only compared, never
    // followed.
    size_t count(const QString& name) const {
        auto it = m_docks.find(name);
        return it == m_docks.end() ? 0 : it->second.size();
    }

private:
    std::map<QString, std::set<ads::CDockWidget*>> m_docks;
};

// With openOnly, a dock counts as open unless it was closed; one hidden behind another tab of its
// area, or in a window never shown, is still open. The restore test compares both sets before and
// after.
QSet<QString> dockNames(ads::CDockManager* manager, bool openOnly) {
    QSet<QString> names;
    for (ads::CDockWidget* d : manager->dockWidgetsMap())
        if (!openOnly || !d->isClosed())
            names.insert(d->objectName());
    return names;
}

// Gives each test a window of its own, so docks opened by one test can't change where another's
// docks go or what its lookups find.
class KeyedDocksTest : public testkit::TerminalFixture {
protected:
    // The last constructor argument, true, leaves out the start-up step that
    // EnvironmentSkipListAndDeveloperSwitch runs by passing false, so a fresh window starts
    // without docks. Stay hidden unless the test reads geometry or needs panels as a visible
    // window shows them.
    std::unique_ptr<MainShellWindow> freshWindow(bool shown = false) {
        auto window = std::make_unique<MainShellWindow>(&engine, &dispatcher, nullptr, true);
        // The real catalog: the terminal registers it before any window exists.
        buildPanelCatalog(*window->core());
        // A fixed size gives the placement test the same room in each run, wide and tall enough
        // for docks on several sides of the chart.
        window->resize(1400, 900);
        if (shown) {
            window->show();
            settle();
        }
        return window;
    }
    // A failed ASSERT returns from this helper alone, so the calling test goes on after the
    // failure is recorded. The macro also needs the helper to return void.
    static void invoke(MainShellWindow& window, const QString& opener) {
        ASSERT_TRUE(window.openPanelByOpener(opener.toUtf8())) << opener.toStdString();
    }
    // Looks up by object name, not by key or title, and returns null when no such dock exists;
    // tests rely on that null to show that nothing was made.
    static ads::CDockWidget* named(MainShellWindow& window, const char* objectName) {
        return window.dockManager()->findDockWidget(QLatin1String(objectName));
    }
    static const PanelRow& row(MainShellWindow& window, const char* stem) {
        const PanelRow* r = window.keyedDocks()->rowByStem(stem);
        EXPECT_NE(r, nullptr) << stem;
        return *r;
    }
};

// The window's own panels, the catalog rows with an opener slot, in registration order.
QList<const PanelRow*> windowRows(AppCore& core) {
    // Holds pointers into the catalog's own rows, not copies, so tests can compare them by address
    // with what find() returns. The list must not outlive the core.
    QList<const PanelRow*> rows;
    for (const PanelRow& r : core.panels().rows())
        if (r.opener)
            rows.append(&r);
    return rows;
}

} // namespace

// Checks the catalog alone, without a window or an engine: each name a row answers to must lead
// back to that same row, compared by address, so a second row with equal contents would fail too.
TEST(PanelCatalogRows, WindowPanelsAreUniqueInOneTableBesideTheCatalog) {
    AppCore core(nullptr, nullptr);
    buildPanelCatalog(core);
    int catalogRows = 0;
    for (const PanelRow& r : core.panels().rows())
        catalogRows += r.isCatalogPanel() ? 1 : 0;
    // The catalog refuses a row whose key is taken, so a clash would show up here as a count one
    // short rather than as an error at registration.
    EXPECT_EQ(catalogRows, int(catalogEntries().size())) << "no window panel takes a catalog key";
    QSet<QString> names;
    QSet<QString> objectNames;
    QSet<int> ledger;
    const QList<const PanelRow*> rows = windowRows(core);
    ASSERT_FALSE(rows.isEmpty()) << "every core starts with the window's panels";
    for (const PanelRow* r : rows) {
        // Keys and aliases go into one set, since a lookup with aliases allowed searches both: an
        // alias equal to some other row's key would make the answer depend on the order of the
        // rows. Empty names are skipped because a row need not have an alias.
        for (const QString& name : {r->key, r->alias}) {
            if (name.isEmpty())
                continue;
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
            EXPECT_EQ(core.panels().find(name, true), r) << name.toStdString();
        }
        // Study rows have no dock of their own, they open the main chart, so there is no object
        // name to compare for them.
        if (r->hasDock()) {
            EXPECT_FALSE(objectNames.contains(r->objectName)) << r->objectName.toStdString();
            objectNames.insert(r->objectName);
            EXPECT_EQ(core.panels().findByObjectName(r->objectName), r) << r->objectName.toStdString();
        }
        // indexOfMethod gives -1 when the class declares no such slot or invokable method. The
        // "()" completes the signature; without it the search would fail for every name and the
        // check would prove nothing.
        EXPECT_LT(MainShellWindow::staticMetaObject.indexOfMethod((QByteArray(r->opener) + "()").constData()), 0)
            << r->opener << ": the row opens it, the window declares nothing for it";
        EXPECT_EQ(core.panels().findByOpener(r->opener), r) << r->opener;
        // A ledger value of 0 means the row has no saved position, and many rows may share it;
        // only positive positions have to be unique.
        if (r->ledger > 0) {
            EXPECT_FALSE(ledger.contains(r->ledger)) << r->opener;
            ledger.insert(r->ledger);
        }
    }
    EXPECT_EQ(core.panels().find(QStringLiteral("tape"), false), nullptr) << "aliases only when asked for";
    // The same word finds nothing without the alias flag and the time and sales row with it, so
    // callers that need exact keys must pass false.
    EXPECT_EQ(core.panels().find(QStringLiteral("tape"), true), core.panels().findByOpener("onAddTimeSalesPanel"));
    // The long-standing ledger keys come first, in their saved order, whichever group registers them.
    const QList<const PanelRow*> listed = core.panels().ledgerRows();
    // Fatal on purpose: the indices below reach 178, the 179th row, and would run past the end of
    // a shorter list. More than 179 also means that at least one row follows the long-standing
    // ones.
    ASSERT_GT(listed.size(), 179) << "the once-lost panels follow the long-standing keys";
    // Three fixed points, at the start, near it and at the end of the old range, catch a row
    // slipped in between: one inserted at position 3 would push "orders" from index 5 to 6.
    EXPECT_EQ(listed[0]->key, QStringLiteral("soundLab"));
    EXPECT_EQ(listed[5]->key, QStringLiteral("orders"));
    EXPECT_EQ(listed[178]->key, QStringLiteral("shortInterest"));
    // The match is case-sensitive: "varCvar" is retired, while "VarCvar" counts as a different
    // key.
    EXPECT_TRUE(KeyedDocks::isRetiredPanelKey(QStringLiteral("varCvar")));
    EXPECT_FALSE(KeyedDocks::isRetiredPanelKey(QStringLiteral("VarCvar")));
    EXPECT_EQ(KeyedDocks::scannerPresets().size(), 6);
    EXPECT_EQ(KeyedDocks::scannerPresets().at(5),
              qMakePair(QStringLiteral("runners"), QStringLiteral("Vol Spike (RVOL)")));
}

// Each refused row breaks one rule and uses fresh names for the rest, so a refusal can be put down
// to that rule alone.
TEST(PanelCatalogRows, RowsThatWouldShadowAnotherAreRefused) {
    AppCore core(nullptr, nullptr);
    const size_t before = core.panels().rows().size();
    // The helper takes just the values the rules look at; the key is used twice in the row, and
    // everything else is the same in each case.
    auto row = [](const char* key, const char* opener, int ledger, const char* alias = nullptr) {
        return SlotPanelRow{opener, key, nullptr, "T", key, PanelPlace::Right, PanelPlace::Right, nullptr, nullptr,
                            PanelShow::Surface, ledger, false, alias};
    };
    const SlotPanelRow refused[] = {
        row("journal", "onAddOtherJournalPanel", 0),        // a taken key
        row("fresh", "onAddJournalPanel", 0),               // a taken opener
        row("fresh", "onAddFreshPanel", 1),                 // a taken ledger position
        row("fresh", "onAddFreshPanel", 0, "tape"),         // an alias taken by another row
        row("tape", "onAddFreshPanel", 0),                  // a key another row answers to
    };
    for (const SlotPanelRow& r : refused)
        EXPECT_FALSE(core.panels().add(PanelCatalog::slotPanel(r))) << r.key << " " << r.opener;
    // A refused row must leave nothing behind. The next line shows the same for its names: "fresh"
    // and its opener were part of refused rows and are still free for a valid one.
    EXPECT_EQ(core.panels().rows().size(), before);
    EXPECT_TRUE(core.panels().add(PanelCatalog::slotPanel(row("fresh", "onAddFreshPanel", 9999))));
    // Position 9999 leaves a wide gap after the real rows, so the ledger orders rows by number and
    // doesn't need the numbers to be consecutive.
    EXPECT_EQ(core.panels().ledgerRows().back()->key, QStringLiteral("fresh"));
    // Key and place are set but the factory is left empty. Such a row would be listed and could
    // never build its body, so it is turned away at registration and not at first opening.
    PanelRow catalogWithoutFactory;
    catalogWithoutFactory.key = QStringLiteral("noFactory");
    catalogWithoutFactory.place = PanelPlace::OnDemand;
    EXPECT_FALSE(core.panels().add(catalogWithoutFactory)) << "a catalog panel needs its factory";
}

TEST_F(KeyedDocksTest, EverySlotTwiceLeavesOneFinalDockWithItsTitleAndName) {
    // Hidden, so on-demand panels are docked rather than floated.
    auto window = freshWindow();
    // Started before any opener runs, so it sees each dock as it is added, including a second one
    // that would replace the first in the manager's map.
    DockCensus census(window->dockManager());
    int builderRuns = 0;
    // The builder has to be set before the first opening, because that is when the dock's body is
    // made. It puts the panel into the dock itself and also returns it.
    window->core()->dockBuilders().set(QStringLiteral("domV2"), [&](DockHost&, ads::CDockWidget* dock) {
        ++builderRuns;
        auto* panel = new QWidget(dock);
        panel->setObjectName(QStringLiteral("builtLadder"));
        dock->setWidget(panel);
        return panel;
    });
    const QList<const PanelRow*> rows = windowRows(*window->core());
    // The second call right after the first is the point of the loop: it has to find and show the
    // dock the first one made, not make another.
    for (const PanelRow* r : rows) {
        invoke(*window, QLatin1String(r->opener));
        invoke(*window, QLatin1String(r->opener));
    }
    settle();
    for (const PanelRow* r : rows) {
        if (!r->hasDock())
            continue;
        const QString name = r->objectName;
        // Without the developer switch the opener still answers true, as invoke demands, but makes
        // no dock, so the dock checks below would have nothing to look at.
        if (r->developerOnly && !KeyedDocks::developerSwitch()) {
            EXPECT_EQ(census.count(name), 0u) << "no diagnostics dock without the developer switch";
            continue;
        }
        ASSERT_EQ(census.count(name), 1u) << r->opener;
        ads::CDockWidget* dock = window->dockManager()->findDockWidget(name);
        ASSERT_NE(dock, nullptr) << r->opener;
        // The lookup by row and the manager's lookup by name must agree; if they parted, one way
        // of opening a panel could make a dock the other doesn't know.
        EXPECT_EQ(window->keyedDocks()->dock(*r), dock) << r->opener;
        EXPECT_EQ(dock->property("i18nEnglish").toString(), r->title) << r->opener;
        // With this flag set, closing a dock would delete it, and with it the panel's state; the
        // next opening would then make a second dock, and stored pointers to the first would
        // dangle.
        EXPECT_FALSE(dock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose)) << r->opener;
        EXPECT_FALSE(dock->isClosed()) << r->opener;
        ASSERT_NE(dock->widget(), nullptr) << r->opener;
    }
    // One run for two openings: the body is built with the dock, and surfacing the dock later must
    // not rebuild it, or the panel would lose what the user did in it.
    EXPECT_EQ(builderRuns, 1) << "the registered builder fills its dock once";
    EXPECT_EQ(named(*window, "dom-v2-panel")->widget()->objectName(), QStringLiteral("builtLadder"));
    // No builder was set here for this panel, so its dock holds a PendingPanelWidget, while the
    // latency monitor below is made by the shell itself and gets its real widget.
    EXPECT_NE(qobject_cast<PendingPanelWidget*>(named(*window, "wiki-buzz-panel")->widget()), nullptr);
    EXPECT_NE(qobject_cast<LatencyMonitorWindow*>(named(*window, "latency-monitor-panel")->widget()), nullptr);
    ads::CDockWidget* voice = named(*window, "voice-dock");
    // The voice dock is the one checked for not floating. Its log is searched through all
    // descendants, so the check holds however deeply the body nests it.
    EXPECT_FALSE(voice->features().testFlag(ads::CDockWidget::DockWidgetFloatable));
    EXPECT_NE(voice->widget()->findChild<QWidget*>(QStringLiteral("ship-dock-log")), nullptr);

    // The extra-instance slots surface the one ladder, chart and gamma profile.
    for (const char* slot : {"onAddAnotherDomV2", "onAddMinimalDomV2", "onAddAnotherChartV3", "onAddAnotherGexProfile"})
        invoke(*window, QLatin1String(slot));
    // Still one of each after the extra-instance calls, which therefore surface the dock at hand
    // despite names that speak of another.
    EXPECT_EQ(census.count(QStringLiteral("dom-v2-panel")), 1u);
    EXPECT_EQ(census.count(QStringLiteral("chartCanvasV3")), 1u);
    EXPECT_EQ(census.count(QStringLiteral("gex-profile-panel")), 1u);

    // A preset panel twice is one dock, shown and current.
    window->onOpenScannerPanel(QStringLiteral("gainers"), QStringLiteral("Top Gainers"));
    // Closed between the two calls, so the second has to find the existing dock, show it again and
    // make it current; had it stayed open, a call that did nothing would pass.
    window->keyedDocks()->scannerPresetDock(QStringLiteral("gainers"))->toggleView(false);
    window->onOpenScannerPanel(QStringLiteral("gainers"), QStringLiteral("Top Gainers"));
    // A preset's dock is named "scanner-" plus its key, so "gainers" gives "scanner-gainers"; the
    // ledger uses the same form for its keys.
    EXPECT_EQ(census.count(QStringLiteral("scanner-gainers")), 1u);
    ads::CDockWidget* gainers = named(*window, "scanner-gainers");
    EXPECT_FALSE(gainers->isClosed());
    EXPECT_TRUE(gainers->isCurrentTab());
    EXPECT_EQ(gainers->windowTitle(), QStringLiteral("Top Gainers"));
}

// The one way in by name: each row's opener opens the dock its key opens, and a row a group adds
// later (here the test) is opened by its opener, by key and by the panel shots with no window change.
TEST_F(KeyedDocksTest, EveryOpenerNameOpensItsRowsDockThroughTheCatalog) {
    auto window = freshWindow();
    // The study rows below are checked against this row's dock, so the test can't go on without
    // it.
    const PanelRow* chartRow = window->core()->panels().find(QStringLiteral("chartCanvas"));
    ASSERT_NE(chartRow, nullptr);
    for (const PanelRow* r : windowRows(*window->core())) {
        SCOPED_TRACE(r->opener);
        EXPECT_TRUE(window->hasOpener(r->opener));
        // True means the name is known, not that a dock stands: a developer-only row answers true
        // with the switch off and still makes nothing, as the branch below checks.
        EXPECT_TRUE(window->openPanelByOpener(r->opener));
        if (r->developerOnly && !KeyedDocks::developerSwitch()) {
            EXPECT_EQ(window->keyedDocks()->dock(*r), nullptr) << "no diagnostics dock without the developer switch";
            continue;
        }
        // A study row opens the main chart; every other row opens its own dock.
        ads::CDockWidget* dock = window->keyedDocks()->dock(r->hasDock() ? *r : *chartRow);
        ASSERT_NE(dock, nullptr);
        // Checked against the manager too, so the dock the row reports is the one in the layout
        // and not a stray that was never added.
        EXPECT_EQ(dock, window->dockManager()->findDockWidget(r->hasDock() ? r->objectName : chartRow->objectName));
        EXPECT_FALSE(dock->isClosed());
        // Closed first so that the second opening has something to do; the same pointer is checked
        // afterwards, which proves the old dock came back and was not replaced.
        dock->toggleView(false);
        EXPECT_TRUE(window->openPanelByOpener(r->opener));
        EXPECT_FALSE(dock->isClosed()) << "a closed dock comes back";
        if (r->hasDock()) {
            EXPECT_EQ(window->openPanel(r->key), dock) << "its key opens the same dock";
        }
    }
    // The window's own extra-instance slots answer to their names on the same path.
    EXPECT_TRUE(window->hasOpener("onAddAnotherGexProfile"));
    EXPECT_TRUE(window->openPanelByOpener("onAddAnotherGexProfile"));
    // Opener names are matched whole. A signature with arguments or the name of another function
    // of the window is as unknown as an invented one, and the empty name must not match the
    // catalog rows that have no opener.
    for (const char* unknown : {"onAddNoSuchPanel", "", "onAddAnotherGexProfile(int)", "openPanel"}) {
        EXPECT_FALSE(window->hasOpener(unknown)) << unknown;
        EXPECT_FALSE(window->openPanelByOpener(unknown)) << unknown;
    }

    // The second half uses a window already on screen and adds the row only afterwards, which
    // shows that nothing is copied from the catalog when the window is made.
    auto added = freshWindow(true);
    DockCensus census(added->dockManager());
    PanelRow gauge;
    gauge.key = QStringLiteral("probeGauge");
    gauge.title = QStringLiteral("Probe Gauge");
    gauge.objectName = QStringLiteral("probe-gauge-panel");
    gauge.opener = "onAddProbeGaugePanel";
    // The factory gets the core and a parent and returns the body; its object name lets the checks
    // below tell this widget from any wrapper or placeholder.
    gauge.factory = [](AppCore&, QWidget* parent) -> QWidget* {
        auto* panel = new QWidget(parent);
        panel->setObjectName(QStringLiteral("probeGaugeBody"));
        return panel;
    };
    // Asked before and after the add, so the later true can only come from the new row.
    ASSERT_FALSE(added->hasOpener("onAddProbeGaugePanel"));
    // The row is moved into the catalog, so gauge must not be read after this line; the checks
    // below use the literal names.
    ASSERT_TRUE(added->core()->panels().add(std::move(gauge)));
    EXPECT_TRUE(added->hasOpener("onAddProbeGaugePanel"));
    ASSERT_TRUE(added->openPanelByOpener("onAddProbeGaugePanel"));
    ads::CDockWidget* probe = named(*added, "probe-gauge-panel");
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(probe->widget(), nullptr);
    EXPECT_EQ(probe->widget()->objectName(), QStringLiteral("probeGaugeBody"));
    EXPECT_FALSE(probe->isClosed());
    probe->toggleView(false);
    EXPECT_TRUE(added->openPanelByOpener("onAddProbeGaugePanel"));
    EXPECT_FALSE(probe->isClosed());
    EXPECT_EQ(added->openPanel(QStringLiteral("probeGauge")), probe);
    EXPECT_EQ(added->dockForKey(QStringLiteral("probeGauge")), probe);
    // shotAddPanel hands the body over to the caller, hence the unique_ptr, and leaves the dock
    // without it. It comes last because the checks on the dock's widget need the body in place.
    std::unique_ptr<QWidget> shot(added->shotAddPanel(QStringLiteral("onAddProbeGaugePanel")));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->objectName(), QStringLiteral("probeGaugeBody"));
    EXPECT_EQ(census.count(QStringLiteral("probe-gauge-panel")), 1u);
}

// Placement depends on which docks already stand, so each case opens its own set in order and then
// measures where the new dock landed. Most targets appear twice, once with the neighbour they
// prefer and once without it.
TEST_F(KeyedDocksTest, FirstDocksGoBesideTheirAnchorsOrToTheirFallbackSide) {
    struct Case {
        const char* name;
        // The last entry is the dock the target is measured against, e.g. Positions in
        // {"ChartCanvasV3", "Positions"}. The list therefore must not be empty, since back() on an
        // empty vector is undefined.
        std::vector<const char*> first; // opened before, in order
        const char* stem;
        // Checked on the areas of the target and of the first anchor (null when none).
        std::function<bool(const QRect& target, const QRect& anchor, bool sameArea)> holds;
    };
    // Sharing an area means being tabs of one group, where both rectangles are equal; the position
    // then says nothing, so only the flag counts.
    const auto sameArea = [](const QRect&, const QRect&, bool same) { return same; };
    // QRect's bottom() and right() are the last pixel inside, not the edge after it: an area at
    // top 0 with height 600 has bottom() 599. A dock beneath it starts at 600 or lower and passes
    // the >= test, with the splitter handle's width to spare.
    const Case cases[] = {
        {"orders beside positions", {"ChartCanvasV3", "Positions"}, "Orders", sameArea},
        {"orders at the bottom without positions",
         {"ChartCanvasV3"},
         "Orders",
         [](const QRect& t, const QRect& chart, bool) { return t.top() >= chart.bottom(); }},
        {"heatmap beside the scanner", {"Watchlist", "Scanner"}, "SectorHeatmap", sameArea},
        {"heatmap beside the watchlist", {"ChartCanvasV3", "Watchlist"}, "SectorHeatmap", sameArea},
        {"heatmap at the left side",
         {"ChartCanvasV3"},
         "SectorHeatmap",
         [](const QRect& t, const QRect& chart, bool) { return t.right() <= chart.left(); }},
        {"gallery beside the journal", {"ChartCanvasV3", "Journal"}, "TradeGallery", sameArea},
        {"gallery at the bottom",
         {"ChartCanvasV3"},
         "TradeGallery",
         [](const QRect& t, const QRect& chart, bool) { return t.top() >= chart.bottom(); }},
        {"gamma profile right of the chart",
         {"ChartCanvasV3"},
         "GexProfile",
         [](const QRect& t, const QRect& chart, bool same) { return !same && t.left() >= chart.right(); }},
        {"yesterday card above the watchlist",
         {"ChartCanvasV3", "Watchlist"},
         "VeylorYesterday",
         [](const QRect& t, const QRect& list, bool same) {
             // Above alone isn't enough, because a dock in another column could also end higher
             // up. The two left/right tests ask for a shared width: spans 0 to 299 and 0 to 299
             // overlap, while 320 to 600 fails since 320 is not below 299.
             return !same && t.bottom() <= list.top() && t.left() < list.right() && list.left() < t.right();
         }},
        {"yesterday card at the right without a watchlist",
         {"ChartCanvasV3"},
         "VeylorYesterday",
         [](const QRect& t, const QRect& chart, bool) { return t.left() >= chart.right(); }},
    };
    for (const Case& c : cases) {
        // A new window for each case, since docks left from the case before would serve as
        // anchors. It is shown because areas get their real sizes only when the layout runs.
        auto window = freshWindow(true);
        for (const char* stem : c.first)
            window->keyedDocks()->openByStem(stem);
        window->keyedDocks()->openByStem(c.stem);
        // The geometry is read only after the pending layout events; earlier, the areas could
        // still have the sizes they had before the target was added.
        settle();
        ads::CDockWidget* target = window->keyedDocks()->dockByStem(c.stem);
        ads::CDockWidget* anchor = window->keyedDocks()->dockByStem(c.first.back());
        ASSERT_NE(target, nullptr) << c.name;
        ASSERT_NE(target->dockAreaWidget(), nullptr) << c.name;
        // An area's own position is relative to the splitter it sits in, so two areas in different
        // splitters can both be at 0,0. Mapping both to the window puts them in one coordinate
        // system.
        const auto areaRect = [&](ads::CDockWidget* d) {
            ads::CDockAreaWidget* a = d->dockAreaWidget();
            return QRect(a->mapTo(window.get(), QPoint(0, 0)), a->size());
        };
        EXPECT_TRUE(c.holds(areaRect(target), areaRect(anchor), target->dockAreaWidget() == anchor->dockAreaWidget()))
            << c.name;
        // Beside an anchor the new dock becomes one more tab, and it has to be the front one, or
        // the user would open a panel and see no change.
        EXPECT_TRUE(target->isCurrentTab()) << c.name;
    }
}

// Goes the whole way of a saved session: open, close some, save the ledger and the dock state,
// then rebuild both in another window and compare names, open docks and ledger.
TEST_F(KeyedDocksTest, LedgerOfEveryPanelRestoresTheSameDocksInAFreshWindow) {
    QList<QString> all;
    QList<QString> visible;
    QByteArray state;
    QSet<QString> names;
    QSet<QString> openNames;
    {
        // The inner block destroys the first window before the second is made, so only the lists
        // and the saved bytes carry over, as they would between two runs.
        auto window = freshWindow();
        for (const PanelRow* r : windowRows(*window->core()))
            invoke(*window, QLatin1String(r->opener));
        for (const auto& [key, title] : MainShellWindow::pennyScanList())
            window->onOpenScannerPanel(key, title);
        // Every fourth catalog panel: they all take the same road, and the docking library's
        // restore time grows with the number of docks.
        int n = 0;
        // The counter moves only for on-demand rows, because && skips n++ for the others: the
        // first, fifth, ninth and so on are opened, however many window rows stand between them.
        for (const PanelRow& r : window->core()->panels().rows())
            if (r.place == PanelPlace::OnDemand && n++ % 4 == 0)
                window->panelDocks()->openCatalogPanel(r.key);
        settle();
        // Closes the 5th, 10th, 15th dock and so on, so that the saved state holds both open and
        // closed docks; with all of them open, a restore that opened everything would pass.
        int i = 0;
        for (ads::CDockWidget* d : window->dockManager()->dockWidgetsMap())
            if (++i % 5 == 0)
                d->toggleView(false);
        window->panelLedger(&all, &visible);
        // Either list may be null when the caller doesn't want it; the restored window below asks
        // for the first alone.
        window->panelLedger(nullptr, nullptr);
        // Saved after the closing and before the names are read, with nothing changed in between,
        // so state and names describe the same moment.
        state = window->dockManager()->saveState();
        names = dockNames(window->dockManager(), false);
        openNames = dockNames(window->dockManager(), true);
        EXPECT_LT(visible.size(), all.size());
        for (const QString& key : {QStringLiteral("intelScreen"), QStringLiteral("voice"), QStringLiteral("pnlStrip"),
                                   QStringLiteral("marketBoardDesk"), QStringLiteral("scanner-runners")})
            EXPECT_TRUE(all.contains(key)) << key.toStdString();
        // "dom" shares the domV2 dock, and "macd" is a study on the chart, so neither is a panel
        // of its own to be saved, though the loop above ran the openers.
        EXPECT_FALSE(all.contains(QStringLiteral("dom")));
        EXPECT_FALSE(all.contains(QStringLiteral("macd")));
        EXPECT_EQ(all.indexOf(QStringLiteral("soundLab")), 0);
    }

    auto restored = freshWindow();
    // The order matters: the docking library's restore places docks that already exist and can't
    // create a missing one. The diagnostics dock is prepared apart because, without the developer
    // switch, its key makes nothing.
    restored->ensureKitchenSinkDockForState(state);
    for (const QString& key : all)
        restored->dispatchOpenPanel(key);
    ASSERT_TRUE(restored->dockManager()->restoreState(state));
    settle();
    EXPECT_EQ(dockNames(restored->dockManager(), false), names);
    // The keys were all dispatched, closed panels included, so it is restoreState that has to
    // close those again; this is the check that it did.
    EXPECT_EQ(dockNames(restored->dockManager(), true), openNames);
    QList<QString> allAgain;
    restored->panelLedger(&allAgain, nullptr);
    // Compared as sets, so only the membership is promised here, not the order.
    EXPECT_EQ(QSet<QString>(allAgain.begin(), allAgain.end()), QSet<QString>(all.begin(), all.end()));
}

// Three kinds of key behave differently on a dock that exists but is closed: plain keys leave it
// closed, slot-backed and study keys show it, and catalog keys show it. Restoring a session leans
// on these differences.
TEST_F(KeyedDocksTest, OpeningByKeyCreatesWhatIsMissingAndLeavesClosedDocksClosed) {
    auto window = freshWindow();
    DockCensus census(window->dockManager());
    // Counted before the two calls, so the check stays right if a fresh window ever starts with
    // docks of its own.
    const int before = window->dockManager()->dockWidgetsMap().size();
    window->dispatchOpenPanel(QStringLiteral("tradeJournal"));
    window->dispatchOpenPanel(QStringLiteral("no-such-panel"));
    EXPECT_EQ(window->dockManager()->dockWidgetsMap().size(), before) << "retired and unknown keys make nothing";

    window->dispatchOpenPanel(QStringLiteral("domV2"));
    window->dispatchOpenPanel(QStringLiteral("dom"));
    EXPECT_EQ(census.count(QStringLiteral("dom-v2-panel")), 1u) << "dom and domV2 share one dock";

    window->dispatchOpenPanel(QStringLiteral("volTerm"));
    ads::CDockWidget* volTerm = named(*window, "vol-term-panel");
    ASSERT_NE(volTerm, nullptr);
    // Closed by hand so the next request meets an existing, hidden dock, the one state in which
    // the kinds of key differ.
    volTerm->toggleView(false);
    window->dispatchOpenPanel(QStringLiteral("volTerm"));
    EXPECT_TRUE(volTerm->isClosed()) << "opening by key does not show an existing dock";

    // A slot-backed key shows its existing dock; the study keys run their slot every time.
    window->dispatchOpenPanel(QStringLiteral("orders"));
    named(*window, "orders-panel")->toggleView(false);
    window->dispatchOpenPanel(QStringLiteral("orders"));
    EXPECT_FALSE(named(*window, "orders-panel")->isClosed());
    // The first request makes the main chart as a side effect, since a study has no dock to open;
    // the chart is then used to tell the two kinds apart.
    window->dispatchOpenPanel(QStringLiteral("macd"));
    ads::CDockWidget* chart = named(*window, "chartCanvasV3");
    ASSERT_NE(chart, nullptr);
    chart->toggleView(false);
    // Run between the two macd requests as a control: the chart's own key leaves the closed dock
    // closed, so what opens it next can only be the study's slot.
    window->dispatchOpenPanel(QStringLiteral("chartCanvas"));
    EXPECT_TRUE(chart->isClosed());
    window->dispatchOpenPanel(QStringLiteral("macd"));
    EXPECT_FALSE(chart->isClosed()) << "the second macd request ran the slot again";
    EXPECT_EQ(census.count(QStringLiteral("chartCanvasV3")), 1u);

    // A catalog key always shows its dock.
    QString catalogKey;
    // Takes the first catalog panel, whichever it is; once the key is filled, the isEmpty test
    // stops later rows from replacing it.
    for (const PanelRow& r : window->core()->panels().rows())
        if (catalogKey.isEmpty() && r.isCatalogPanel())
            catalogKey = r.key;
    window->dispatchOpenPanel(catalogKey);
    ads::CDockWidget* catalogDock = window->panelDocks()->catalogDocks().value(catalogKey);
    ASSERT_NE(catalogDock, nullptr);
    catalogDock->toggleView(false);
    window->dispatchOpenPanel(catalogKey);
    EXPECT_FALSE(catalogDock->isClosed());

    QList<QString> all;
    QList<QString> visible;
    // The first list holds each panel that has a dock, closed or not, and the second only the open
    // ones: volTerm was left closed and is in the first alone, while orders is in both.
    window->panelLedger(&all, &visible);
    EXPECT_TRUE(all.contains(QStringLiteral("volTerm")));
    EXPECT_FALSE(visible.contains(QStringLiteral("volTerm")));
    EXPECT_TRUE(visible.contains(QStringLiteral("orders")));
}

// Both read once per process: the default run has neither variable; a second run of this test
// sets QUORVANE_DEV empty and QUORVANE_SKIP_PANELS to "journal, volTerm" (see CMakeLists.txt).
TEST_F(KeyedDocksTest, EnvironmentSkipListAndDeveloperSwitch) {
    const bool skipping = qEnvironmentVariableIsSet("QUORVANE_SKIP_PANELS");
    if (skipping) {
        // Pins the exact value, since the expectations below depend on the blank after the comma;
        // with another list the test would fail for reasons hard to see.
        ASSERT_EQ(qgetenv("QUORVANE_SKIP_PANELS"), QByteArray("journal, volTerm"));
        ASSERT_TRUE(qEnvironmentVariableIsSet("QUORVANE_DEV"));
        ASSERT_TRUE(qgetenv("QUORVANE_DEV").isEmpty());
    }
    // The switch asks whether the variable is set, not what it holds, so the second run's empty
    // value turns it on.
    EXPECT_EQ(KeyedDocks::developerSwitch(), qEnvironmentVariableIsSet("QUORVANE_DEV"));

    auto window = freshWindow();
    for (const char* key : {"journal", "volTerm", "notes"})
        window->dispatchOpenPanel(QLatin1String(key));
    // Both sides are booleans: the journal dock is missing in the run with the skip list and
    // present in the other, so one line covers both runs.
    EXPECT_EQ(named(*window, "journal-board-panel") == nullptr, skipping);
    // The list is split at the comma and the parts are not trimmed: "journal, volTerm" gives
    // "journal" and " volTerm", and the second, with its leading blank, doesn't match the key.
    EXPECT_NE(named(*window, "vol-term-panel"), nullptr) << "the skip entry begins with the blank";
    EXPECT_NE(named(*window, "notes-panel"), nullptr);

    // The result isn't checked, because the opener answers true with or without the switch;
    // whether a dock was made is what tells the two apart.
    window->openPanelByOpener("onAddKitchenSinkPanel");
    ads::CDockWidget* diagnostics = named(*window, "engine-ffi-diagnostics");
    EXPECT_EQ(diagnostics != nullptr, KeyedDocks::developerSwitch());
    if (diagnostics) {
        EXPECT_FALSE(diagnostics->isClosed());
    }

    // The start-up step follows the same switch.
    auto started = std::make_unique<MainShellWindow>(&engine, &dispatcher, nullptr, false);
    // The false lets the constructor run the start-up step, which makes the diagnostics dock
    // without any opener being called.
    EXPECT_EQ(named(*started, "engine-ffi-diagnostics") != nullptr, KeyedDocks::developerSwitch());
}

TEST_F(KeyedDocksTest, DockForKeyAnswersEveryKeyAndAliasAndNothingElse) {
    auto window = freshWindow();
    for (const PanelRow* r : windowRows(*window->core())) {
        // Rows without a dock have nothing to answer with, and developer rows depend on the
        // environment; both would make the non-null check below fail.
        if (!r->hasDock() || r->developerOnly)
            continue;
        for (const QString& name : {r->key, r->alias}) {
            if (name.isEmpty())
                continue;
            // Nothing was opened before, so a lookup has to make the missing dock itself; callers
            // should expect dockForKey to change the layout.
            ads::CDockWidget* dock = window->dockForKey(name);
            ASSERT_NE(dock, nullptr) << name.toStdString();
            EXPECT_EQ(dock->objectName(), r->objectName) << name.toStdString();
        }
    }
    EXPECT_EQ(window->dockForKey(QStringLiteral("chart")), window->dockForKey(QStringLiteral("chart")));
    // Preset keys aren't catalog rows; they are answered through their prefix, and the title comes
    // from the preset's own entry because the caller passes none.
    ads::CDockWidget* preset = window->dockForKey(QStringLiteral("scanner-lowfloat"));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->windowTitle(), QStringLiteral("Low Float"));
    // The row registered last, standing for the catalog panels; it is read by reference, so the
    // catalog must not change while it is in use.
    const PanelRow& catalogRow = window->core()->panels().rows().back();
    ads::CDockWidget* catalogDock = window->dockForKey(catalogRow.key);
    ASSERT_NE(catalogDock, nullptr);
    EXPECT_EQ(catalogDock->objectName(), catalogRow.objectName);
    // The catalog's marketBoard is a table; the bespoke board answers to a key of its own.
    EXPECT_EQ(window->dockForKey(QStringLiteral("marketBoard"))->objectName(), QStringLiteral("marketBoard-panel"));
    EXPECT_EQ(window->dockForKey(QStringLiteral("marketBoardDesk"))->objectName(),
              QStringLiteral("market-board-panel"));
    // Each probes another near miss: an invented key, a study that has no dock, the right prefix
    // with no such preset, a wrong capital, and the empty string.
    for (const char* unknown : {"no-such-panel", "macd", "scanner-nothing", "Journal", ""})
        EXPECT_EQ(window->dockForKey(QLatin1String(unknown)), nullptr) << unknown;
}

TEST_F(KeyedDocksTest, SpokenNamesResolveThroughThePanelCommands) {
    // One registry serves the whole process, so commands added here would be seen by later tests;
    // the loop at the end removes them by id.
    CommandRegistry& registry = CommandRegistry::instance();
    const auto add = [&](const char* id, const char* title) {
        Command command;
        command.id = QLatin1String(id);
        command.title = QLatin1String(title);
        command.category = QStringLiteral("Panels");
        command.action = [] {};
        registry.registerCommand(command);
    };
    add("view.panel.volTerm", "Options: Toggle Vol Term");
    add("view.panel.journal", "Journal: Toggle Journal Board");
    // A decoy: its title holds "Vol Term" as well, but its id isn't under "view.panel.", so it has
    // no panel key to give and must not win.
    add("app.quit", "App: Quit Vol Term");
    // The spoken words are matched against command titles, and the answer is the rest of the
    // winning id: "view.panel.volTerm" gives "volTerm".
    EXPECT_EQ(KeyedDocks::resolvePanelKey(QStringLiteral("open the vol term")), QStringLiteral("volTerm"));
    // No match gives an empty string, not the closest title, so a caller has to test for it before
    // opening anything.
    EXPECT_EQ(KeyedDocks::resolvePanelKey(QStringLiteral("zzz qqq")), QString());
    for (const char* id : {"view.panel.volTerm", "view.panel.journal", "app.quit"})
        registry.unregister(QLatin1String(id));
}

TEST_F(KeyedDocksTest, RestorePreparationBuildsTheHiddenDiagnosticsDockOnlyWhenTheStateHoldsIt) {
    // The smallest state that names the dock. It says Closed="0", yet the dock is expected closed
    // below: the preparation only makes the dock, and showing it is left to the restore.
    const QByteArray xml = "<?xml version=\"1.0\"?><QtAdvancedDockingSystem><Widget "
                           "Name=\"engine-ffi-diagnostics\" Closed=\"0\"/></QtAdvancedDockingSystem>";
    const QByteArray without = "<?xml version=\"1.0\"?><QtAdvancedDockingSystem/>";
    // A saved state can be plain XML or the same packed with qCompress, so each content is tried
    // in both forms. Bytes that are neither, and an empty state, must simply make nothing.
    const std::pair<QByteArray, bool> cases[] = {
        {xml, true},
        {qCompress(xml), true},
        {without, false},
        {qCompress(without), false},
        {QByteArray("garbage that is neither"), false},
        {QByteArray(), false},
    };
    for (const auto& [state, builds] : cases) {
        auto window = freshWindow();
        DockCensus census(window->dockManager());
        // Called twice so that the second call meets the dock the first one made; the census would
        // count a duplicate.
        window->ensureKitchenSinkDockForState(state);
        window->ensureKitchenSinkDockForState(state);
        EXPECT_EQ(census.count(QStringLiteral("engine-ffi-diagnostics")), builds ? 1u : 0u) << state.left(40).data();
        if (builds) {
            ads::CDockWidget* diagnostics = named(*window, "engine-ffi-diagnostics");
            // Closed until something asks for it, so a user who restores an old layout doesn't get
            // a diagnostics panel merely from the preparation.
            EXPECT_TRUE(diagnostics->isClosed());
            // The slot then surfaces the prepared dock whatever the developer switch says.
            window->openPanelByOpener("onAddKitchenSinkPanel");
            EXPECT_FALSE(diagnostics->isClosed());
        }
    }
}

TEST_F(KeyedDocksTest, ShotsBuildCatalogPanelsOpenSlotsAndDumpTheLayout) {
    auto window = freshWindow(true);
    const QStringList keys = window->shotPanelKeys();
    ASSERT_FALSE(keys.isEmpty());
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // The keys come sorted, so a run over all the shots has the same order each time, whatever
    // order the rows were registered in.
    EXPECT_EQ(keys, sorted);
    for (const QString& key : keys) {
        // The panel comes without a parent and belongs to the caller; the unique_ptr frees each
        // one before the next is built.
        std::unique_ptr<QWidget> panel(window->shotBuildPanel(key, &engine));
        ASSERT_NE(panel, nullptr) << key.toStdString();
        EXPECT_EQ(panel->parent(), nullptr);
    }
    EXPECT_EQ(window->shotBuildPanel(QStringLiteral("no-such-panel"), &engine), nullptr);
    // Shows that this road passes the dock manager by, unlike shotAddPanel below, which opens a
    // real dock and takes its body.
    EXPECT_TRUE(window->dockManager()->dockWidgetsMap().isEmpty()) << "building shots makes no dock";

    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    // The trace goes to a file named by the environment, which the whole process shares, so the
    // variable is unset again once both shots are taken.
    qputenv("QUORVANE_PANELSHOT_TRACE", trace.toUtf8());
    std::unique_ptr<QWidget> journal(window->shotAddPanel(QStringLiteral("onAddJournalPanel")));
    ASSERT_NE(journal, nullptr);
    ads::CDockWidget* journalDock = named(*window, "journal-board-panel");
    ASSERT_NE(journalDock, nullptr);
    // The body went to the caller, so the dock must let go of it; if both kept it, it would be
    // deleted twice.
    EXPECT_EQ(journalDock->widget(), nullptr) << "the dock stays in the layout, empty";

    // Opened beforehand, so the shot can't recognise its dock by its being new, as it could with
    // the journal, and has to find it by name.
    window->openPanelByOpener("onAddPositionsPanel");
    std::unique_ptr<QWidget> positions(window->shotAddPanel(QStringLiteral("onAddPositionsPanel")));
    ASSERT_NE(positions, nullptr) << "an existing dock is found by its name inside the slot's";
    EXPECT_EQ(window->shotAddPanel(QStringLiteral("onAddNoSuchPanel")), nullptr);
    qunsetenv("QUORVANE_PANELSHOT_TRACE");
    const QByteArray lines = testkit::Sandbox::readFile(trace);
    // The whole line is compared for the journal, with object name, title and the body's class.
    // Both shots' lines are in the one file, so the trace is added to and not rewritten.
    EXPECT_TRUE(
        lines.contains("add: dock='journal-board-panel' title='Journal Board' widget=quorvane::PendingPanelWidget\n"))
        << lines.constData();
    EXPECT_TRUE(lines.contains("add: dock='positions-panel'"));

    // One dock open and one closed, so the tree below has both a visible area and a dock marked as
    // closed.
    window->openPanelByOpener("onAddAccountPanel");
    named(*window, "positions-panel")->toggleView(false);
    settle();
    const QString dump = dir.filePath(QStringLiteral("dump.txt"));
    qputenv("QUORVANE_PRESETWS_DUMP", dump.toUtf8());
    window->shotDumpLayout();
    const QByteArray tree = testkit::Sandbox::readFile(dump);
    // The rule characters lie outside ASCII and the file is read as bytes, so the comparison holds
    // only if both the writer and this literal use UTF-8.
    EXPECT_TRUE(tree.startsWith("\u2500\u2500 ADS layout tree \u2500\u2500\n")) << tree.constData();
    EXPECT_TRUE(tree.contains("[splitter ")) << tree.constData();
    EXPECT_TRUE(tree.contains("positions-panel(closed)")) << tree.constData();
    EXPECT_TRUE(tree.contains("[area] vis=1")) << tree.constData();

    // A window without docks still writes its dump, with a line in place of the tree. The
    // comparison takes the whole file, so this dump must have replaced the earlier one and not
    // been added to it.
    auto hidden = freshWindow();
    hidden->shotDumpLayout();
    qunsetenv("QUORVANE_PRESETWS_DUMP");
    EXPECT_EQ(testkit::Sandbox::readFile(dump),
              QByteArray("\u2500\u2500 ADS layout tree \u2500\u2500\n(no root splitter found)\n"));
}

TEST_F(KeyedDocksTest, TurretKeysOpenTheirPanels) {
    auto window = freshWindow();
    ASSERT_NE(window->turretStrip(), nullptr);
    const std::pair<TurretStrip::Channel, const char*> presses[] = {{TurretStrip::Ship, "voice-dock"},
                                                                    {TurretStrip::Alerts, "alerts-panel"},
                                                                    {TurretStrip::Brief, "daily-briefing-panel"},
                                                                    {TurretStrip::Econ, "econ-calendar-panel"}};
    for (const auto& [channel, objectName] : presses) {
        // Emits the strip's signal directly, which tests the wiring from channel to panel and
        // leaves the painting and hit-testing of the keys out.
        emit window->turretStrip()->channelPressed(channel);
        ads::CDockWidget* dock = named(*window, objectName);
        ASSERT_NE(dock, nullptr) << objectName;
        EXPECT_FALSE(dock->isClosed()) << objectName;
        // Closed before the second press, to show that a key opens its panel each time; it would
        // also fail if a press toggled a state kept apart from the dock.
        dock->toggleView(false);
        emit window->turretStrip()->channelPressed(channel);
        EXPECT_FALSE(dock->isClosed()) << objectName << " opens again";
    }
}

TEST_F(KeyedDocksTest, LatencyMonitorCountsRoundTripsAndTradesFromTheGateway) {
    AppCore core(&engine, &dispatcher);
    // Given in lower case, while the subscription awaited below is "trades:ES", so the symbol is
    // put in capitals on its way to the gateway.
    core.symbolBus()->setSymbol(QStringLiteral("es"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    // A connection alone isn't enough: the trade sent below has to come after the subscription, so
    // the test waits until the gateway has received that frame.
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(QLatin1Char(' ')).contains(QLatin1String("trades:ES")); }, 5000));
    // The window is built over this core and so uses the feed already running. It is declared
    // after the core and destroyed before it, as it must be while it points to it.
    MainShellWindow window(&core, nullptr, true);
    ASSERT_NE(window.streamClient(), nullptr);
    window.openPanelByOpener("onAddLatencyMonitorPanel");
    ads::CDockWidget* dock = named(window, "latency-monitor-panel");
    ASSERT_NE(dock, nullptr);
    auto* monitor = qobject_cast<LatencyMonitorWindow*>(dock->widget());
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Latency"));

    EXPECT_EQ(monitor->stats().maxFeedGapSec, 0.0) << "no trade yet";
    // A single trade has to do: the feed gap must rise above zero without a second one, so the
    // monitor measures the time since the last trade and not only the time between two.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"size":3,"side":"buy"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return monitor->stats().maxFeedGapSec > 0.0; }, 4000)) << "the trade ticked";
    ASSERT_TRUE(WsGateway::waitFor([&] { return monitor->stats().count >= 1; }, 4000)) << "WebSocket pings answered";

    // The monitor came after the connection; a drop and the reconnect reach it.
    gateway.dropAll();
    // Waits until the gateway has no connection left; asked right after the drop, connected()
    // could still be speaking of the old one and the reconnect would go untested.
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() == 0; }, 3000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return monitor->connected(); }, 5000));
    // Stops the feed while window, monitor and core all still exist, so no message arrives while
    // they are being torn down at the end of the test.
    core.feed()->shutdown();
}

// Nothing is asserted: the test passes if the teardown neither crashes nor hangs with each kind of
// panel open, the window's own, the presets and the on-demand ones.
TEST_F(KeyedDocksTest, AWindowWithEveryPanelOpenClosesCleanly) {
    auto window = freshWindow();
    for (const PanelRow* row : windowRows(*window->core()))
        invoke(*window, QLatin1String(row->opener));
    for (const auto& [key, title] : MainShellWindow::pennyScanList())
        window->onOpenScannerPanel(key, title);
    for (const PanelRow& row : window->core()->panels().rows())
        if (row.place == PanelPlace::OnDemand)
            window->panelDocks()->openCatalogPanel(row.key);
    // Destroyed here rather than at the end of the scope, so the teardown is a visible step that
    // runs while the fixture still stands.
    window.reset();
}
