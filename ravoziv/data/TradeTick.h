// One trade print as every trade consumer receives it from TradeBus::tradesReceived.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <cstdint>

namespace quorvane {

struct TradeTick {
    QString symbol;
    double price = 0.0;
    double size = 0.0;
    bool buy = false;   // the aggressor was the buyer
    int64_t timeUs = 0; // microseconds since the epoch; 0 for injected trades
};

using TradeTickList = QList<TradeTick>;

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::TradeTick)
Q_DECLARE_METATYPE(quorvane::TradeTickList)
