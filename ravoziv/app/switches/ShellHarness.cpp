// The window is deleted before the core and the engine it was built over.
#include "app/switches/ShellHarness.h"

#include <QApplication>

#include "app/Subsystems.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"

namespace quorvane {

ShellHarness::ShellHarness(QSize size, int pumps)
    : m_engine(std::make_unique<EngineHandle>()), m_dispatcher(std::make_unique<EventDispatcher>(qApp)),
      m_core(std::make_unique<AppCore>(m_engine.get(), m_dispatcher.get())) {
    // Subsystems are registered on the core before the window is constructed over it, and the
    // pumps then let the shown window handle its first events.
    installSubsystems(*m_core);
    m_window = new MainShellWindow(m_core.get(), nullptr, false);
    m_window->resize(size);
    m_window->show();
    pump(pumps);
}

ShellHarness::~ShellHarness() {
    // The window is a raw pointer, so it is deleted by hand here. The owning members are released
    // only after this body, in reverse order: core, dispatcher, engine. The two pumps therefore
    // still run with those alive.
    m_window->close();
    delete m_window;
    pump(2);
}

void ShellHarness::pump(int passes) {
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents();
}

int ShellHarness::gexCacheLevelCount(const QString& symbol) const {
    GexWindowWiring* wiring = GexWindowWiring::of(*m_window);
    if (!wiring || !wiring->cycle())
        return 0;
    // A symbol with no cached levels gives 0, the same answer as a window without gamma wiring.
    return int(wiring->cycle()->cache().gexLevelCache.value(gexSymbolFor(symbol)).size());
}

void ShellHarness::injectGex(const QString& symbol, const QList<RavozivGexLevel>& levels) {
    GexWindowWiring* wiring = GexWindowWiring::of(*m_window);
    if (!wiring || !wiring->cycle())
        return;
    // Stored under the same gexSymbolFor key that gexCacheLevelCount reads, so injected levels
    // show up in its count.
    wiring->cycle()->cache().gexLevelCache.insert(gexSymbolFor(symbol), levels);
    wiring->applyGexToSurfaces();
}

void ShellHarness::fetchGex() {
    if (GexWindowWiring* wiring = GexWindowWiring::of(*m_window))
        wiring->fetchGex();
}

} // namespace quorvane
