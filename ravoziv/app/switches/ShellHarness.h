// The whole terminal window for a run that checks it: engine, dispatcher, the application core
// with every subsystem registered, and the main window, shown at a fixed size. Also the reads
// and writes those runs make on subsystems above the shell (gamma cache and surfaces), which
// the window's own test hooks cannot reach from its floor.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <memory>

#include "market/GexLevel.h"

namespace quorvane {

class AppCore;
class EngineHandle;
class EventDispatcher;
class ShellHost;

class ShellHarness {
public:
    // Builds and shows the window at `size`, then runs `pumps` passes of the event loop.
    ShellHarness(QSize size, int pumps);
    ~ShellHarness();
    ShellHarness(const ShellHarness&) = delete;
    ShellHarness& operator=(const ShellHarness&) = delete;

    ShellHost& window() const { return *m_window; }
    AppCore& core() const { return *m_core; }
    EngineHandle& engine() const { return *m_engine; }

    // One pass over every pending event, `passes` times.
    static void pump(int passes);

    // The gamma levels the window's fetch cycle holds for a symbol's gamma symbol.
    int gexCacheLevelCount(const QString& symbol) const;
    // Stores levels for a symbol as a fetch would and pushes the cache to every surface.
    void injectGex(const QString& symbol, const QList<RavozivGexLevel>& levels);
    // Asks the fetch cycle for every gamma symbol the window shows.
    void fetchGex();

private:
    std::unique_ptr<EngineHandle> m_engine;
    std::unique_ptr<EventDispatcher> m_dispatcher;
    std::unique_ptr<AppCore> m_core;
    ShellHost* m_window = nullptr;
};

} // namespace quorvane
