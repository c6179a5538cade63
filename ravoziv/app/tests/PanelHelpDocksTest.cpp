// The "?" of the window's own panels, read from the databank the terminal ships: a panel whose
// fact the databank files under the panel's catalog key, or names by the panel's own title, is
// explained by it, and a panel the databank has no fact for says so rather than reading out the
// explanation of another panel that shares a word with its title.
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "tools/SpotlightOverlay.h"
#include "voice/KnowledgeDatabank.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <DockWidget.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class PanelHelpDocksTest : public testkit::TerminalFixture {
protected:
    // A new trader's window of `core`, shown and through its start-up.
    static std::unique_ptr<ShellHost> startedWindow(AppCore& core) {
        installSubsystems(core);
        std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, false);
        window->show();
        if (!QTest::qWaitFor([&] { return window->isStartupComplete(); }, 60000))
            window.reset();
        return window;
    }
    void TearDown() override {
        KnowledgeDatabank::instance().resetForTest();
        TerminalFixture::TearDown();
    }
};

QAction* helpActionOf(ads::CDockWidget* dock) {
    for (QAction* a : dock->titleBarActions())
        if (a->objectName() == QLatin1String("panel-help-action"))
            return a;
    return nullptr;
}

TEST_F(PanelHelpDocksTest, EachPanelIsExplainedByItsOwnFactOrSaysItHasNone) {
    // The file beside the terminal, as the terminal finds it.
    const QString shipped = QDir(QFileInfo(QStringLiteral(QUORVANE_EXE_PATH)).absolutePath())
                                .absoluteFilePath(QStringLiteral("../Resources/databank.json"));
    ASSERT_GT(KnowledgeDatabank::instance().loadFromFile(shipped), 32) << shipped.toStdString();

    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = startedWindow(core);
    ASSERT_NE(windowOwner, nullptr);
    ShellHost& window = *windowOwner;

    const QString none = QStringLiteral("A guided explanation for this panel is coming soon.");
    const struct {
        const char* key;
        const char* title; // how the popover's title begins (the chart's carries its symbol)
        const char* body;  // how its text begins
    } cases[] = {
        // Filed under the catalog key; the dock's own name gives another help key.
        {"timeSales", "TIME AND SALES", "Time and sales, also called the tape"},
        {"journal", "JOURNAL BOARD", "The journal board records your trades"},
        {"playbook", "PLAYBOOK", "The playbook is a tree of your named trade setups"},
        // Named by the dock's title.
        {"domV2", "DOM", "The DOM, or depth of market"},
        {"footprintV2", "FOOTPRINT", "A footprint chart breaks each bar open"},
        {"alerts", "ALERTS", "The alerts panel manages conditions"},
        // No fact of their own; a loose match of the title would read out the TPO fact (its
        // "tpo chart") or the order book's heat map (its alias "heatmap").
        {"chartCanvas", "CHART", nullptr},
        {"sectorHeatmap", "HEATMAP", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ads::CDockWidget* dock = window.dockForKey(QString::fromLatin1(c.key));
        ASSERT_NE(dock, nullptr);
        QAction* help = helpActionOf(dock);
        ASSERT_NE(help, nullptr);
        help->trigger();
        auto* popover = window.findChild<QFrame*>(QStringLiteral("panelHelpPopover"));
        ASSERT_NE(popover, nullptr);
        const QString title = popover->findChild<QLabel*>(QStringLiteral("panelHelpPopoverTitle"))->text();
        const QString body = popover->findChild<QLabel*>(QStringLiteral("panelHelpPopoverBody"))->text();
        EXPECT_TRUE(title.startsWith(QString::fromUtf8(c.title))) << title.toStdString();
        if (c.body)
            EXPECT_TRUE(body.startsWith(QString::fromUtf8(c.body))) << body.toStdString();
        else
            EXPECT_EQ(body, none);
        popover->hide();
    }
}

// The "?" of a panel on the opening desk points at what the dock shows of it. The gamma walls'
// panel is taller than its dock and sits in a scroller there: the spotlight's hole took the
// whole panel and ringed the morning packet under the dock as well.
TEST_F(PanelHelpDocksTest, TheSpotlightRingsWhatTheDockShowsOfItsPanel) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = startedWindow(core);
    ASSERT_NE(windowOwner, nullptr);
    ShellHost& window = *windowOwner;
    ads::CDockWidget* dock = window.dockForKey(QStringLiteral("gexProfile"));
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(dock->isVisible()) << "on the opening desk";
    QAction* help = helpActionOf(dock);
    ASSERT_NE(help, nullptr);
    help->trigger();
    SpotlightOverlay* overlay = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            overlay = window.findChild<SpotlightOverlay*>();
            return overlay && overlay->isVisible();
        },
        10000));
    const QRect shown(window.mapFromGlobal(dock->mapToGlobal(QPoint(0, 0))), dock->size());
    const QRect hole = overlay->hole();
    EXPECT_TRUE(shown.contains(hole)) << "hole " << hole.x() << "," << hole.y() << " " << hole.width() << "x"
                                      << hole.height() << " in the dock's " << shown.x() << "," << shown.y() << " "
                                      << shown.width() << "x" << shown.height();
}

} // namespace
} // namespace quorvane
