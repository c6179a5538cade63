#include "trading/route/OrderStatus.h"

#include <iterator>

namespace quorvane {

namespace {

struct OrdStatusRow {
    char fix;
    OrderStatus status;
    bool ends;
};

// FIX 4.4 OrdStatus (39). Done for day (3) and expired (C) end the order like a cancel;
// stopped (7), suspended (9), calculated (B) and accepted for bidding (D) leave it at the
// broker, so it stays working.
constexpr OrdStatusRow kOrdStatusRows[] = {
    {'0', OrderStatus::Working, false},       {'1', OrderStatus::PartiallyFilled, false},
    {'2', OrderStatus::Filled, true},         {'3', OrderStatus::Cancelled, true},
    {'4', OrderStatus::Cancelled, true},      {'5', OrderStatus::Working, false},
    {'6', OrderStatus::PendingCancel, false}, {'7', OrderStatus::Working, false},
    {'8', OrderStatus::Rejected, true},       {'9', OrderStatus::Working, false},
    {'A', OrderStatus::PendingNew, false},    {'B', OrderStatus::Working, false},
    {'C', OrderStatus::Cancelled, true},      {'D', OrderStatus::Working, false},
    {'E', OrderStatus::PendingModify, false},
};

const char* const kOrderStatusTexts[] = {"WORKING",     "PARTIAL",     "FILLED",      "CANCELLED", "REJECTED",
                                         "PENDING NEW", "PENDING CXL", "PENDING MOD", "UNKNOWN"};

} // namespace

QString orderStatusText(OrderStatus status) {
    const int i = static_cast<int>(status);
    if (i < 0 || i >= static_cast<int>(std::size(kOrderStatusTexts)))
        return QStringLiteral("UNKNOWN");
    return QString::fromLatin1(kOrderStatusTexts[i]);
}

FixOrdStatusMapping mapFixOrdStatus(char ordStatus) {
    for (const OrdStatusRow& r : kOrdStatusRows)
        if (r.fix == ordStatus)
            return {r.status, true, r.ends};
    return {};
}

} // namespace quorvane
