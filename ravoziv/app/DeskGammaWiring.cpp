/*
 * Installs the lookup through which the automated desk reads a window's own gamma cache, null
 * while that window has no fetch cycle.
 */
#include "app/DeskGammaWiring.h"

#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "trading/autodesk/AutoDeskWiring.h"

namespace quorvane {

void registerDeskGammaSource(AppCore&) {
    autoDeskGammaSource() = [](ShellHost& window) -> const GexCache* {
        GexFetchCycle* cycle = GexWindowWiring::of(window)->cycle();
        return cycle ? &cycle->cache() : nullptr;
    };
}

} // namespace quorvane
