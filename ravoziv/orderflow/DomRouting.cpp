#include "orderflow/DomRouting.h"

#include <QPointer>

#include "core/Logging.h"
#include "core/Translation.h"
#include "orderflow/DomV2Window.h"
#include "shell/MainShellWindow.h"
#include "shell/ToastManager.h"

namespace quorvane {

namespace {

// No route exists yet: never a silent no-op and never a fake fill. Nothing reaches a
// journal, and the ladder gets no working order, position or fill back.
void domRouteRefuse(DomV2Window* dom, const char* what) {
    logFormatted(LogLevel::Warn, "DOM routing: {} for {} not sent - no broker connected", what,
                 dom->symbol().toStdString());
    ToastManager::instance().push(ToastManager::Warn, tr_("Order not sent"), domNoRouteMessage());
    dom->flashArmChip();
}

// The order gates (daily-loss lockout, size caps, live-route refusal) belong to the trading
// desk, a child of the window named "tradingDesk" in a group beside this one; it is asked by
// name. Without a desk nothing refuses here. Returns true when the request stops at a gate.
bool domGateStops(MainShellWindow& window, const char* label, const QString& symbol, bool buy, int qty) {
    QObject* desk = window.findChild<QObject*>(QStringLiteral("tradingDesk"), Qt::FindDirectChildrenOnly);
    int verdict = 0;
    if (!desk || !QMetaObject::invokeMethod(desk, "ladderEntryVerdict", Qt::DirectConnection,
                                            Q_RETURN_ARG(int, verdict), Q_ARG(QString, QString::fromLatin1(label)),
                                            Q_ARG(QString, symbol), Q_ARG(bool, buy), Q_ARG(int, qty)))
        return false;
    if (verdict == 2) {
        // No ladder order ever goes to a live broker.
        ToastManager::instance().push(ToastManager::Info, QStringLiteral("Ladder"),
                                      QStringLiteral("Live broker connected — ladder live routing is the next phase; "
                                                     "paper trading is disabled meanwhile."));
        return true;
    }
    return verdict != 0;
}

} // namespace

QString domNoRouteMessage() { return tr_("No broker connected — nothing was sent."); }

void wireDomTrading(MainShellWindow& window, DomV2Window* dom) {
    if (!dom)
        return;
    dom->setTradeModeLabel(tr_("NO BROKER"));
    QObject* desk = window.findChild<QObject*>(QStringLiteral("tradingDesk"), Qt::FindDirectChildrenOnly);
    dom->setRiskLockout(desk && desk->property("riskLocked").toBool());
    dom->setHedgingAllowed(false);

    QPointer<DomV2Window> guard(dom);
    const auto refuse = [guard](const char* what) {
        return [guard, what] {
            if (guard)
                domRouteRefuse(guard, what);
        };
    };
    QPointer<MainShellWindow> win(&window);
    QObject::connect(dom, &DomV2Window::orderClickRequested, dom,
                     [guard, win](const QString& symbol, bool buy, int qty, double, int, int, double, int) {
                         if (!guard || !win || qty < 1 || symbol.isEmpty())
                             return;
                         if (!domGateStops(*win, "Ladder order", symbol, buy, qty))
                             domRouteRefuse(guard, "limit order");
                     });
    QObject::connect(dom, &DomV2Window::marketOrderRequested, dom,
                     [guard, win](const QString& symbol, bool buy, int qty, int, int, double, int) {
                         if (!guard || !win || qty < 1 || symbol.isEmpty())
                             return;
                         if (!domGateStops(*win, "Ladder order", symbol, buy, qty))
                             domRouteRefuse(guard, "market order");
                     });
    QObject::connect(dom, &DomV2Window::stopOrderRequested, dom,
                     [guard, win](const QString& symbol, bool buy, int qty, double stopPrice, int, int, double tick) {
                         if (!guard || !win || qty < 1 || symbol.isEmpty() || !(stopPrice > 0) || !(tick > 0))
                             return;
                         if (!domGateStops(*win, "Ladder stop", symbol, buy, qty))
                             domRouteRefuse(guard, "stop order");
                     });
    QObject::connect(dom, &DomV2Window::flattenRequested, dom, refuse("flatten"));
    QObject::connect(dom, &DomV2Window::reverseRequested, dom, refuse("reverse"));
    QObject::connect(dom, &DomV2Window::cancelOrderRequested, dom, refuse("cancel"));
    QObject::connect(dom, &DomV2Window::modifyOrderRequested, dom, refuse("modify"));
    // The hedging switch lives with the paper engine; without it the switch stays off.
    QObject::connect(dom, &DomV2Window::hedgingToggleRequested, dom, [guard] {
        if (guard)
            guard->setHedgingAllowed(false);
    });
    QObject::connect(dom, &DomV2Window::armedChanged, dom, [guard](bool armed) {
        if (guard)
            logFormatted(LogLevel::Info, "DOM routing: ladder {} {}", guard->symbol().toStdString(),
                         armed ? "armed" : "disarmed");
    });
    QObject::connect(dom, &DomV2Window::tradeQtyChanged, dom, [](int) {});
    QObject::connect(dom, &DomV2Window::alertAtPriceRequested, dom, [](const QString& symbol, double price, bool) {
        logFormatted(LogLevel::Info, "DOM routing: price alert at {} for {} has no alert store yet", price,
                     symbol.toStdString());
    });
    QObject::connect(dom, &DomV2Window::sessionFlipRequested, dom, [] {});
}

} // namespace quorvane
