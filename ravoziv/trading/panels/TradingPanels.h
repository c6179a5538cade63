// The trading panels' docks and their wiring: the order ticket's orders and the orders
// panel's cancel and modify requests go to the window's paper book; the account, orders and
// positions panels show the "PAPER" account the book publishes; the tape takes every print.
// One line in app/Subsystems.cpp.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace quorvane {

class AppCore;
class ShellHost;
class OrderEntryWindow;
class OrdersWindow;
class PaperTradingEngine;
class TimeSalesWindow;
struct OrderRow;

// Asks the trader for the new price of an order being modified; false when declined. The
// window asks in a dialog; tests answer themselves.
using ModifyPriceAsker = std::function<bool(QWidget* parent, const OrderRow& row, double* price)>;
void setModifyPriceAsker(ModifyPriceAsker asker);

// Cancel and modify requests of the panel, for orders the paper book holds.
void connectOrdersToPaperBook(OrdersWindow& orders, PaperTradingEngine& book);

// One ticket order into the paper book. The order id left resting (0 when it filled at once or
// was refused); a resting order is listed at once as pending in `orders` (when given) under
// the id the book's own row replaces. `tif` is the ticket's time in force: an "IOC" or "FOK"
// order that does not fill at once is cancelled and said as refused.
uint64_t routeTicketOrderToPaper(PaperTradingEngine& book, OrdersWindow* orders, const QString& symbol,
                                 const QString& side, int qty, double limitPrice, double stopPrice,
                                 const QString& orderType, const QString& tif, double tpPrice, double slPrice,
                                 QString* refusal = nullptr);
// The orders panel is looked up at each order: it may be opened after the ticket. While
// `liveRouteAttached` answers true the book takes nothing: the order is the live route's. An
// order `entryRefusal` gives a reason for (the daily-loss lockout, a size cap, which tell the
// trader themselves) is not placed either. A refused order's reason goes back to the ticket's log.
void connectTicketToPaperBook(OrderEntryWindow& ticket, PaperTradingEngine& book,
                              std::function<OrdersWindow*()> ordersPanel, std::function<bool()> liveRouteAttached = {},
                              std::function<QString(const QString& symbol, bool buy, int qty)> entryRefusal = {});

// The tape the core's trade receiver feeds (the "timeSales" dock's; null for none).
void setTimeSalesWindow(AppCore& core, TimeSalesWindow* tape);

void registerTradingPanels(AppCore& core);

// The live stream and the bar feed keep the listed symbols supplied.
void tradingPanelsSubscribe(ShellHost& window, const QStringList& symbols);

// The window's order ticket, null while none is open.
OrderEntryWindow* orderTicketOf(AppCore& core);

} // namespace quorvane
