// What outside feeds push onto a chart as markers: the period levels (prior and current
// period highs, lows and opens) and the economic calendar's events.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvane {

struct ChartPeriodLevel {
    double price = 0;
    QByteArray label;
    int32_t kind = 0; // 0 prior period, 1 current period, 2 period open
    bool operator==(const ChartPeriodLevel&) const = default;
};

struct ChartEconEvent {
    int64_t timeMs = 0; // 0 or less: unscheduled
    QString title;
    uint8_t importance = 0; // kHighImpact is the red tier
    QString expected, prior, actual;
    static constexpr uint8_t kHighImpact = 3;
    bool highImpact() const { return importance >= kHighImpact; }
    bool operator==(const ChartEconEvent&) const = default;
};

} // namespace quorvane
