#include "panels/kit/IndexFeed.h"

#include <QJsonValue>
#include <QLatin1String>

namespace quorvane::feed {

std::optional<IndexElement> indexElementOf(const QJsonObject& o) {
    IndexElement e;
    e.symbol = o.value(QLatin1String("symbol")).toString();
    const QJsonValue price = o.value(QLatin1String("last_price"));
    if (e.symbol.isEmpty() || !price.isDouble())
        return std::nullopt;
    e.last = price.toDouble();
    const QJsonValue change = o.value(QLatin1String("change"));
    const QJsonValue fraction = o.value(QLatin1String("change_pct"));
    // An index's previous close is above zero; a change that leaves none is no base to divide by.
    if (change.isDouble() && e.last - change.toDouble() > 1e-9) {
        e.change = change.toDouble() / (e.last - change.toDouble());
        e.hasChange = true;
    } else if (fraction.isDouble()) {
        e.change = fraction.toDouble();
        e.hasChange = true;
    }
    return e;
}

} // namespace quorvane::feed
