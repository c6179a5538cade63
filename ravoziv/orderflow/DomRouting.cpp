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

} // namespace

QString domNoRouteMessage() { return tr_("No broker connected — nothing was sent."); }

void wireDomTrading(MainShellWindow&, DomV2Window* dom) {
    if (!dom)
        return;
    dom->setTradeModeLabel(tr_("NO BROKER"));
    dom->setRiskLockout(false);
    dom->setHedgingAllowed(false);

    QPointer<DomV2Window> guard(dom);
    const auto refuse = [guard](const char* what) {
        return [guard, what] {
            if (guard)
                domRouteRefuse(guard, what);
        };
    };
    QObject::connect(dom, &DomV2Window::orderClickRequested, dom, refuse("limit order"));
    QObject::connect(dom, &DomV2Window::marketOrderRequested, dom, refuse("market order"));
    QObject::connect(dom, &DomV2Window::stopOrderRequested, dom, refuse("stop order"));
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
