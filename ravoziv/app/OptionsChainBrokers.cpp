// The chain relay's broker subscriptions; see OptionsChainBrokers.h.
#include "app/OptionsChainBrokers.h"

#include "options/windows/OptionsChainWindow.h"
#include "options/windows/OptionsWindowsWiring.h"
#include "shell/ShellHost.h"
#include "trading/sessions/BrokerSessions.h"
#include "trading/sessions/IbkrSession.h"
#include "trading/sessions/TastytradeSession.h"

#include <DockManager.h>
#include <DockWidget.h>

namespace quorvane {

void registerOptionsChainBrokers(AppCore&) {
    optionsChainSubscriber() = [](ShellHost& window, const QString& symbol) {
        // A blank symbol is the chain window's own business; a session only ever asks for a
        // real underlying. Sessions are never made here: only those the trader connected.
        if (symbol.trimmed().isEmpty())
            return;
        BrokerSessions* sessions = findBrokerSessions(window);
        if (!sessions)
            return;
        if (IbkrSession* ibkr = sessions->ibkrSession(); ibkr && ibkr->isOnline())
            ibkr->subscribeOptionChain(symbol);
        if (TastytradeSession* tasty = sessions->tastytradeSession(); tasty && tasty->isOnline())
            tasty->subscribeOptionChain(symbol);
    };
    // The other way round: a session connected without an underlying takes the chain's.
    brokerChainSymbolSource() = [](ShellHost& window) {
        ads::CDockManager* manager = window.dockManager();
        ads::CDockWidget* dock = manager ? manager->findDockWidget(QStringLiteral("options-chain-panel")) : nullptr;
        const OptionsChainWindow* chain = dock ? dock->findChild<OptionsChainWindow*>() : nullptr;
        return chain ? chain->symbol().trimmed() : QString();
    };
}

} // namespace quorvane
