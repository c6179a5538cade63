// The tabs of a dock area across a quit and a new start of the real window on the same settings:
// the tab the trader brought to the front stays in front, and the tabs keep the order he dragged
// them into.
#include <QApplication>
#include <QTest>

#include <DockAreaTabBar.h>
#include <DockAreaTitleBar.h>
#include <DockAreaWidget.h>
#include <DockWidget.h>
#include <DockWidgetTab.h>

#include <gtest/gtest.h>

#include "Deadlines.h"
#include "ShownTerminal.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "shell/ShellHost.h"

using namespace quorvane;

namespace {

class DockTabsRestart : public testkit::TerminalFixture {};

using Terminal = apptest::ShownTerminal;

// The object names of an area's docks in their tab order, and the one in front.
struct Tabs {
    QStringList order;
    QString front;
};

Tabs tabsOf(ads::CDockAreaWidget* area) {
    Tabs t;
    for (int i = 0; i < area->dockWidgetsCount(); ++i)
        t.order << area->dockWidget(i)->objectName();
    if (ads::CDockWidget* front = area->currentDockWidget())
        t.front = front->objectName();
    return t;
}

} // namespace

TEST_F(DockTabsRestart, TheTabInFrontAndTheTabOrderComeBack) {
    Tabs arranged;
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ads::CDockWidget* banks = first.dock("CentralBank");
        ads::CDockWidget* wire = first.dock("Regulatory");
        ASSERT_TRUE(banks && wire);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return banks->dockAreaWidget() && banks->dockAreaWidget() == wire->dockAreaWidget(); },
            testkit::kMustHappenMs))
            << "the opening desk tabs the regulatory wire onto the central banks";
        ads::CDockAreaWidget* area = banks->dockAreaWidget();
        const Tabs opening = tabsOf(area);
        ASSERT_EQ(opening.order.indexOf(banks->objectName()), 0);
        // The wire's tab dragged before the banks' and left in front. The tab moves under the
        // mouse: each point is taken where the tab stands then.
        ads::CDockWidgetTab* tab = wire->tabWidget();
        const QPoint from = tab->mapToGlobal(tab->rect().center());
        const QPoint to = banks->tabWidget()->mapToGlobal(QPoint(4, tab->rect().center().y()));
        QTest::mousePress(tab, Qt::LeftButton, Qt::NoModifier, tab->mapFromGlobal(from));
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(tab, tab->mapFromGlobal(from + (to - from) * step / 8));
        QTest::mouseRelease(tab, Qt::LeftButton, Qt::NoModifier, tab->mapFromGlobal(to));
        QApplication::processEvents();
        arranged = tabsOf(area);
        ASSERT_EQ(arranged.order.indexOf(wire->objectName()), 0) << arranged.order.join(u' ').toStdString();
        ASSERT_EQ(arranged.front, wire->objectName());
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    ads::CDockWidget* banks = second.dock("CentralBank");
    ASSERT_TRUE(banks);
    ASSERT_TRUE(QTest::qWaitFor([&] { return banks->dockAreaWidget() != nullptr; }, testkit::kMustHappenMs));
    const Tabs back = tabsOf(banks->dockAreaWidget());
    EXPECT_EQ(back.order, arranged.order);
    EXPECT_EQ(back.front, arranged.front);
    second.window->close();
}
