// The economy panels' shared rules; see pulse.h.
#include "panels/economy/pulse.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

#include "core/Theme.h"

namespace quorvane {

namespace pulse {

Number numberOf(const QJsonObject& object, const char* key) { return numberOf(object, QString::fromLatin1(key)); }

Number numberOf(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    return {v.toDouble(), v.isDouble()};
}

QList<double> numbersOf(const QJsonObject& object, const char* key) {
    QList<double> out;
    for (const QJsonValue& v : object.value(QLatin1String(key)).toArray())
        out.append(v.toDouble());
    return out;
}

QFont fontOf(const QFont& base, int weight, double pt) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(pt);
    return f;
}

QColor signColour(double value) { return value >= 0 ? kLong : kShort; }

bool crossesZero(const QList<double>& values) {
    const bool below = std::any_of(values.cbegin(), values.cend(), [](double v) { return v < 0; });
    const bool above = std::any_of(values.cbegin(), values.cend(), [](double v) { return v > 0; });
    return below && above;
}

} // namespace pulse

} // namespace quorvane
