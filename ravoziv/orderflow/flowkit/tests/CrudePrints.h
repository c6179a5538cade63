// Live prints on a crude window whose history trades below zero, then on a share's window, as
// both order-flow windows take them: the live volume and the last price each leaves.
#pragma once

#include "data/SnapshotStore.h"
#include "orderflow/flowkit/TpoFixture.h"

#include <QString>

#include <cmath>
#include <vector>

namespace quorvane::testkit {

struct CrudePrint {
    const char* window;  // the window's symbol, switched to when it changes
    double historyPrice; // where that symbol's history trades
    const char* symbol;  // the print's
    double price, size;
    double live, last; // the window's live volume and last price after the print
};

inline std::vector<CrudePrint> crudePrints() {
    const double nan = std::nan("");
    return {
        {"CL", -20.00, "CLM6", -19.95, 3, 3, -19.95}, {"CL", -20.00, "CL", 0, 5, 3, -19.95},
        {"CL", -20.00, "CL", nan, 5, 3, -19.95},      {"CL", -20.00, "CL", -20.02, 2, 5, -20.02},
        {"AAPL", 150.00, "AAPL", -5, 4, 0, 0},        {"AAPL", 150.00, "AAPL", 150.01, 1, 1, 150.01},
        {"AAPL", 150.00, "AAPL", -5, 4, 1, 150.01},
    };
}

// Switches `win` to the print's window symbol with a session of its history built, as a symbol
// switch and the poll that follows bring it; false when the build did not come. A window already
// on the symbol is left as it is.
template <class Window, class WaitBuilt>
bool onCrudePrintsWindow(Window& win, const CrudePrint& p, WaitBuilt waitBuilt) {
    if (win.symbol() == QLatin1String(p.window))
        return true;
    win.setSymbol(QString::fromLatin1(p.window));
    SnapshotStore::instance().ingestChartJson(QString::fromLatin1(p.window), QStringLiteral("tpo"),
                                              buildOrderflowHistoryJson(1, 30, p.historyPrice, 0.01));
    return waitBuilt(win);
}

} // namespace quorvane::testkit
