// A terminal against the stand-in service, as a trader runs it with a panel group of its own: the
// window feeds and the group's panels registered on a core, the real window over it. The engine's
// series belong to the process, so what the feeds brought in is taken out again at the end and
// the next case meets none of it.
#pragma once

#include <QObject>

#include <memory>

#include "StandinServer.h"
#include "TerminalWorld.h"

namespace ads {
class CDockWidget;
}

namespace quorvane {
class AppCore;
class BarFeed;
class ShellHost;
} // namespace quorvane

namespace quorvane::standin {

class StandinTerminalFixture : public testkit::TerminalFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The group's panel rows, registered after the window feeds.
    virtual void registerPanels(AppCore& core) = 0;

    // The panel of that class opened by its key, or null.
    template <typename Window>
    Window* open(const char* key) {
        QObject* dock = openDock(key);
        return dock ? dock->findChild<Window*>() : nullptr;
    }
    BarFeed* feed() const;

    std::unique_ptr<StandinServer> server;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;

private:
    QObject* openDock(const char* key);
};

} // namespace quorvane::standin
