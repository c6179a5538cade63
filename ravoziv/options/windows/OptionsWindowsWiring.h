// The options windows in the main window: the chain (link group and selector, broker
// connections request), the strategy builder and its leg hand-off, the greeks, volatility
// surface and cone docks. One line in app/Subsystems.cpp.
#pragma once

#include <QString>

#include <functional>

namespace quorvane {

class AppCore;
class ShellHost;

// Where a symbol relayed to the chain window goes next: the broker sessions' own chain
// subscriptions. The options floor does not reach trading (a build may have options without
// it), so the entry fills this; empty, the chain window is the only taker.
using OptionsChainSubscriber = std::function<void(ShellHost& window, const QString& symbol)>;
OptionsChainSubscriber& optionsChainSubscriber();

// A leg from the strategy builder. No paper or broker route takes option legs yet, so every
// leg is answered with a "LEG NOT SENT" toast and nothing is placed.
void handleStrategyLeg(const QString& symbol, const QString& side, int qty, double price, const QString& orderType,
                       const QString& tif, double tpPrice, double slPrice);

void registerOptionsWindows(AppCore& core);

} // namespace quorvane
