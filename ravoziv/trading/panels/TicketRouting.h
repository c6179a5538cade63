// What the order ticket's current route can do, decided from which sessions are online, and
// the ticket told so: a live futures account that is attached and routable takes no entries
// from the ticket; a FIX session takes them but cannot carry a bracket; the paper book takes
// both.
#pragma once

#include "core/LocaleText.h"

#include <QString>

#include <functional>

namespace quorvane {

class OrderEntryWindow;
class OrdersWindow;
class TradingDesk;

struct RouteCapability {
    bool liveRouteAttached = false;
    bool bracketsAllowed = false;
    bool ticketRoutesLive = false;
    QString routeName;
    QString bracketNotice;
    QString liveEntryNotice;
    // Said on a paper route the trader may take for the broker's.
    QString paperNotice;
};

// futuresOnline: the futures order session is online; routingIdentity: its account, FCM and
// IB ids are all set; fixOnline: the FIX session is online.
RouteCapability resolveRouteCapability(bool futuresOnline, bool routingIdentity, bool fixOnline);

// Tells the ticket the route's abilities: live routing unavailable only on the futures route.
void applyRouteCapability(OrderEntryWindow& ticket, const RouteCapability& route);

// The routing refresh over the window's trading desk. This program makes no futures order
// session, so the futures route is never attached; the FIX session decides.
void refreshOrderTicketRouting(OrderEntryWindow& ticket, const TradingDesk* desk);

// The ticket's live road: while the FIX route is online each submission goes to the broker
// through the desk's live route, once; an order carrying a take-profit or stop-loss is refused
// with a toast and nothing is sent, since the session places one order per submit. While no
// live route is online it does nothing (the paper book takes the order). `status` shows a
// line in the window's status bar for a time in ms, kept so a language switch writes it again.
void connectTicketToLiveRoute(OrderEntryWindow& ticket, TradingDesk& desk,
                              std::function<void(const LocaleText& text, int ms)> status);

// The orders panel on the live route: its live rows mirror the route's orders, and a cancel of
// a live order goes to the broker. Returns false (the caller's other road may take it) for an
// order the route does not know.
bool requestLiveCancel(TradingDesk& desk, const QString& orderId, QString* message);
// True when the live route knows the order (its modify goes to the broker, not to paper).
bool isLiveOrder(const TradingDesk& desk, const QString& orderId);
// A modify of a live order to `price` sent to the broker as a cancel/replace; false for an
// order the route does not know. *message says what happened.
bool requestLiveModify(TradingDesk& desk, const QString& orderId, double price, QString* message);

} // namespace quorvane
