// Colour link groups on the desk a trader opens: every linkable panel offers the link menu in
// its title bar, also one built only when first shown; and across a quit and a new start on the
// same settings the docks put in a group come back in it, and so does the symbol the group was
// on, so the panels of the group show that symbol again rather than each its own start-up one;
// what a panel holds of its own, a symbol out of every group or the chart's timeframe, comes
// back too.
#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QVariant>

#include <DockAreaTitleBar.h>
#include <DockAreaWidget.h>
#include <DockWidget.h>
#include <DockWidgetTab.h>
#include <DockManager.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include <memory>

#include "Deadlines.h"
#include "HttpService.h"
#include "ModalAnswers.h"
#include "ShellWindows.h"
#include "ShownTerminal.h"
#include "SplitterDrag.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "chart/ChartCanvasV3.h"
#include "chart/grid/ChartGridPanel.h"
#include "chart/menus/ChartContextMenu.h"
#include "core/Translation.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

class LinkGroupDeskTest : public TerminalFixture {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        TerminalFixture::TearDown();
    }
};

using Terminal = apptest::ShownTerminal;

// The link button the dock's area shows in its title bar while the dock is the current tab.
QToolButton* linkButton(ads::CDockWidget* dock) {
    ads::CDockAreaWidget* area = dock ? dock->dockAreaWidget() : nullptr;
    if (!area || area->currentDockWidget() != dock)
        return nullptr;
    for (QToolButton* b : area->titleBar()->findChildren<QToolButton*>())
        if (b->isVisible() && b->defaultAction() && b->defaultAction()->menu() &&
            !b->defaultAction()->menu()->actions().isEmpty() &&
            b->defaultAction()->menu()->actions().constFirst()->data() == QVariant(0)) // "None" first
            return b;
    return nullptr;
}

// The group picked from the dock's title-bar link menu, as the trader picks it.
bool pickGroupFromTitleBar(ads::CDockWidget* dock, int group) {
    QToolButton* button = linkButton(dock);
    if (!button)
        return false;
    QMenu* menu = button->defaultAction()->menu();
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->data().isValid() && a->data().toInt() == group) {
            a->trigger();
            return true;
        }
    return false;
}

bool titleShows(ads::CDockWidget* dock, const char* symbol) {
    return dock && dock->windowTitle().endsWith(QStringLiteral(" \u00B7 ") + QLatin1String(symbol));
}

// Types `typed` into the footprint's own symbol picker, opened from its symbol chip.
void pickInFootprint(FootprintV2Window* footprint, const char* typed) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !footprint->symbolRect().isEmpty(); }, testkit::kMustHappenMs));
    apptest::ModalAnswers answers({[typed](QDialog* dialog) {
        QLineEdit* input = dialog->findChild<QLineEdit*>();
        ASSERT_NE(input, nullptr);
        QTest::keyClicks(input, QLatin1String(typed));
        QTest::keyClick(input, Qt::Key_Return);
    }});
    const QPointF at = footprint->symbolRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, footprint->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(footprint, &press);
    ASSERT_EQ(answers.titles.size(), 1) << "the symbol chip opens the picker";
}

// Toasts that stay up for the whole test, whatever a loaded machine makes of its pace.
struct LongToasts {
    LongToasts() { ToastManager::instance().setLifetimes(600000, 600000); }
    ~LongToasts() {
        ToastManager::instance().setLifetimes(ToastManager::kShortLifetimeMs, ToastManager::kLongLifetimeMs);
    }
    LongToasts(const LongToasts&) = delete;
    LongToasts& operator=(const LongToasts&) = delete;
};

bool toastSays(const QString& text) {
    for (ToastWidget* card : ToastManager::instance().cards())
        for (const QLabel* label : card->findChildren<QLabel*>())
            if (label->text().contains(text))
                return true;
    return false;
}

} // namespace

TEST_F(LinkGroupDeskTest, AGroupComesBackOnItsSymbolAfterAQuitAndANewStart) {
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ads::CDockWidget* chart = first.dock("ChartCanvasV3");
        ASSERT_NE(chart, nullptr);
        first.core->symbolBus()->setSymbol(QStringLiteral("SPY"));
        ASSERT_TRUE(pickGroupFromTitleBar(chart, 4)) << "the chart's title bar offers the link menu";
        // A row clicked in a Blue feed publishes to Blue, as publishRowClicks does.
        first.core->linkGroups()->publish(4, QStringLiteral(" nvda "));
        ASSERT_TRUE(titleShows(chart, "NVDA")) << chart->windowTitle().toStdString();
        first.core->symbolBus()->setSymbol(QStringLiteral("QQQ"));
        ASSERT_TRUE(titleShows(chart, "NVDA")) << "Blue does not follow the global symbol";
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    LinkGroupManager* groups = second.core->linkGroups();
    ads::CDockWidget* chart = second.dock("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(groups->groupOf(chart->objectName()), 4);
    EXPECT_EQ(second.core->symbolBus()->symbol(), QStringLiteral("QQQ"));
    EXPECT_EQ(groups->symbolForGroup(4), QStringLiteral("NVDA")) << "the group's symbol was lost";
    EXPECT_TRUE(titleShows(chart, "NVDA")) << chart->windowTitle().toStdString();
}

// Right-clicks the middle of the chart and takes `entry` from its menu, or from its submenu
// `submenu` when one is named.
bool pickFromChartMenu(ChartCanvasV3* chart, const char* submenu, const char* entry) {
    QAction* chosen = nullptr;
    ChartContextMenu::setExecHookForTest([&](QMenu& menu) {
        for (QAction* a : menu.actions()) {
            if (!submenu && a->text() == QString::fromUtf8(entry))
                chosen = a;
            if (submenu && a->menu() && a->text() == QString::fromUtf8(submenu))
                for (QAction* inner : a->menu()->actions())
                    if (inner->text() == QString::fromUtf8(entry))
                        chosen = inner;
        }
        return chosen;
    });
    const QPoint at(chart->width() / 2, chart->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
    QApplication::sendEvent(chart, &event);
    ChartContextMenu::setExecHookForTest({});
    return chosen != nullptr;
}

// The chart in Blue on NVDA: the trader sets another symbol from the chart's own menu. The chart
// leaves Blue, as the footprint leaves its group on its own pick; its swatch no longer claims
// Blue, and Blue's next symbol does not take the pick back.
TEST_F(LinkGroupDeskTest, TheChartsOwnSymbolPickTakesItOutOfItsGroup) {
    Terminal desk(&engine, &dispatcher);
    ads::CDockWidget* dock = desk.dock("ChartCanvasV3");
    ASSERT_NE(dock, nullptr);
    auto* chart = dock->findChild<ChartCanvasV3*>();
    ASSERT_NE(chart, nullptr);
    LinkGroupManager* groups = desk.core->linkGroups();
    ASSERT_TRUE(pickGroupFromTitleBar(dock, 4));
    groups->publish(4, QStringLiteral("NVDA"));
    ASSERT_TRUE(titleShows(dock, "NVDA")) << dock->windowTitle().toStdString();

    apptest::ModalAnswers answers({[](QDialog* dialog) {
        QLineEdit* input = dialog->findChild<QLineEdit*>();
        ASSERT_NE(input, nullptr);
        QTest::keyClicks(input, QStringLiteral("gc"));
        QTest::keyClick(input, Qt::Key_Return);
    }});
    ASSERT_TRUE(pickFromChartMenu(chart, nullptr, "Set Symbol\u2026"));
    ASSERT_EQ(answers.titles.size(), 1) << "the chart's picker opened";
    const QString picked = chart->symbol();
    ASSERT_EQ(picked, QStringLiteral("GC")) << "the pick switched the chart";
    EXPECT_EQ(groups->groupOf(dock->objectName()), 0);
    EXPECT_EQ(dock->tabWidget()->property("linkGroup"), QVariant(0)) << "the tab's colour still claims Blue";
    EXPECT_EQ(groups->symbolForGroup(4), QStringLiteral("NVDA")) << "the chart's pick was published to Blue";
    groups->publish(4, QStringLiteral("AMD"));
    EXPECT_EQ(chart->symbol(), picked) << "Blue took the pick back";
}

// A panel out of every group ("None") shows a symbol of its own: the footprint the trader
// picked GC on in its own picker, the chart taken out of Amber while on SPY. Across a quit and
// a new start each comes back on it, not on its start-up symbol or the window's.
TEST_F(LinkGroupDeskTest, APanelsOwnSymbolOutOfEveryGroupComesBackAfterAQuitAndANewStart) {
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        first.core->symbolBus()->setSymbol(QStringLiteral("SPY"));
        ads::CDockWidget* chart = first.dock("ChartCanvasV3");
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(pickGroupFromTitleBar(chart, 0));
        ads::CDockWidget* dock = first.shown("FootprintV2", "quorvane::FootprintV2Window");
        ASSERT_NE(dock, nullptr);
        pickInFootprint(qobject_cast<FootprintV2Window*>(dock->widget()), " gc ");
        ASSERT_EQ(first.core->linkGroups()->groupOf(dock->objectName()), 0) << "the own pick leaves the group";
        first.core->symbolBus()->setSymbol(QStringLiteral("QQQ"));
        ASSERT_TRUE(titleShows(chart, "SPY")) << chart->windowTitle().toStdString();
        ASSERT_TRUE(titleShows(dock, "GC")) << dock->windowTitle().toStdString();
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    EXPECT_EQ(second.core->symbolBus()->symbol(), QStringLiteral("QQQ"));
    ads::CDockWidget* chart = second.dock("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(second.core->linkGroups()->groupOf(chart->objectName()), 0);
    EXPECT_TRUE(titleShows(chart, "SPY")) << chart->windowTitle().toStdString();
    ads::CDockWidget* dock = second.shown("FootprintV2", "quorvane::FootprintV2Window");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(second.core->linkGroups()->groupOf(dock->objectName()), 0);
    auto* footprint = qobject_cast<FootprintV2Window*>(dock->widget());
    ASSERT_NE(footprint, nullptr);
    EXPECT_EQ(footprint->symbol(), QStringLiteral("GC"));
    EXPECT_TRUE(titleShows(dock, "GC")) << dock->windowTitle().toStdString();
}

// The trader picks 1h from the chart's own menu while the window stays on its timeframe; after a
// quit and a new start the chart is on 1h still, not on the window's.
TEST_F(LinkGroupDeskTest, TheChartsOwnTimeframeComesBackAfterAQuitAndANewStart) {
    const auto canvasOf = [](const Terminal& t) {
        ads::CDockWidget* dock = t.dock("ChartCanvasV3");
        return dock ? dock->findChild<ChartCanvasV3*>() : nullptr;
    };
    QString windowTimeframe;
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ChartCanvasV3* chart = canvasOf(first);
        ASSERT_NE(chart, nullptr);
        windowTimeframe = first.core->timeframeBus()->timeframe();
        ASSERT_NE(windowTimeframe, QStringLiteral("1h"));
        ASSERT_TRUE(pickFromChartMenu(chart, "Timeframe", "1h")) << "the chart's menu offers its timeframes";
        ASSERT_EQ(chart->timeframe(), QStringLiteral("1h"));
        ASSERT_EQ(first.core->timeframeBus()->timeframe(), windowTimeframe) << "the chart's own pick";
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    ChartCanvasV3* chart = canvasOf(second);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(second.core->timeframeBus()->timeframe(), windowTimeframe);
    EXPECT_EQ(chart->timeframe(), QStringLiteral("1h"));
}

// A timeframe no feed serves ("7 weeks") reaching a chart: from a stored desk (hand-edited, or
// left by a build that knew other timeframes), or as a voice request or command hands it to the
// window's timeframe. The chart never asks the service for it and stays on the timeframe it
// had, and the trader is told; the timeframes the chart's own menu makes stay accepted.
TEST_F(LinkGroupDeskTest, ATimeframeNoFeedServesLeavesTheChartOnItsOwnAndIsSaid) {
    testkit::HttpService service;
    ASSERT_TRUE(world.serveBackend(service));
    const auto canvasOf = [](const Terminal& t) {
        ads::CDockWidget* dock = t.dock("ChartCanvasV3");
        return dock ? dock->findChild<ChartCanvasV3*>() : nullptr;
    };
    const auto extraCanvas = [](const Terminal& t) -> ChartCanvasV3* {
        for (const ExtraPanel& r : t.window->panelDocks()->extraPanels().records())
            if (auto* chart = r.dock ? r.dock->findChild<ChartCanvasV3*>() : nullptr)
                return chart;
        return nullptr;
    };
    const auto askedFor = [&service](const QString& timeframe) {
        for (const auto& r : service.requestsFor(QStringLiteral("/api/chart")))
            if (r.queryItem(QStringLiteral("resolution")) == timeframe)
                return true;
        return false;
    };
    const LongToasts toasts;
    QString windowTimeframe;
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        windowTimeframe = first.core->timeframeBus()->timeframe();
        ASSERT_TRUE(pickFromChartMenu(canvasOf(first), "Timeframe", "1h"));
        ASSERT_TRUE(first.window->openPanelByOpener("onAddAnotherChartV3"));
        ASSERT_TRUE(pickFromChartMenu(extraCanvas(first), "Timeframe", "1h"));
        first.window->close();
    }
    {
        QSettings store;
        store.setValue(QStringLiteral("chartV3/timeframe"), QStringLiteral("7 weeks"));
        QString extras = store.value(QStringLiteral("workspace/extra_panels")).toString();
        ASSERT_TRUE(extras.contains(QStringLiteral("\"timeframe\":\"1h\"")));
        store.setValue(
            QStringLiteral("workspace/extra_panels"),
            extras.replace(QStringLiteral("\"timeframe\":\"1h\""), QStringLiteral("\"timeframe\":\"7 weeks\"")));
    }
    auto second = std::make_unique<Terminal>(&engine, &dispatcher);
    ChartCanvasV3* chart = canvasOf(*second);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->timeframe(), windowTimeframe) << "the stored text left the chart on the window's timeframe";
    ASSERT_NE(extraCanvas(*second), nullptr);
    EXPECT_EQ(extraCanvas(*second)->timeframe(), windowTimeframe);
    ASSERT_TRUE(QTest::qWaitFor([&] { return askedFor(chart->timeframe()); }, testkit::kMustHappenMs));
    EXPECT_FALSE(askedFor(QStringLiteral("7 weeks")));
    EXPECT_TRUE(
        toastSays(QStringLiteral("\"7 weeks\" is no timeframe a chart can show - staying on %1").arg(windowTimeframe)));

    // Handed to the window's timeframe, as the voice desk hands a request's timeframe.
    ASSERT_TRUE(pickFromChartMenu(chart, "Timeframe", "4h"));
    TimeframeBus* bus = second->core->timeframeBus();
    bus->setTimeframe(QStringLiteral("7 weeks"));
    EXPECT_EQ(bus->timeframe(), windowTimeframe);
    EXPECT_EQ(chart->timeframe(), QStringLiteral("4h"));
    EXPECT_EQ(second->window->statusBar()->currentMessage(),
              QStringLiteral("\"7 weeks\" is no timeframe a chart can show - staying on %1").arg(windowTimeframe));

    // What a chart is handed by a stored desk, a link or a command, from the chart's 4h.
    struct Case {
        const char* given;
        const char* shown; // what the chart is on after it
    };
    const Case cases[] = {
        {"7 weeks", "4h"},  {"7W", "4h"},     {"45x", "4h"},    {"0m", "4h"},       {"25h", "4h"},
        {"045m", "4h"},     {"R0", "4h"},     {"S0", "4h"},     {"S4000", "4h"},    {"T1.5", "4h"},
        {"PF0", "4h"},      {"PF1x11", "4h"}, {"1d", "1D"},     {"45m", "45m"},     {"2h", "2h"},
        {"1440m", "1440m"}, {"3m", "3m"},     {"1mn", "1MN"},   {"1w", "1W"},       {"R2.5", "R2.5"},
        {"K1", "K1"},       {"S5", "S5"},     {"T500", "T500"}, {"PF1x3", "PF1x3"}, {"VOL", "VOL"},
    };
    for (const Case& c : cases) {
        chart->setTimeframe(QStringLiteral("4h"));
        chart->setTimeframe(QString::fromLatin1(c.given));
        EXPECT_EQ(chart->timeframe(), QLatin1String(c.shown)) << c.given;
    }
    second->window->close();
    second.reset();
    EXPECT_FALSE(
        QSettings().value(QStringLiteral("workspace/extra_panels")).toString().contains(QStringLiteral("7 weeks")))
        << "the extra chart's entry kept the text it refused";
}

// Two more charts beside the first, one on 1h and one on 4h from each chart's own menu: after a
// quit and a new start each comes back on its own timeframe, not on the window's.
TEST_F(LinkGroupDeskTest, ExtraChartsKeepTheirOwnTimeframesAfterAQuitAndANewStart) {
    const auto extraCanvases = [](const Terminal& t) {
        QList<ChartCanvasV3*> out;
        for (const ExtraPanel& r : t.window->panelDocks()->extraPanels().records())
            if (auto* chart = r.dock ? r.dock->findChild<ChartCanvasV3*>() : nullptr)
                out.append(chart);
        return out;
    };
    const char* const picked[] = {"1h", "4h"};
    QString windowTimeframe;
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        windowTimeframe = first.core->timeframeBus()->timeframe();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(first.window->openPanelByOpener("onAddAnotherChartV3"));
        const QList<ChartCanvasV3*> charts = extraCanvases(first);
        ASSERT_EQ(charts.size(), 2);
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(QString::fromLatin1(picked[i]), windowTimeframe);
            ASSERT_TRUE(pickFromChartMenu(charts[i], "Timeframe", picked[i]));
            ASSERT_EQ(charts[i]->timeframe(), QLatin1String(picked[i]));
        }
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    EXPECT_EQ(second.core->timeframeBus()->timeframe(), windowTimeframe);
    const QList<ChartCanvasV3*> charts = extraCanvases(second);
    ASSERT_EQ(charts.size(), 2) << "the extra charts came back";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(charts[i]->timeframe(), QLatin1String(picked[i])) << "extra chart " << i;
}

// An extra chart that never had a timeframe picked on it keeps the one it took. Opened while the
// window is on 5m it takes 5m; the window then goes to 1h and the chart stays: after a quit and a
// new start it is on 5m, not on the window's. Put on 1m from its own menu (the window's timeframe
// at every start) it comes back on 1m, which it then takes without a change, and the quit after
// that still writes 1m for it.
TEST_F(LinkGroupDeskTest, AnExtraChartKeepsTheTimeframeItTookWithoutAPickOnIt) {
    const auto extraCanvas = [](const Terminal& t) -> ChartCanvasV3* {
        for (const ExtraPanel& r : t.window->panelDocks()->extraPanels().records())
            if (auto* chart = r.dock ? r.dock->findChild<ChartCanvasV3*>() : nullptr)
                return chart;
        return nullptr;
    };
    QString windowTimeframe;
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        windowTimeframe = first.core->timeframeBus()->timeframe();
        ASSERT_NE(windowTimeframe, QStringLiteral("5m"));
        first.core->timeframeBus()->setTimeframe(QStringLiteral("5m"));
        ASSERT_TRUE(first.window->openPanelByOpener("onAddAnotherChartV3"));
        ASSERT_NE(extraCanvas(first), nullptr);
        ASSERT_EQ(extraCanvas(first)->timeframe(), QStringLiteral("5m"));
        first.core->timeframeBus()->setTimeframe(QStringLiteral("1h"));
        ASSERT_EQ(extraCanvas(first)->timeframe(), QStringLiteral("5m")) << "an extra chart keeps its own";
        first.window->close();
    }
    {
        Terminal second(&engine, &dispatcher);
        ASSERT_EQ(second.core->timeframeBus()->timeframe(), windowTimeframe);
        ASSERT_NE(extraCanvas(second), nullptr) << "the extra chart came back";
        EXPECT_EQ(extraCanvas(second)->timeframe(), QStringLiteral("5m"));
        ASSERT_TRUE(pickFromChartMenu(extraCanvas(second), "Timeframe", windowTimeframe.toLatin1().constData()));
        second.window->close();
    }
    {
        Terminal third(&engine, &dispatcher);
        ASSERT_NE(extraCanvas(third), nullptr);
        EXPECT_EQ(extraCanvas(third)->timeframe(), windowTimeframe);
        third.window->close();
    }
    EXPECT_TRUE(QSettings()
                    .value(QStringLiteral("workspace/extra_panels"))
                    .toString()
                    .contains(QStringLiteral("\"timeframe\":\"%1\"").arg(windowTimeframe)))
        << "the chart's timeframe is kept at the quit after it came back on it";
}

namespace {

ChartGridPanel* gridOf(ads::CDockWidget* dock) {
    return dock ? qobject_cast<ChartGridPanel*>(dock->widget()) : nullptr;
}

ChartCanvasV3* gridPane(ChartGridPanel* grid, int i) { return dynamic_cast<ChartCanvasV3*>(grid->pane(i)); }

// Types `typed` into the picker the pane's "Set Symbol…" opens.
bool pickPaneSymbol(ChartCanvasV3* pane, const char* typed) {
    apptest::ModalAnswers answers({[typed](QDialog* dialog) {
        QLineEdit* input = dialog->findChild<QLineEdit*>();
        ASSERT_NE(input, nullptr);
        QTest::keyClicks(input, QLatin1String(typed));
        QTest::keyClick(input, Qt::Key_Return);
    }});
    return pickFromChartMenu(pane, nullptr, "Set Symbol\u2026") && answers.titles.size() == 1;
}

} // namespace

// The chart grid on its 3x2 template: the trader sets CL on one pane and GC on another from each
// pane's own menu (each pick also moves the grid's group, Amber), puts a third pane on 1h, and
// then clicks a fourth pane to look at it. After a quit and a new start every pane is where the
// trader left it: the panes keep their own symbols and timeframe, and the group's symbol does not
// land on the pane the trader clicked last.
TEST_F(LinkGroupDeskTest, TheChartGridsPanesComeBackAsTheTraderLeftThem) {
    QStringList symbols;
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ChartGridPanel* grid = gridOf(first.shown("ChartGrid", "quorvane::ChartGridPanel"));
        ASSERT_NE(grid, nullptr);
        QPushButton* threeByTwo = nullptr;
        for (QPushButton* b : grid->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("3x2"))
                threeByTwo = b;
        ASSERT_NE(threeByTwo, nullptr);
        QTest::mouseClick(threeByTwo, Qt::LeftButton);
        ASSERT_EQ(grid->paneCount(), 6);
        ASSERT_TRUE(pickPaneSymbol(gridPane(grid, 4), "cl"));
        ASSERT_TRUE(pickPaneSymbol(gridPane(grid, 1), "gc"));
        ASSERT_EQ(first.core->symbolBus()->symbol(), QStringLiteral("GC")) << "the active pane's pick moves Amber";
        ASSERT_TRUE(pickFromChartMenu(gridPane(grid, 2), "Timeframe", "1h"));
        ASSERT_NE(first.core->timeframeBus()->timeframe(), QStringLiteral("1h"));
        QTest::mouseClick(gridPane(grid, 5), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        ASSERT_EQ(grid->activePane(), grid->pane(5));
        for (int i = 0; i < grid->paneCount(); ++i)
            symbols << grid->pane(i)->symbol();
        ASSERT_EQ(symbols.at(4), QStringLiteral("CL"));
        ASSERT_NE(symbols.at(5), QStringLiteral("GC"));
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    ChartGridPanel* grid = gridOf(second.shown("ChartGrid", "quorvane::ChartGridPanel"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->gridTemplate(), int(ChartGridPanel::ThreeByTwo));
    ASSERT_EQ(grid->paneCount(), 6);
    QStringList after;
    for (int i = 0; i < grid->paneCount(); ++i)
        after << grid->pane(i)->symbol();
    EXPECT_EQ(after, symbols);
    EXPECT_EQ(grid->pane(2)->timeframe(), QStringLiteral("1h"));
    EXPECT_EQ(grid->activePane(), grid->pane(5));
    // The group's next symbol still goes to the pane the trader was on.
    second.core->symbolBus()->setSymbol(QStringLiteral("NVDA"));
    EXPECT_EQ(grid->pane(5)->symbol(), QStringLiteral("NVDA"));
    EXPECT_EQ(grid->pane(1)->symbol(), QStringLiteral("GC"));
}

// The grid on SPY in Amber, then taken out of every group ("None"): the pane the trader set CL on
// comes back on it, not on SPY, the symbol the grid was last handed before it left its group.
TEST_F(LinkGroupDeskTest, AGridOutOfEveryGroupKeepsItsPanesPickAfterAQuitAndANewStart) {
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ads::CDockWidget* dock = first.shown("ChartGrid", "quorvane::ChartGridPanel");
        ChartGridPanel* grid = gridOf(dock);
        ASSERT_NE(grid, nullptr);
        first.core->symbolBus()->setSymbol(QStringLiteral("SPY"));
        ASSERT_EQ(grid->pane(0)->symbol(), QStringLiteral("SPY"));
        ASSERT_TRUE(pickGroupFromTitleBar(dock, 0));
        ASSERT_TRUE(pickPaneSymbol(gridPane(grid, 1), "cl"));
        ASSERT_EQ(grid->activePane(), grid->pane(1));
        ASSERT_EQ(grid->pane(1)->symbol(), QStringLiteral("CL"));
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    ads::CDockWidget* dock = second.shown("ChartGrid", "quorvane::ChartGridPanel");
    ChartGridPanel* grid = gridOf(dock);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(second.core->linkGroups()->groupOf(dock->objectName()), 0);
    EXPECT_EQ(grid->activePane(), grid->pane(1));
    EXPECT_EQ(grid->pane(1)->symbol(), QStringLiteral("CL"));
}

// What a grid pane refuses it says as the other charts do, in a toast, not only in the log: a
// stored timeframe no feed serves (a hand edit, or a build that knew other timeframes), on which
// the pane stays on the grid's, and a date its Jump to date cannot read.
TEST_F(LinkGroupDeskTest, AGridPaneSaysWhatItRefusesAsTheOtherChartsDo) {
    const LongToasts toasts;
    QString windowTimeframe;
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ChartGridPanel* grid = gridOf(first.shown("ChartGrid", "quorvane::ChartGridPanel"));
        ASSERT_NE(grid, nullptr);
        windowTimeframe = first.core->timeframeBus()->timeframe();
        ASSERT_TRUE(pickFromChartMenu(gridPane(grid, 2), "Timeframe", "1h"));
        first.window->close();
    }
    {
        QSettings store;
        QString layout = store.value(QStringLiteral("chartGrid/layout")).toString();
        ASSERT_TRUE(layout.contains(QStringLiteral("\"timeframe\":\"1h\""))) << layout.toStdString();
        store.setValue(QStringLiteral("chartGrid/layout"), layout.replace(QStringLiteral("\"timeframe\":\"1h\""),
                                                                          QStringLiteral("\"timeframe\":\"7 weeks\"")));
    }
    Terminal second(&engine, &dispatcher);
    ChartGridPanel* grid = gridOf(second.shown("ChartGrid", "quorvane::ChartGridPanel"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->pane(2)->timeframe(), windowTimeframe);
    EXPECT_TRUE(
        toastSays(QStringLiteral("\"7 weeks\" is no timeframe a chart can show - staying on %1").arg(windowTimeframe)));

    // A date the pane's Jump to date cannot read is said too, not dropped.
    apptest::ModalAnswers answers({[](QDialog* dialog) {
        QLineEdit* input = dialog->findChild<QLineEdit*>();
        ASSERT_NE(input, nullptr);
        input->selectAll();
        QTest::keyClicks(input, QStringLiteral("31/12/2026"));
        QTest::keyClick(input, Qt::Key_Return);
    }});
    ASSERT_TRUE(pickFromChartMenu(gridPane(grid, 0), "Timeframe", "Jump to date\u2026"));
    ASSERT_EQ(answers.titles.size(), 1) << "the pane asked for a date";
    EXPECT_TRUE(toastSays(QStringLiteral("Use YYYY-MM-DD.")));
}

namespace {

QList<QList<int>> gridSplits(ChartGridPanel* grid) {
    QList<QList<int>> out;
    for (QSplitter* s : grid->splitters())
        out.append(s->sizes());
    return out;
}

} // namespace

// The chart grid floated out of the window and made large (tabbed in the desk's chart area each
// pane stands at its minimum and no divider has room to move): the trader drags the divider
// between the rows and those of both rows. After a quit and a new start the grid comes back
// floating at his size and the dividers where he left them, not halved again.
TEST_F(LinkGroupDeskTest, TheChartGridsDividersComeBackWhereTheTraderLeftThem) {
    const auto laidOut = [](ChartGridPanel* grid) {
        return QTest::qWaitFor([&] { return grid->splitters().at(0)->sizes().at(0) > 0; }, testkit::kMustHappenMs);
    };
    const QRect floated(200, 150, 1100, 760);
    QList<QList<int>> dragged;
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ads::CDockWidget* dock = first.shown("ChartGrid", "quorvane::ChartGridPanel");
        ChartGridPanel* grid = gridOf(dock);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->paneCount(), 4);
        ads::CFloatingDockContainer* f = first.window->dockManager()->addDockWidgetFloating(dock);
        ASSERT_NE(f, nullptr);
        f->setGeometry(floated);
        f->show();
        QApplication::processEvents();
        ASSERT_TRUE(laidOut(grid));
        const QList<QList<int>> before = gridSplits(grid);
        ASSERT_EQ(before.size(), 3);
        testkit::dragSplitter(grid->splitters().at(0), 1, -90);
        testkit::dragSplitter(grid->splitters().at(1), 1, 150);
        testkit::dragSplitter(grid->splitters().at(2), 1, -120);
        dragged = gridSplits(grid);
        ASSERT_LT(dragged.at(0).at(0), before.at(0).at(0) - 60) << "the divider between the rows did not move";
        ASSERT_GT(dragged.at(1).at(0), before.at(1).at(0) + 100) << "the upper row's divider did not move";
        ASSERT_LT(dragged.at(2).at(0), before.at(2).at(0) - 80) << "the lower row's divider did not move";
        first.window->close();
    }
    Terminal second(&engine, &dispatcher);
    ads::CDockWidget* dock = second.shown("ChartGrid", "quorvane::ChartGridPanel");
    ChartGridPanel* grid = gridOf(dock);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(dock->isFloating()) << "the grid came back in the window";
    ASSERT_TRUE(laidOut(grid));
    const QList<QList<int>> after = gridSplits(grid);
    ASSERT_EQ(after.size(), dragged.size());
    for (int s = 0; s < after.size(); ++s) {
        ASSERT_EQ(after.at(s).size(), dragged.at(s).size());
        for (int i = 0; i < after.at(s).size(); ++i)
            EXPECT_NEAR(after.at(s).at(i), dragged.at(s).at(i), 2) << "splitter " << s << " part " << i;
    }
}

// The footprint and the TPO are built when first shown, after their dock already stands in its
// area: the link menu they add then shows in the title bar at once, not only after the trader
// happens to switch tabs (a panel alone in its area never would).
TEST_F(LinkGroupDeskTest, APanelBuiltWhenFirstShownOffersTheLinkMenuInItsTitleBar) {
    Terminal desk(&engine, &dispatcher);
    ASSERT_NE(linkButton(desk.dock("ChartCanvasV3")), nullptr) << "the chart, built at the start";
    struct Lazy {
        const char* stem;
        const char* window;
    };
    for (const Lazy& lazy :
         {Lazy{"FootprintV2", "quorvane::FootprintV2Window"}, Lazy{"TpoV2", "quorvane::TpoV2Window"}}) {
        SCOPED_TRACE(lazy.stem);
        ads::CDockWidget* dock = desk.shown(lazy.stem, lazy.window);
        ASSERT_NE(dock, nullptr) << "the panel is built on being shown";
        ASSERT_TRUE(pickGroupFromTitleBar(dock, 5)) << "no link button in the title bar";
        EXPECT_EQ(desk.core->linkGroups()->groupOf(dock->objectName()), 5);
    }
}

// A symbol picked in a panel's own symbol picker is the market the same words pick for the whole
// window: "btc" is the perpetual the desk streams, whether typed into the window's switcher or
// into the footprint's, never a bare "BTC" no feed carries.
TEST_F(LinkGroupDeskTest, APanelsOwnPickerPicksTheMarketTheWindowsSwitcherPicks) {
    Terminal desk(&engine, &dispatcher);
    ads::CDockWidget* dock = desk.shown("FootprintV2", "quorvane::FootprintV2Window");
    ASSERT_NE(dock, nullptr);
    auto* footprint = qobject_cast<FootprintV2Window*>(dock->widget());
    ASSERT_NE(footprint, nullptr);
    pickInFootprint(footprint, " btc ");
    if (HasFatalFailure())
        return;

    SymbolBus typedForTheWindow;
    typedForTheWindow.setSymbol(QStringLiteral(" btc "));
    EXPECT_EQ(footprint->symbol(), typedForTheWindow.symbol());
    EXPECT_TRUE(titleShows(dock, "BTC-PERP")) << dock->windowTitle().toStdString();
}

// On a German desk the link button says what it does in German, on the chart built at the start
// and on a panel built when first shown alike.
TEST_F(LinkGroupDeskTest, TheLinkButtonSpeaksTheDesksLanguage) {
    setCurrentLocale(QStringLiteral("de"));
    const QString tip = tr_("Link group — sync this panel's symbol with a colored channel");
    ASSERT_NE(tip, QStringLiteral("Link group — sync this panel's symbol with a colored channel"))
        << "the German catalog has the text";
    Terminal desk(&engine, &dispatcher);
    ads::CDockWidget* footprint = desk.shown("FootprintV2", "quorvane::FootprintV2Window");
    ASSERT_NE(footprint, nullptr);
    for (ads::CDockWidget* dock : {desk.dock("ChartCanvasV3"), footprint}) {
        dock->setAsCurrentTab();
        QApplication::processEvents();
        QToolButton* button = linkButton(dock);
        ASSERT_NE(button, nullptr) << dock->objectName().toStdString();
        EXPECT_EQ(button->toolTip(), tip) << dock->objectName().toStdString();
    }
}

// "Sync timeframe within group" is offered where the panel takes its group's timeframe (the
// chart) and not where ticking it would change nothing (the footprint follows the window's
// timeframe, not its group's).
TEST_F(LinkGroupDeskTest, TheTimeframeSyncIsOfferedOnlyWhereThePanelCanFollowIt) {
    Terminal desk(&engine, &dispatcher);
    ads::CDockWidget* footprint = desk.shown("FootprintV2", "quorvane::FootprintV2Window");
    ASSERT_NE(footprint, nullptr);
    struct Offer {
        ads::CDockWidget* dock;
        bool offered;
    };
    for (const Offer& offer : {Offer{desk.dock("ChartCanvasV3"), true}, Offer{footprint, false}}) {
        SCOPED_TRACE(offer.dock->objectName().toStdString());
        offer.dock->setAsCurrentTab();
        QApplication::processEvents();
        QToolButton* button = linkButton(offer.dock);
        ASSERT_NE(button, nullptr);
        QMenu* menu = button->defaultAction()->menu();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* sync = nullptr;
        for (QAction* a : menu->actions())
            if (a->isCheckable() && !a->data().isValid())
                sync = a;
        ASSERT_NE(sync, nullptr);
        EXPECT_EQ(sync->isEnabled(), offer.offered);
        menu->hide();
    }
}
