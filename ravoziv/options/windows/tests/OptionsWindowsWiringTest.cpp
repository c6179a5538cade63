// The options windows in a main window: each keyed dock gets its real window through the
// core's builders; the chain follows its link group and asks the window's connections action;
// a strategy leg is answered with the no-route toast and reaches no book.
#include "options/windows/OptionsWindowsWiring.h"

#include "core/MessageLog.h"
#include "options/windows/OptionsChainWindow.h"
#include "options/windows/OptionsGreeksWindow.h"
#include "options/windows/StrategyBuilderWindow.h"
#include "options/windows/VolConeWindow.h"
#include "options/windows/VolSurfaceWindow.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <DockWidget.h>

#include <QAction>
#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;

namespace {

// A dock made here is never placed, so no window owns it: the test does, and it goes with the
// test. One left behind keeps its panels alive, whose fetches then reach the next test's service.
using OwnedDock = std::unique_ptr<ads::CDockWidget>;

// Fails a test that leaves an options window behind. GoogleTest runs TearDown after the body has
// returned and its locals are destroyed, so docks, shell window and core are already gone by then,
// and a window still found was freed by none of them.
class OptionsWindowsWiringTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        QStringList alive;
        // allWidgets also lists hidden and parentless widgets, so a window that was built but
        // never shown is caught too.
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<OptionsChainWindow*>(w) || qobject_cast<OptionsGreeksWindow*>(w) ||
                qobject_cast<StrategyBuilderWindow*>(w) || qobject_cast<VolSurfaceWindow*>(w) ||
                qobject_cast<VolConeWindow*>(w))
                alive << QString::fromLatin1(w->metaObject()->className());
        EXPECT_TRUE(alive.isEmpty()) << "outlived the test: " << alive.join(QStringLiteral(", ")).toStdString();
    }
};

// findChild searches the whole tree below the dock, so the window may sit inside wrapper widgets.
// A null dock gives null, which lets the caller's ASSERT_NE report it. The pointer is borrowed and
// ends with the dock.
template <typename Window>
Window* windowOf(const OwnedDock& dock) {
    return dock ? dock->findChild<Window*>() : nullptr;
}

} // namespace

TEST_F(OptionsWindowsWiringTest, KeyedDocksGetTheirWindows) {
    AppCore core(&engine, &dispatcher);
    // The builders are registered before the shell window is made on the same core. Locals are
    // destroyed in reverse, so docks go first, then the window, then the core they refer to.
    registerOptionsWindows(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.symbolBus()->setSymbol(QStringLiteral("ESZ5"));
    KeyedDocks* docks = window.keyedDocks();
    ASSERT_NE(docks, nullptr);

    const OwnedDock chainDock(docks->createDockByStem("OptionsChain"));
    ASSERT_NE(chainDock, nullptr);
    EXPECT_EQ(chainDock->objectName(), "options-chain-panel");
    // With this flag set, closing the dock would make the docking library delete it, while the
    // unique_ptr here still owns it.
    EXPECT_FALSE(chainDock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
    auto* chain = windowOf<OptionsChainWindow>(chainDock);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->symbol(), "ESZ5") << "the dock's group symbol reaches the chain at once";
    // Only link group 1 is published to, and the chain follows without being rebuilt. The bus was
    // set to ESZ5 above, so NQ can come from nowhere but this call.
    core.linkGroups()->publish(1, QStringLiteral("NQ"));
    EXPECT_EQ(chain->symbol(), "NQ");

    // A window type cannot be stored in a table, so each row carries a captureless lambda that
    // fixes the type and converts to a plain function pointer.
    struct Row {
        const char* stem;
        const char* objectName;
        bool (*isRight)(const OwnedDock&);
    } rows[] = {
        {"OptionsGreeks", "options-greeks-panel",
         [](const OwnedDock& d) { return windowOf<OptionsGreeksWindow>(d) != nullptr; }},
        {"StrategyBuilder", "strategy-builder-panel",
         [](const OwnedDock& d) { return windowOf<StrategyBuilderWindow>(d) != nullptr; }},
        {"VolSurface", "vol-surface-panel",
         [](const OwnedDock& d) { return windowOf<VolSurfaceWindow>(d) != nullptr; }},
        {"VolCone", "vol-cone-panel", [](const OwnedDock& d) { return windowOf<VolConeWindow>(d) != nullptr; }},
    };
    // Each dock is destroyed at the end of its pass, so one keyed dock at a time lives next to the
    // chain's.
    for (const Row& r : rows) {
        const OwnedDock dock(docks->createDockByStem(r.stem));
        ASSERT_NE(dock, nullptr) << r.stem;
        EXPECT_EQ(dock->objectName(), QLatin1String(r.objectName));
        EXPECT_TRUE(r.isRight(dock)) << r.stem;
    }
    // The loop already made and destroyed a greeks dock; the same stem must give a new one. It is
    // built after the publish, so it has to take NQ as it starts, not wait for a change.
    const OwnedDock greeksDock(docks->createDockByStem("OptionsGreeks"));
    auto* greeks = windowOf<OptionsGreeksWindow>(greeksDock);
    ASSERT_NE(greeks, nullptr);
    EXPECT_EQ(greeks->symbol(), "NQ") << "the greeks follow the bus";
}

TEST_F(OptionsWindowsWiringTest, ChainAsksForTheConnectionsActionOnlyWhenThereIsOne) {
    AppCore core(&engine, &dispatcher);
    registerOptionsWindows(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    const OwnedDock chainDock(window.keyedDocks()->createDockByStem("OptionsChain"));
    auto* chain = windowOf<OptionsChainWindow>(chainDock);
    ASSERT_NE(chain, nullptr);
    emit chain->openBrokerConnectionsRequested(); // no action yet: nothing happens

    // The action gets no object name, only its text and the window as parent. It is made after the
    // chain's dock, so the handler has to look for it when the request comes, not when the dock is
    // built.
    auto* connections = new QAction(QStringLiteral("&Connections..."), &window);
    QSignalSpy triggered(connections, &QAction::triggered);
    emit chain->openBrokerConnectionsRequested();
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(OptionsWindowsWiringTest, BuilderLegsReachTheNoRouteHandler) {
    AppCore core(&engine, &dispatcher);
    registerOptionsWindows(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    const OwnedDock builderDock(window.keyedDocks()->createDockByStem("StrategyBuilder"));
    auto* builder = windowOf<StrategyBuilderWindow>(builderDock);
    ASSERT_NE(builder, nullptr);
    // The log is shared by the whole process; clearing it makes the count of one below mean this
    // leg's message.
    MessageLog::instance().clear();
    // The signal is emitted directly, so no chain or enabled button is needed. The log is read
    // right after it with no event loop between, so the handler must answer within the emit.
    emit builder->legSubmitted("ES_CALL_5830.0", "BUY", 1, 60.0, "LIMIT", "DAY", 0, 0);
    const QList<MessageLog::Entry> entries = MessageLog::instance().entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front().text,
              QString::fromUtf8("LEG NOT SENT \u2014 No paper or broker route yet \u2014 nothing was sent."));
}
