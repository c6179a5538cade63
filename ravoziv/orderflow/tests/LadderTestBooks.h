// A book as the trader's feed sends it to a ladder: size by price on each side, the bids from
// the best down.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <map>

namespace ladderbooks {

using Side = std::map<double, double>;

inline QJsonObject bookOf(const Side& bids, const Side& asks) {
    QJsonArray b, a;
    for (auto it = bids.rbegin(); it != bids.rend(); ++it)
        b.append(QJsonObject{{"price", it->first}, {"size", it->second}});
    for (const auto& [price, size] : asks)
        a.append(QJsonObject{{"price", price}, {"size", size}});
    return QJsonObject{{"symbol", "ES"}, {"bids", b}, {"asks", a}};
}

} // namespace ladderbooks
