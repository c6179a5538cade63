// Link groups relaying symbol, crosshair and interval among the docks of one group.
#include "shell/LinkGroupManager.h"

#include "core/Theme.h"
#include "shell/SymbolBus.h"

#include <DockWidget.h>
#include <DockWidgetTab.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;

namespace {

// One panel behind a dock: records what reaches it through the relays.
struct Panel {
    std::unique_ptr<ads::CDockWidget> dock;
    QStringList symbols;
    QList<qint64> crosshairs;
    QStringList intervals;

    // The callbacks capture this, so a Panel has to stay at the address where it was built for as
    // long as its dock lives.
    Panel(LinkGroupManager* manager, const QString& name) : dock(new ads::CDockWidget(name)) {
        // The manager files groups and sync flags under the dock's object name, so the name is in
        // place before the relays go in.
        dock->setObjectName(name);
        relaySymbolToPanel(manager, dock.get(), [this](const QString& s) { symbols << s; });
        relayCrosshairToPanel(manager, dock.get(), [this](qint64 ms) { crosshairs << ms; });
        relayIntervalToPanel(manager, dock.get(), [this](const QString& i) { intervals << i; });
    }
    // Installing a relay or changing a group can itself deliver values. Tests call this afterwards
    // so that their checks see just what a later publish sends.
    void reset() {
        symbols.clear();
        crosshairs.clear();
        intervals.clear();
    }
};

// A panel receives this value when its group's crosshair is cleared, and also when it joins a
// group that has none.
constexpr qint64 kNone = LinkGroupManager::kNoCrosshair;

} // namespace

// A dock that was never assigned counts as group 1 and follows the bus. Group 2 keeps its own
// symbol, and group 0 means unlinked.
TEST(LinkGroups, SymbolsReachOnlyTheirGroup) {
    SymbolBus bus;
    LinkGroupManager manager(&bus);
    Panel unassigned(&manager, "chart#1");
    Panel green(&manager, "chart#2");
    Panel unlinked(&manager, "dom#1");
    applyLinkGroup(&manager, green.dock.get(), 2);
    applyLinkGroup(&manager, unlinked.dock.get(), 0);
    unassigned.reset();
    green.reset();
    unlinked.reset();

    bus.setSymbol(" es ");
    EXPECT_EQ(unassigned.symbols, QStringList{"ES"});
    EXPECT_TRUE(green.symbols.isEmpty());
    EXPECT_TRUE(unlinked.symbols.isEmpty());

    bus.clear();
    EXPECT_EQ(unassigned.symbols, QStringList{"ES"}) << "an empty global symbol is not pushed to panels";
    // The bus was emptied just before, so the same symbol counts as a change again and is
    // delivered a second time.
    bus.setSymbol("ES");
    EXPECT_EQ(unassigned.symbols, (QStringList{"ES", "ES"}));
    // Cut back to one entry so that the check after the group 2 publishes shows they added nothing
    // here.
    unassigned.symbols = QStringList{"ES"};

    QSignalSpy spy(&manager, &LinkGroupManager::groupSymbolChanged);
    manager.publish(2, "  nq ");
    // The first text was trimmed and upper-cased to "NQ", so this one equals the stored symbol and
    // raises no second signal.
    manager.publish(2, "NQ");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toString(), "NQ");
    EXPECT_EQ(green.symbols, QStringList{"NQ"});
    EXPECT_EQ(unassigned.symbols, QStringList{"ES"});

    // Publishes into group 0 reach nobody and store nothing.
    manager.publish(0, "CL");
    manager.publish(-1, "CL");
    // Group 4 is a valid group, but the text is blank once trimmed, so it is dropped like the
    // publishes to 0 and -1.
    manager.publish(4, "   ");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(unlinked.symbols.isEmpty());
    EXPECT_FALSE(manager.groupSymbols.contains(0));
}

// Group 1 keeps no symbol apart from the bus: publishing to it sets the bus, and reading it
// returns what the bus holds.
TEST(LinkGroups, GroupOneIsTheGlobalSymbol) {
    SymbolBus bus;
    LinkGroupManager manager(&bus);
    manager.publish(1, "aapl");
    EXPECT_EQ(bus.symbol(), "AAPL");
    EXPECT_EQ(manager.symbolForGroup(1), "AAPL");
    // The bus's canonical spelling applies on this path too, so the exchange-style pair comes back
    // as "BTC-PERP".
    manager.publish(1, "btcusdt");
    EXPECT_EQ(bus.symbol(), "BTC-PERP");

    QSignalSpy busSpy(&bus, &SymbolBus::symbolChanged);
    manager.publish(1, "BTC-PERP");
    EXPECT_EQ(busSpy.count(), 0);

    // Without a bus, group 1 has nowhere to keep a symbol, so the publish raises no signal and the
    // group reads as empty.
    LinkGroupManager busless(nullptr);
    QSignalSpy spy(&busless, &LinkGroupManager::groupSymbolChanged);
    busless.publish(1, "ES");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(busless.symbolForGroup(1).isEmpty());
}

// Each panel publishes what it receives back into its own group. This ends only because the
// manager stores the symbol before signalling and ignores a publish equal to the stored one.
TEST(LinkGroups, PanelsEchoingTheirSymbolBackEndTheLoop) {
    SymbolBus bus;
    LinkGroupManager manager(&bus);
    auto a = std::make_unique<ads::CDockWidget>("a");
    auto b = std::make_unique<ads::CDockWidget>("b");
    a->setObjectName("a");
    b->setObjectName("b");
    int calls = 0;
    for (ads::CDockWidget* dock : {a.get(), b.get()}) {
        relaySymbolToPanel(&manager, dock, [&manager, &calls, dock](const QString& s) {
            ++calls;
            // The group is looked up at each call, so the echo goes to the group the dock is in
            // now, not the one it had when the relay was installed.
            manager.publish(manager.groupOf(dock->objectName()), s);
        });
    }
    applyLinkGroup(&manager, a.get(), 5);
    applyLinkGroup(&manager, b.get(), 5);
    manager.publish(5, "gc");
    // One call for each dock: both receive "GC", and both echoes match the stored symbol and stop
    // there.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(manager.symbolForGroup(5), "GC");

    calls = 0;
    // Both docks are in group 5 here, so this reaches neither. The single call counted below comes
    // from moving a to group 1, whose echo finds "ZN" already on the bus.
    bus.setSymbol("zn");
    applyLinkGroup(&manager, a.get(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bus.symbol(), "ZN");
}

TEST(LinkGroups, MovingADockPushesTheNewGroupsSymbol) {
    SymbolBus bus;
    LinkGroupManager manager(&bus);
    Panel p(&manager, "chart#7");
    manager.publish(3, "CL");
    p.reset();
    applyLinkGroup(&manager, p.dock.get(), 3);
    EXPECT_EQ(p.symbols, QStringList{"CL"});
    // Group 3 has a symbol but no crosshair. Joining still delivers the empty value, so a line
    // from the former group does not linger.
    EXPECT_EQ(p.crosshairs, QList<qint64>{kNone});
    applyLinkGroup(&manager, p.dock.get(), 6);
    // Group 6 has no symbol yet, so nothing is pushed and the panel keeps "CL".
    EXPECT_EQ(p.symbols, QStringList{"CL"});
    EXPECT_EQ(p.dock->tabWidget()->property("linkGroup").toInt(), 6);
    EXPECT_EQ(manager.dockGroups.value("chart#7"), 6);
}

// Valid groups run from 0 to 7. Numbers on either side are refused without a signal, and the dock
// keeps reading as group 1.
TEST(LinkGroups, AssignOutsideTheGroupsChangesNothing) {
    LinkGroupManager manager(nullptr);
    QSignalSpy spy(&manager, &LinkGroupManager::dockGroupChanged);
    manager.assign("x", 8);
    manager.assign("x", -1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(manager.groupOf("x"), 1);
    manager.assign("x", 4);
    manager.assign("x", 4);
    // Unlike a repeated publish, a repeated assign to the same group signals again, so the two
    // calls count as two.
    EXPECT_EQ(spy.count(), 2);
}

TEST(LinkGroups, CrosshairsWithinOneGroup) {
    LinkGroupManager manager(nullptr);
    // Published before any panel exists: the manager keeps the position, and docks that join group
    // 2 later receive it.
    manager.publishCrosshair(2, 1700000000000);
    Panel a(&manager, "fp#1");
    Panel b(&manager, "fp#2");
    Panel other(&manager, "fp#3");
    EXPECT_EQ(a.crosshairs, QList<qint64>{kNone});
    applyLinkGroup(&manager, a.dock.get(), 2);
    applyLinkGroup(&manager, b.dock.get(), 2);
    EXPECT_EQ(a.crosshairs, (QList<qint64>{kNone, 1700000000000}));
    a.reset();
    b.reset();
    other.reset();

    QSignalSpy spy(&manager, &LinkGroupManager::crosshairChanged);
    manager.publishCrosshair(2, 1700000060000);
    manager.publishCrosshair(2, 1700000060000);
    manager.clearCrosshair(2);
    manager.clearCrosshair(2);
    manager.publishCrosshair(0, 5);
    // Two signals from five calls: the new position and the first clear. The repeated position,
    // the second clear and the publish to group 0 change nothing.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(a.crosshairs, (QList<qint64>{1700000060000, kNone}));
    EXPECT_EQ(b.crosshairs, a.crosshairs);
    EXPECT_TRUE(other.crosshairs.isEmpty());

    // Unlinking a dock also sends the empty value, so it is not left showing a crosshair that no
    // longer moves.
    applyLinkGroup(&manager, other.dock.get(), 0);
    EXPECT_EQ(other.crosshairs, QList<qint64>{kNone});
}

// The sync flag belongs to the dock, not the group, and starts off. Intervals reach a dock only
// while its flag is on.
TEST(LinkGroups, IntervalsOnlyWithTheSyncFlag) {
    LinkGroupManager manager(nullptr);
    Panel p(&manager, "chart#3");
    Panel q(&manager, "chart#4");
    applyLinkGroup(&manager, p.dock.get(), 4);
    applyLinkGroup(&manager, q.dock.get(), 4);

    QSignalSpy syncSpy(&manager, &LinkGroupManager::dockSyncTfChanged);
    manager.setSyncTf("chart#3", false);
    // The flag was already off, so setting it to false is no change and is not signalled.
    EXPECT_EQ(syncSpy.count(), 0);

    manager.publishInterval(4, "5m");
    EXPECT_TRUE(p.intervals.isEmpty());
    manager.setSyncTf("chart#3", true);
    EXPECT_EQ(syncSpy.count(), 1);
    EXPECT_TRUE(p.intervals.isEmpty()) << "turning sync on pushes nothing by itself";

    QSignalSpy spy(&manager, &LinkGroupManager::intervalChanged);
    manager.publishInterval(4, "15m");
    manager.publishInterval(4, "15m");
    manager.publishInterval(4, "");
    manager.publishInterval(0, "1h");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(p.intervals, QStringList{"15m"});
    EXPECT_TRUE(q.intervals.isEmpty());

    // Nobody is in group 7 yet, but the interval is kept. Then p receives it on joining because
    // its flag came along, while q, with its flag off, does not.
    manager.publishInterval(7, "1D");
    applyLinkGroup(&manager, p.dock.get(), 7);
    EXPECT_EQ(p.intervals, (QStringList{"15m", "1D"}));
    applyLinkGroup(&manager, q.dock.get(), 7);
    EXPECT_TRUE(q.intervals.isEmpty());
}

TEST(LinkGroups, RelaysEndWithTheDock) {
    LinkGroupManager manager(nullptr);
    int calls = 0;
    {
        ads::CDockWidget dock("gone");
        dock.setObjectName("gone");
        applyLinkGroup(&manager, &dock, 2);
        relaySymbolToPanel(&manager, &dock, [&calls](const QString&) { ++calls; });
    }
    // The dock has been destroyed by now, and its relay with it. A relay that outlived the dock
    // would raise the count here.
    manager.publish(2, "ES");
    EXPECT_EQ(calls, 0);
    // Null arguments are ignored.
    applyLinkGroup(nullptr, nullptr, 2);
    relaySymbolToPanel(&manager, nullptr, [](const QString&) {});
    installLinkGroupSelector(nullptr, nullptr);
}

TEST(LinkGroups, SelectorMenuAssignsAndFollowsTheGroup) {
    LinkGroupManager manager(nullptr);
    ads::CDockWidget dock("Footprint");
    dock.setObjectName("footprint#1");
    installLinkGroupSelector(&manager, &dock);
    const QList<QAction*> actions = dock.titleBarActions();
    ASSERT_EQ(actions.size(), 1);
    QAction* button = actions.front();
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);

    QAction* blue = nullptr;
    QAction* sync = nullptr;
    int checked = -1;
    for (QAction* a : menu->actions()) {
        // Entries that carry data are the group choices, and the data is the group number.
        if (a->data().isValid() && a->isChecked())
            checked = a->data().toInt();
        if (a->text() == "Blue")
            blue = a;
        if (a->text() == "Sync timeframe within group")
            sync = a;
    }
    EXPECT_EQ(checked, 1);
    ASSERT_TRUE(blue && sync);
    blue->trigger();
    EXPECT_EQ(manager.groupOf("footprint#1"), 4);
    // The title-bar button shows the swatch of the current group, so choosing "Blue" recolours its
    // icon to group 4. The sample is taken from the middle of the 12 by 12 icon.
    EXPECT_EQ(button->icon().pixmap(12, 12).toImage().pixelColor(6, 6), kLinkGroup[4]);

    sync->trigger();
    EXPECT_TRUE(manager.syncTfOf("footprint#1"));

    manager.assign("footprint#1", 6);
    manager.setSyncTf("footprint#1", false);
    // The group and the flag were changed on the manager, not through the menu. Its check marks
    // are brought up to date when it is about to show, so the signal is raised by hand instead of
    // opening it.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->data().isValid())
            EXPECT_EQ(a->isChecked(), a->data().toInt() == 6) << a->text().toStdString();
    }
    EXPECT_FALSE(sync->isChecked());
}

TEST(LinkGroups, Swatches) {
    const QImage dot = linkSwatch(3).toImage();
    EXPECT_EQ(dot.size(), QSize(12, 12));
    EXPECT_EQ(dot.pixelColor(6, 6), kLinkGroup[3]);
    // A transparent corner with a coloured middle shows that the swatch is a round dot, not a
    // filled square.
    EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0);
    const QImage ring = linkSwatch(0).toImage();
    EXPECT_EQ(ring.pixelColor(6, 6).alpha(), 0) << "group 0 is a hollow ring";
    // This pixel lies on the ring's left edge, which proves that the swatch is hollow and not
    // simply empty.
    EXPECT_GT(ring.pixelColor(2, 6).alpha(), 0);
}
