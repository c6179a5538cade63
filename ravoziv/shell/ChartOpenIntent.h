// Reads one typed or spoken sentence and decides whether it asks to open a chart, and for
// which symbol and timeframe. Pure; safe on any thread.
#pragma once

#include <QString>

namespace quorvane {

struct ChartOpenIntent {
    bool open = false;
    QString symbol;    // as the alias table gives it or as typed; empty when none was named
    QString timeframe; // "1m", "5m", "15m", "30m", "1h", "4h", "1D", "1W" or empty
};

ChartOpenIntent parseChartOpenIntent(const QString& text);

} // namespace quorvane
