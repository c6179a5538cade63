#include "engine_bridge/ChartReplyBars.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

#include <cmath>
#include <cstdint>

namespace quorvane {

std::vector<QuorvaneBar> chartReplyBars(const QByteArray& body) {
    std::vector<QuorvaneBar> bars;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return bars;
    for (const QJsonValue& v : doc.object().value(QLatin1String("ohlc")).toArray()) {
        const QJsonObject o = v.toObject();
        const auto number = [&o](const char* name, double* out) {
            const QJsonValue value = o.value(QLatin1String(name));
            *out = value.toDouble();
            return value.isDouble() && std::isfinite(*out);
        };
        QuorvaneBar b{};
        double time = 0;
        if (!number("time", &time) || !(time >= 1) || time > 9.0e18 || !number("open", &b.open) ||
            !number("high", &b.high) || !number("low", &b.low) || !number("close", &b.close))
            continue;
        b.time = int64_t(time);
        b.volume = o.value(QLatin1String("volume")).toDouble(0);
        bars.push_back(b);
    }
    return bars;
}

} // namespace quorvane
