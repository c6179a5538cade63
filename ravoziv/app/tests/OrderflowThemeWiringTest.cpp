// The TPO and footprint docks in a real window: lazy until shown, built on the window's chart
// theme and recoloured by an interface theme switch (in the pixels too), placed as tabs behind
// the chart at launch, and tied to their dock's colour link group.
#include "app/OrderflowThemeWiring.h"
#include "chart/ChartDock.h"
#include "chart/ChartTheme.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "orderflow/flowkit/OrderflowDocks.h"
#include "orderflow/flowkit/TpoFixture.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/LinkGroupManager.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuChrome.h"

#include "PostedAfter.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <DockAreaWidget.h>
#include <DockWidget.h>
#include <QDir>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

class OrderflowThemeWiringTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        setCurrentLocale(QStringLiteral("en"));
        applyTheme(Theme::Dark);
        SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"), buildTpoFixtureJson());
    }
    void TearDown() override {
        applyTheme(Theme::Dark);
        SnapshotStore::instance().clear();
    }

    std::unique_ptr<ShellHost> window() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerChartDock(*core);
        registerOrderflowTheme(*core);
        registerOrderflowWindows(*core); // finds the list already made and leaves it alone
        auto w = testkit::makeShellWindow(core.get(), nullptr, true);
        w->resize(1400, 900);
        w->show();
        return w;
    }
    // The dock's built window once the dock has been shown as the current tab.
    template <typename Window>
    static Window* built(ads::CDockWidget* dock) {
        if (!dock)
            return nullptr;
        dock->toggleView(true);
        dock->setAsCurrentTab();
        QTest::qWaitFor([&] { return qobject_cast<Window*>(dock->widget()) != nullptr; }, 3000);
        return qobject_cast<Window*>(dock->widget());
    }
    template <typename Window>
    Window* open(ShellHost& w, const char* stem) {
        w.keyedDocks()->openByStem(stem);
        auto* win = built<Window>(w.keyedDocks()->dockByStem(stem));
        if (win)
            win->setLivePollEnabled(false);
        return win;
    }

    std::unique_ptr<AppCore> core;
};

QRgb orderflowThemeCorner(QWidget* w) {
    QApplication::processEvents();
    const QImage img = w->grab().toImage();
    return img.pixel(4, 4);
}

TEST_F(OrderflowThemeWiringTest, BothWindowsStartOnTheWindowsChartThemeAndFollowTheInterfaceSwitch) {
    auto w = window();
    EXPECT_TRUE(core->tables().themeSwitch.isFilled(ThemeSwitchStep::OrderflowWindows));
    auto* tpo = open<TpoV2Window>(*w, "TpoV2");
    auto* fp = open<FootprintV2Window>(*w, "FootprintV2");
    ASSERT_NE(tpo, nullptr);
    ASSERT_NE(fp, nullptr);
    tpo->setSymbol(QStringLiteral("ES"));
    fp->setSymbol(QStringLiteral("ES"));
    ASSERT_EQ(orderflowWindows(*core)->tpoWindows().size(), 1);

    const FlowTheme dark = flowThemeOf(PrimaryChartRegistry::of(*w)->chartTheme());
    EXPECT_NE(dark.signature, 0u);
    EXPECT_EQ(tpo->chartTheme(), dark);
    EXPECT_EQ(fp->chartTheme(), dark);
    const QRgb darkCorner = orderflowThemeCorner(tpo);

    menus::setUiTheme(*w, true, false);
    const ChartTheme lightChart = PrimaryChartRegistry::of(*w)->chartTheme();
    EXPECT_EQ(lightChart.id, QStringLiteral("quorvane-light"));
    const FlowTheme light = flowThemeOf(lightChart);
    ASSERT_NE(light.signature, dark.signature);
    EXPECT_EQ(tpo->chartTheme(), light);
    EXPECT_EQ(fp->chartTheme(), light);
    const QRgb lightCorner = orderflowThemeCorner(tpo);
    if (const QByteArray dir = qgetenv("QUORVANE_TEST_SHOT_DIR"); !dir.isEmpty()) {
        tpo->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("tpo_light.png")));
        fp->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("footprint_light.png")));
    }
    // The header strip is painted with the theme's panel colour.
    EXPECT_NE(lightCorner, darkCorner);
    EXPECT_GT(qGray(lightCorner), qGray(darkCorner));

    menus::setUiTheme(*w, false, false);
    EXPECT_EQ(tpo->chartTheme(), dark);
    EXPECT_EQ(fp->chartTheme(), dark);
    EXPECT_EQ(orderflowThemeCorner(tpo), darkCorner);
}

TEST_F(OrderflowThemeWiringTest, LaunchPutsBothDocksBehindTheChartAndBuildsThemOnlyWhenShown) {
    auto w = window();
    w->keyedDocks()->openByStem("ChartCanvasV3");
    ads::CDockWidget* chart = w->keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    core->tables().initialPanels.call(*w);
    ads::CDockWidget* fpDock = w->keyedDocks()->dockByStem("FootprintV2");
    ads::CDockWidget* tpoDock = w->keyedDocks()->dockByStem("TpoV2");
    ASSERT_NE(fpDock, nullptr);
    ASSERT_NE(tpoDock, nullptr);
    EXPECT_EQ(fpDock->dockAreaWidget(), chart->dockAreaWidget());
    EXPECT_EQ(tpoDock->dockAreaWidget(), chart->dockAreaWidget());
    EXPECT_TRUE(chart->isCurrentTab());
    // A lazy dock builds its panel on a call queued when it turns visible: once a call posted
    // now has run, any build the launch set off has run as well.
    ASSERT_TRUE(testkit::ranPostedAfter(tpoDock));
    // Behind the chart nothing is built yet.
    EXPECT_EQ(qobject_cast<TpoV2Window*>(tpoDock->widget()), nullptr);
    EXPECT_TRUE(orderflowWindows(*core)->tpoWindows().isEmpty());
    auto* tpo = built<TpoV2Window>(tpoDock);
    ASSERT_NE(tpo, nullptr);
    EXPECT_EQ(qobject_cast<FootprintV2Window*>(fpDock->widget()), nullptr) << "still behind its tab";
    // A second launch pass adds nothing.
    core->tables().initialPanels.call(*w);
    EXPECT_EQ(w->keyedDocks()->dockByStem("TpoV2"), tpoDock);
}

TEST_F(OrderflowThemeWiringTest, TheWindowsFollowTheirLinkGroupUntilTheTraderPicksASymbol) {
    auto w = window();
    LinkGroupManager* groups = core->linkGroups();
    ASSERT_NE(groups, nullptr);
    core->symbolBus()->setSymbol(QStringLiteral("NQ"));
    auto* tpo = open<TpoV2Window>(*w, "TpoV2");
    auto* fp = open<FootprintV2Window>(*w, "FootprintV2");
    ASSERT_NE(tpo, nullptr);
    ASSERT_NE(fp, nullptr);
    ads::CDockWidget* tpoDock = w->keyedDocks()->dockByStem("TpoV2");
    EXPECT_EQ(tpo->symbol(), QStringLiteral("NQ"));
    EXPECT_EQ(fp->symbol(), QStringLiteral("NQ"));
    EXPECT_TRUE(tpoDock->windowTitle().contains(QStringLiteral("NQ"))) << tpoDock->windowTitle().toStdString();

    // The footprint moves to group 3; a symbol published there reaches it and not the TPO.
    applyLinkGroup(groups, w->keyedDocks()->dockByStem("FootprintV2"), 3);
    groups->publish(3, QStringLiteral("CL"));
    EXPECT_EQ(fp->symbol(), QStringLiteral("CL"));
    EXPECT_EQ(tpo->symbol(), QStringLiteral("NQ"));
    core->symbolBus()->setSymbol(QStringLiteral("ES"));
    EXPECT_EQ(tpo->symbol(), QStringLiteral("ES"));
    EXPECT_EQ(fp->symbol(), QStringLiteral("CL"));

    // A symbol picked inside the TPO takes its dock out of the group.
    emit tpo->userPickedSymbol(QStringLiteral("GC"));
    EXPECT_EQ(groups->groupOf(tpoDock->objectName()), 0);
    core->symbolBus()->setSymbol(QStringLiteral("YM"));
    EXPECT_NE(tpo->symbol(), QStringLiteral("YM"));
    EXPECT_TRUE(tpoDock->windowTitle().contains(QStringLiteral("GC")));
}

} // namespace
} // namespace quorvane
