// The world map joins the window from here: its dock is built under the "worldMap" row's key
// with the symbol bus, so a country's fund can become the current symbol.
#pragma once

namespace quorvane {

class AppCore;

void registerWorldMapPanels(AppCore& core);

} // namespace quorvane
