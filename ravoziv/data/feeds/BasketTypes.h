// The records an index basket shares with its readers: a leg's pressure reading, one
// footprint candle, and one recorded trade used to rebuild a footprint.
#pragma once

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <utility>

namespace quorvane {

// One leg of a basket as the ladder's lane shows it.
struct Mag7Leg {
    QString symbol;
    QChar letter;
    double pressure = 0.0; // -1 all sells .. +1 all buys
    double weight = 0.0;
    double spare = 0.0; // kept for the ladder's own use; the aggregator leaves it 0
};

// Bin index (price / bin size, rounded half away from zero) -> (buy volume, sell volume).
using Mag7Candle = QMap<int64_t, std::pair<double, double>>;

// One recorded trade of the service's tick history.
struct HistoricalTick {
    int64_t timeMs = 0;
    double price = 0.0;
    double size = 0.0;
    bool buy = false; // the aggressor bought
};

using HistoricalTickList = QList<HistoricalTick>;

} // namespace quorvane
