// The options windows in the main window: the chain (link group and selector, broker
// connections request), the strategy builder and its leg hand-off, the greeks, volatility
// surface and cone docks. One line in app/Subsystems.cpp.
#pragma once

#include <QString>

#include <functional>

namespace quorvane {

class AppCore;
class ShellHost;
class StrategyBuilderWindow;

// Where a symbol relayed to the chain window goes next: the broker sessions' own chain
// subscriptions. The options floor does not reach trading (a build may have options without
// it), so the entry fills this; empty, the chain window is the only taker.
using OptionsChainSubscriber = std::function<void(ShellHost& window, const QString& symbol)>;
OptionsChainSubscriber& optionsChainSubscriber();

// Where the builder's legs go: the options paper book of the trading floor, which the options
// floor does not reach (a build may have options without it). `submit` takes one leg without a
// bracket; `evaluate` feeds the builder's fresh chain mids to the legs resting there. Empty, a
// leg is answered by handleStrategyLeg.
struct OptionsLegRoute {
    std::function<void(ShellHost& window, StrategyBuilderWindow& builder, const QString& symbol, const QString& side,
                       int qty, double limit)>
        submit;
    std::function<void(ShellHost& window, StrategyBuilderWindow& builder)> evaluate;
};
OptionsLegRoute& optionsLegRoute();

// A leg with no route to take it: a bracket leg, or any leg while no paper book is wired. It is
// answered with a "LEG NOT SENT" toast and nothing is placed.
void handleStrategyLeg(const QString& symbol, const QString& side, int qty, double price, const QString& orderType,
                       const QString& tif, double tpPrice, double slPrice);

void registerOptionsWindows(AppCore& core);

} // namespace quorvane
