// Starts and ends the terminal of a stand-in fixture.
#include "StandinTerminal.h"

#include <DockWidget.h>
#include <QString>
#include <QStringList>

#include "StandinService.h"
#include "data/BarCache.h"
#include "data/feeds/BarFeed.h"
#include "engine_bridge/EngineHandle.h"
#include "ShellWindows.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/feeds/WindowFeeds.h"

namespace quorvane::standin {

// Builds the server, then the core with its feeds and panels, then the window over them, and takes
// them down in the opposite order. If the server fails to start, ASSERT_TRUE leaves SetUp early
// with window still null, which is why TearDown tests it before touching the feed.
void StandinTerminalFixture::SetUp() {
    TerminalFixture::SetUp();
    server = startStandinService(sandbox);
    ASSERT_TRUE(server);
    core = std::make_unique<AppCore>(&engine, &dispatcher);
    registerWindowFeeds(*core);
    registerPanels(*core);
    window = testkit::makeShellWindow(core.get(), nullptr, false);
}

void StandinTerminalFixture::TearDown() {
    if (window) {
        // Read before the reset because feed() goes through the window. Each series is then
        // replaced with an empty one.
        const QStringList fed = feed()->universe() + QStringList{QStringLiteral("VIX")};
        window.reset();
        for (const QString& symbol : fed)
            engine.ingestBars(EngineHandle::seedForKey(symbol), {});
    }
    BarCache::instance().clearForTest();
    core.reset();
    server.reset();
}

BarFeed* StandinTerminalFixture::feed() const { return WindowFeeds::of(window.get())->barFeed(); }

QObject* StandinTerminalFixture::openDock(const char* key) { return window->openPanel(QString::fromLatin1(key)); }

} // namespace quorvane::standin
