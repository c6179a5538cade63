// The chain relay's broker subscriptions; see OptionsChainBrokers.h.
#include "app/OptionsChainBrokers.h"

#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "options/windows/OptionsChainWindow.h"
#include "options/windows/OptionsWindowsWiring.h"
#include "options/windows/StrategyBuilderWindow.h"
#include "shell/ShellHost.h"
#include "trading/TradingDesk.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/paper/OptionsPaperBook.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "voice/SoundEngine.h"
#include "trading/sessions/BrokerSessions.h"
#include "trading/sessions/IbkrSession.h"
#include "trading/sessions/TastytradeSession.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QPointer>
#include <QStatusBar>

namespace quorvane {
namespace {

// The window's options paper book (a child named "optionsPaperBook"), made on the first leg and
// restored from its own state file then; it prices its legs from the window's strategy builder.
OptionsPaperBook& optionsPaperBookOf(ShellHost& window, StrategyBuilderWindow& builder) {
    auto* book = window.findChild<OptionsPaperBook*>(QStringLiteral("optionsPaperBook"), Qt::FindDirectChildrenOnly);
    if (!book) {
        book = new OptionsPaperBook(&window);
        book->setObjectName(QStringLiteral("optionsPaperBook"));
        QPointer<StrategyBuilderWindow> guard(&builder);
        book->setMidProvider([guard](const QString& leg) { return guard ? guard->liveMidForLegSymbol(leg) : 0.0; });
        QPointer<ShellHost> owner(&window);
        QObject::connect(book, &OptionsPaperBook::legFilled, &window,
                         [owner, guard, book](const QString& symbol, bool buy, int qty, double price) {
                             if (!owner)
                                 return;
                             if (QStatusBar* bar = owner->findChild<QStatusBar*>()) {
                                 const bool hide = hideTradeModeLabels();
                                 bar->showMessage(tr_("%1FILL  %2 %3 %4 @ %5 (chain mid)")
                                                      .arg(hide ? QString() : tr_("PAPER") + QLatin1Char(' '),
                                                           tr_(buy ? "BUY" : "SELL"))
                                                      .arg(qty)
                                                      .arg(symbol, numtext::number(price, 'f', 2)),
                                                  5000);
                             }
                             SoundEngine::instance().play(SoundEngine::OrderFilled);
                             // A finished leg leaves the builder's tracking with the book's.
                             if (guard && !book->workingLegs().contains(symbol.toUpper()))
                                 guard->forgetLeg(symbol);
                         });
    }
    // The positions panel may come after the book: the fills go to the one open now.
    const PaperDesk* desk = PaperDesk::of(window);
    const PositionsWindow* positions = desk ? desk->positionsWindow() : nullptr;
    book->setPositionsModel(positions ? positions->model() : nullptr);
    return *book;
}

} // namespace

void registerOptionsChainBrokers(AppCore&) {
    // The builder's legs rest on the options paper book once the risk gate lets them through;
    // the builder's chain mids fill them.
    optionsLegRoute().submit = [](ShellHost& window, StrategyBuilderWindow& builder, const QString& symbol,
                                  const QString& side, int qty, double limit) {
        // The paper roads' gate (the lockout, then the caps); a live session takes no option legs,
        // so only a refusal stops one. The gate says why itself.
        const bool buy = side.compare(QLatin1String("BUY"), Qt::CaseInsensitive) == 0;
        if (TradingDesk::ensure(window).ladderEntryVerdict(QStringLiteral("Options combo leg"), symbol, buy, qty) ==
            TradingDesk::LadderRefusedByRisk)
            return;
        const QString refusal = optionsPaperBookOf(window, builder).submitLeg(symbol, side, qty, limit, 0.0, 0.0);
        if (!refusal.isEmpty())
            if (QStatusBar* bar = window.findChild<QStatusBar*>())
                bar->showMessage(hideTradeModeLabels() ? tr_("Leg rejected: %1").arg(symbol)
                                                       : tr_("PAPER  leg rejected: %1").arg(symbol),
                                 5000);
    };
    optionsLegRoute().evaluate = [](ShellHost& window, StrategyBuilderWindow&) {
        // No book yet is no leg yet: a chain parse never makes one.
        if (auto* book =
                window.findChild<OptionsPaperBook*>(QStringLiteral("optionsPaperBook"), Qt::FindDirectChildrenOnly))
            book->evaluateLegFills();
    };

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
