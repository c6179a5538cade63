// The bars of a chart answer as the engine takes them; see ChartReplyBars.h.
#include "engine_bridge/ChartReplyBars.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvane {

// Turns the "ohlc" array of a chart answer into engine bars, dropping each bar that fails the
// check and keeping the order of the rest. Members are read as doubles with NaN for whatever is no
// number, so one range check covers both missing and bad values.
bool chartBarSound(double time, double open, double high, double low, double close) {
    // Written so that a NaN fails every comparison.
    return time >= 1 && time <= 9.0e18 && std::isfinite(open) && std::isfinite(high) && std::isfinite(low) &&
           std::isfinite(close) && high >= low;
}

double chartBarNumber(const QJsonValue& value) {
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

std::optional<QuorvaneBar> chartReplyBar(const QJsonObject& o) {
    const double time = chartBarNumber(o.value(QLatin1String("time")));
    QuorvaneBar b{};
    b.open = chartBarNumber(o.value(QLatin1String("open")));
    b.high = chartBarNumber(o.value(QLatin1String("high")));
    b.low = chartBarNumber(o.value(QLatin1String("low")));
    b.close = chartBarNumber(o.value(QLatin1String("close")));
    // Must come before the cast below: converting NaN or a double outside int64_t's range is
    // undefined. The 9.0e18 limit lies under the type's maximum of about 9.22e18.
    if (!chartBarSound(time, b.open, b.high, b.low, b.close))
        return std::nullopt;
    b.time = int64_t(time);
    b.volume = o.value(QLatin1String("volume")).toDouble(0);
    return b;
}

std::vector<QuorvaneBar> chartReplyBars(const QByteArray& body) {
    std::vector<QuorvaneBar> bars;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return bars;
    // A missing or non-array "ohlc" gives an empty loop. An element that is no object becomes an
    // empty one, so its time is NaN and it is dropped.
    for (const QJsonValue& v : doc.object().value(QLatin1String("ohlc")).toArray())
        if (const std::optional<QuorvaneBar> b = chartReplyBar(v.toObject()))
            bars.push_back(*b);
    return bars;
}

} // namespace quorvane
