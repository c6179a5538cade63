// The live position book: one signed position and average price per upper-cased symbol, built
// from live fills. The risk checks, the caps and the open-exposure figures read it.
#pragma once

#include <QHash>
#include <QString>

namespace quorvane {

struct LivePosition {
    int qty = 0;
    double avgPrice = 0;
    double brokerOpenPnl = 0;
    bool hasBrokerPnl = false;
    bool brokerOwned = false; // the broker's own report; fills never change it
};

using LiveBookMap = QHash<QString, LivePosition>;

// One fill into a live book: scale-in averages, a reduction keeps the average, a flip takes
// the fill's price, flat removes the entry. Bad arguments change nothing.
void applyLiveFillToBook(LiveBookMap* book, const QString& symbol, bool buy, int qty, double price);

} // namespace quorvane
