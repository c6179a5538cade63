/*
 * Decides what the order ticket may do on the current route, and carries its orders, cancels and
 * modifies to the desk's live route. A refresh reads the desk's session state, turns it into a
 * RouteCapability and hands that to the ticket. Separately, a handler on the ticket's submit
 * signal checks the route again for each order, turns the ticket's words into numeric codes and
 * submits. Cancels and modifies first look the id up in the route's registry, and that lookup
 * decides whether the live route takes the request.
 */
#include "trading/panels/TicketRouting.h"

#include <QPointer>

#include "core/LocaleText.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "shell/ToastManager.h"
#include "trading/TradingDesk.h"
#include "trading/panels/OrderEntryWindow.h"
#include "trading/route/LiveRoute.h"

namespace quorvane {

// The futures test comes first, so it wins when both sessions are online. Futures online without
// routing identity falls through: with FIX online the result is the FIX route, otherwise paper.
RouteCapability resolveRouteCapability(bool futuresOnline, bool routingIdentity, bool fixOnline) {
    RouteCapability r;
    if (futuresOnline && routingIdentity) {
        r.liveRouteAttached = true;
        r.bracketsAllowed = true;
        r.routeName = QStringLiteral("Rithmic");
        r.liveEntryNotice = QStringLiteral(
            "A live account is attached. Order Entry does not route live entries yet — place them with your "
            "broker's own front end. Cancels, modifies and F2 flatten stay available.");
        return r;
    }
    // bracketsAllowed keeps its default of false here, and bracketNotice gives the ticket the
    // reason.
    if (fixOnline) {
        r.liveRouteAttached = true;
        r.ticketRoutesLive = true;
        r.routeName = QStringLiteral("FIX");
        r.bracketNotice = QStringLiteral(
            "The attached broker session sends a single order per submit — it cannot carry a take-profit or "
            "stop-loss leg. Place the protective order yourself once you are filled.");
        return r;
    }
    // Paper leaves liveRouteAttached false and routeName empty.
    r.bracketsAllowed = true;
    return r;
}

// The futures route is recognised by its flags, not its name: attached but not routing tickets.
// FIX sets both flags and paper neither, so both give false here and pass an empty live-entry
// notice.
void applyRouteCapability(OrderEntryWindow& ticket, const RouteCapability& route) {
    const bool futuresRoute = route.liveRouteAttached && !route.ticketRoutesLive;
    ticket.setLiveRoutingUnavailable(futuresRoute, futuresRoute ? route.liveEntryNotice : QString());
    ticket.setBracketSupport(route.bracketsAllowed, route.bracketNotice);
    ticket.setPaperRouteNote(route.paperNotice);
}

// A null desk counts as no broker route and gives the paper capability without a notice. Each call
// passes on every setting, so nothing from an earlier route has to be tracked here.
void refreshOrderTicketRouting(OrderEntryWindow& ticket, const TradingDesk* desk) {
    // A session reconnecting is still the ticket's route: the ticket keeps its live face.
    const bool fix = desk && desk->liveBrokerRouteAttached();
    RouteCapability route = resolveRouteCapability(false, false, fix);
    if (!fix && desk && desk->brokerEndedSession())
        route.paperNotice = tr_("Your broker logged the session out: orders from this ticket go to the paper book, "
                                "not to the broker, until you reconnect.");
    applyRouteCapability(ticket, route);
}

namespace {

// Case is ignored: "sell" gives 1 and "Short_Sell" gives 2. A word not listed gives 0.
int ticketSideCode(const QString& side) {
    const QString s = side.toUpper();
    if (s == QLatin1String("SELL"))
        return 1;
    if (s == QLatin1String("SHORT") || s == QLatin1String("SHORTSELL") || s == QLatin1String("SHORT_SELL"))
        return 2;
    return 0;
}

// Matched exactly, case included. A word not listed, a limit order's among them, gives 1.
int ticketTypeCode(const QString& type) {
    if (type == QLatin1String("MARKET"))
        return 0;
    if (type == QLatin1String("STOP"))
        return 2;
    if (type == QLatin1String("STOP_LIMIT"))
        return 3;
    return 1;
}

// Matched exactly, like the type; a word not listed gives 0.
int ticketTifCode(const QString& tif) {
    if (tif == QLatin1String("GTC"))
        return 1;
    if (tif == QLatin1String("IOC"))
        return 2;
    if (tif == QLatin1String("FOK"))
        return 3;
    return 0;
}

} // namespace

// Call once per ticket and desk: each call adds another connection, and a second one would run the
// handler twice for one submission.
void connectTicketToLiveRoute(OrderEntryWindow& ticket, TradingDesk& desk,
                              std::function<void(const LocaleText& text, int ms)> status) {
    // The handler outlives this call, so it holds guarded pointers that turn null when the desk or
    // the ticket is destroyed, and its own copy of `status`, which may be empty.
    QPointer<TradingDesk> guard(&desk);
    QPointer<OrderEntryWindow> from(&ticket);
    const auto say = [status](const LocaleText& text, int ms) {
        if (status)
            status(text, ms);
    };
    // What the route did not send is said in the ticket's log too.
    const auto refused = [from](const QString& why) {
        if (from)
            from->refuseSubmitted(why);
    };
    QObject::connect(&ticket, &OrderEntryWindow::orderSubmitted, &desk,
                     [guard, say, refused](const QString& symbol, const QString& side, int qty, double limit, double stop,
                                  const QString& type, const QString& tif, double tp, double sl) {
                         // While the session is down the route refuses the order in words.
                         if (!guard || !guard->liveBrokerRouteAttached())
                             return;
                         // Zero means no leg, so tp=0 with sl=4990 is refused. The test stands
                         // before the intent is built because the intent is given neither leg:
                         // past this point the order would go out without its protection.
                         if (tp > 0 || sl > 0) {
                             ToastManager::instance().push(
                                 ToastManager::Warn, tr_("ORDER NOT SENT"),
                                 tr_("%1 carries a take-profit/stop-loss leg and the attached broker "
                                     "route cannot place one. Nothing was sent — clear the bracket fields "
                                     "and place the protective order at your broker.")
                                     .arg(symbol));
                             say(LocaleText::fromEnglish("Order NOT sent — the attached broker route cannot carry a "
                                                         "bracket; nothing was routed"),
                                 8000);
                             logFormatted(
                                 LogLevel::Warn,
                                 "Order ticket REFUSED (bracket unsupported by route {}): {} {} {} tp={} sl={}", "FIX",
                                 side.toStdString(), qty, symbol.toStdString(), tp, sl);
                             refused(QStringLiteral("the attached broker route cannot carry a bracket"));
                             return;
                         }
                         OrderIntent intent;
                         intent.action = QStringLiteral(QT_TR_NOOP("Broker order"));
                         intent.symbol = symbol;
                         intent.side = ticketSideCode(side);
                         intent.qty = qty;
                         intent.ordType = ticketTypeCode(type);
                         intent.price = limit;
                         intent.stopPx = stop;
                         intent.timeInForce = ticketTifCode(tif);
                         // The answer is known at once. A sent order shows its id in the status
                         // bar; a refusal goes to the status bar and the ticket's log.
                         const RouteAnswer a = guard->route().submit(intent);
                         if (a.sent)
                             say(LocaleText([id = QString::fromUtf8(a.clOrdId)] {
                                     return tr_("Order submitted: %1").arg(id);
                                 }),
                                 3000);
                         else if (!a.refusal.isEmpty())
                             say(a.refusal, 4000);
                         // A duplicate that comes without refusal text is told in the ticket's log
                         // alone, since the status bar has shown nothing for it.
                         if (!a.sent)
                             refused(!a.refusal.isEmpty() ? a.refusal.text()
                                     : a.duplicate       ? QStringLiteral("the same order was sent before; nothing went now")
                                                         : QString());
                     });
}

// True means the order belongs to the live route, not that the cancel went out. An offline session
// still returns true, with the reason in `message`, so the caller does not try its other road with
// a broker's order.
bool requestLiveCancel(TradingDesk& desk, const QString& orderId, QString* message) {
    const QByteArray id = orderId.toUtf8();
    if (!desk.route().registry().byClOrdId(id))
        return false;
    QString why;
    const bool sent = desk.route().requestCancel(id, &why);
    if (message)
        *message = sent ? tr_("Cancel requested for %1").arg(orderId)
                        : (why.isEmpty() ? tr_("Broker session offline — cancel not sent") : why);
    return true;
}

bool isLiveOrder(const TradingDesk& desk, const QString& orderId) {
    return desk.route().registry().byClOrdId(orderId.toUtf8()).has_value();
}

// As with a cancel, the result tells whose order it is. Whether the route took the change is not
// returned; `message`, which may be null, receives whatever text the route wrote, and is left
// untouched for an unknown order.
bool requestLiveModify(TradingDesk& desk, const QString& orderId, double price, QString* message) {
    if (!isLiveOrder(desk, orderId))
        return false;
    QString why;
    desk.route().requestModify(orderId.toUtf8(), price, &why);
    if (message)
        *message = why;
    return true;
}

} // namespace quorvane
