// Where a live order stands, as the orders panel and the route's registry show it, and how a
// broker's OrdStatus maps onto it. Every FIX 4.4 OrdStatus has a place; one that is not known
// maps to Unknown, never to working.
#pragma once

#include <QString>

namespace quorvane {

enum class OrderStatus : int {
    Working = 0,
    PartiallyFilled = 1,
    Filled = 2,
    Cancelled = 3,
    Rejected = 4,
    PendingNew = 5,
    PendingCancel = 6,
    PendingModify = 7,
    // Sent (or maybe sent) and not named by any report or book check since: never re-sent.
    Unknown = 8,
};

QString orderStatusText(OrderStatus status);

struct FixOrdStatusMapping {
    OrderStatus status = OrderStatus::Unknown;
    bool known = false;
    bool ends = false; // the order is over: filled, cancelled, done for day, rejected, expired
};

FixOrdStatusMapping mapFixOrdStatus(char ordStatus);

inline bool orderStatusIsOpen(OrderStatus s) {
    return s == OrderStatus::Working || s == OrderStatus::PartiallyFilled || s == OrderStatus::PendingNew ||
           s == OrderStatus::PendingCancel || s == OrderStatus::PendingModify;
}

} // namespace quorvane
