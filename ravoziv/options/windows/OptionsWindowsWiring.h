// The options windows in the main window: the chain (link group and selector, broker
// connections request), the strategy builder and its leg hand-off, the greeks, volatility
// surface and cone docks. One line in app/Subsystems.cpp.
#pragma once

#include <QString>

namespace quorvane {

class AppCore;

// A leg from the strategy builder. No paper or broker route takes option legs yet, so every
// leg is answered with a "LEG NOT SENT" toast and nothing is placed.
void handleStrategyLeg(const QString& symbol, const QString& side, int qty, double price, const QString& orderType,
                       const QString& tif, double tpPrice, double slPrice);

void registerOptionsWindows(AppCore& core);

} // namespace quorvane
