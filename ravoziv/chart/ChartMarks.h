// The marks other windows push onto the chart at times and prices: one reviewed round trip of the
// journal, the fills and logged actions of a replayed session ("ghosts"), and company-filing
// events. Plain values; the layers that draw them hold the lists.
#pragma once

#include <QList>

#include <cstdint>

namespace quorvane {

struct ChartTradeMarkFill {
    int64_t timeMs = 0;
    double price = 0;
    int quantity = 0;
    bool buy = true;
    bool entry = true;
};

struct ChartTradeMark {
    qint64 tradeId = 0;
    int64_t openMs = 0, closeMs = 0;
    double favourablePrice = 0, adversePrice = 0; // 0: not available
    int64_t favourableMs = 0, adverseMs = 0;
    double netPnl = 0;
    bool active = false;
    QList<ChartTradeMarkFill> fills;
};

struct ChartGhostFill {
    int64_t timeMs = 0;
    double price = 0;
    int quantity = 0;
    bool buy = true;
};

struct ChartGhostEvent {
    int64_t timeMs = 0;
    int kind = 0; // 1 submit or fill, 2 cancel or flatten, 3 a switch or quantity change, 0 other
};

struct ChartFilingEvent {
    int64_t startMs = 0;
    int64_t endMs = 0; // a span when later than the start, else an instant at the start
    int kind = 0;      // 0 insider buy, 1 insider sale, 2 buyback, 3 and 4 holdings up and down
};

} // namespace quorvane
