#include "trading/route/LiveBook.h"

#include "market/Instruments.h"

#include <cmath>
#include <cstdlib>

namespace quorvane {

void applyLiveFillToBook(LiveBookMap* book, const QString& symbol, bool buy, int qty, double price) {
    // A CL fill at -12.50 is a fill like any other; a share's price at or below zero is none.
    if (!book || qty < 1 || symbol.isEmpty() || !isMarketPriceOf(price, symbol))
        return;
    const QString key = symbol.toUpper();
    const int d = buy ? qty : -qty;
    auto it = book->find(key);
    if (it == book->end()) {
        book->insert(key, LivePosition{d, price, 0.0, false, false});
        return;
    }
    if (it->brokerOwned)
        return;
    const int old = it->qty;
    const int next = old + d;
    if (next == 0) {
        book->erase(it);
        return;
    }
    if (old == 0)
        it->avgPrice = price;
    else if ((old > 0) == (d > 0))
        it->avgPrice = (it->avgPrice * std::abs(old) + price * std::abs(d)) / std::abs(next);
    else if (std::abs(d) > std::abs(old))
        it->avgPrice = price;
    it->qty = next;
    it->brokerOpenPnl = 0;
    it->hasBrokerPnl = false;
}

} // namespace quorvane
