// The chart's right-click menu, built afresh for every click from the chart's state and from what
// lies under the pointer: orders at the pointer's price, symbol and bar types, chart type and
// style, theme, link group, compare, drawings, scale, alerts, readouts and the hand-offs to the
// film room and the pattern memory. An entry that needs an outside receiver is offered only
// while one is connected.
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace quorvane {

class ChartParts;

class ChartContextMenu {
public:
    // What a click found, taken once when the menu is built.
    struct Click {
        QPoint pos;
        QPoint globalPos;
        double orderPrice = 0;     // 0: no order entries
        double alertPrice = 0;     // 0: no price under the pointer
        double readoutPrice = 0;   // the price the dossier reads, below zero too where the market
                                   // trades there; 0: none
        int64_t bar = -1;          // the bar under the pointer, -1 none
        double referencePrice = 0; // what "above" is measured against
    };

    static Click measure(const ChartParts& chart, const QPoint& pos, const QPoint& globalPos);
    // The menu with every entry's effect connected; the caller owns it.
    static std::unique_ptr<QMenu> build(ChartParts& chart, const Click& click);
    // Shows the menu modally and returns the chosen entry (null when dismissed).
    static QAction* exec(QMenu& menu, const QPoint& globalPos);
    // Tests pick the entry instead of a pointer; the picked entry is triggered as a click would.
    static void setExecHookForTest(std::function<QAction*(QMenu&)> hook);

    // "R" or "K" followed by a size: the shortest text with at most 6 significant digits.
    static QString shortestSize(double value);
};

} // namespace quorvane
