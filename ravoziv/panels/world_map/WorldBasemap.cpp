// Reading the shipped country files (see scripts/world/make-world.mjs for how they are made).
#include "panels/world_map/WorldBasemap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quorvane::worldmap {

void parseBasemap(const QString& path, std::vector<Country>& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return;
    const QJsonArray list = doc.object().value(QLatin1String("countries")).toArray();
    out.reserve(out.size() + size_t(list.size()));
    for (const QJsonValue& item : list) {
        const QJsonObject o = item.toObject();
        Country c;
        c.iso2 = o.value(QLatin1String("iso2")).toString();
        c.name = o.value(QLatin1String("name")).toString();
        for (const QJsonValue& ringValue : o.value(QLatin1String("rings")).toArray()) {
            std::vector<LonLat> ring;
            const QJsonArray points = ringValue.toArray();
            ring.reserve(size_t(points.size()));
            for (const QJsonValue& pv : points) {
                const QJsonArray p = pv.toArray();
                if (p.size() < 2)
                    continue;
                const double lon = p.at(0).toDouble();
                const double lat = p.at(1).toDouble();
                ring.emplace_back(lon, lat);
                c.minLon = std::min(c.minLon, lon);
                c.maxLon = std::max(c.maxLon, lon);
                c.minLat = std::min(c.minLat, lat);
                c.maxLat = std::max(c.maxLat, lat);
            }
            if (ring.size() >= 2)
                c.rings.push_back(std::move(ring));
        }
        if (!c.rings.empty())
            out.push_back(std::move(c));
    }
}

Basemap loadBasemap(const QString& detailedPath, const QString& coarsePath) {
    Basemap b;
    parseBasemap(detailedPath, b.countries);
    if (b.countries.empty())
        parseBasemap(coarsePath, b.countries);
    parseBasemap(coarsePath, b.countriesCoarse);
    if (b.countriesCoarse.empty())
        b.countriesCoarse = b.countries;
    for (const Country& c : b.countries)
        if (!c.iso2.isEmpty() && c.maxLon >= c.minLon)
            b.countryCenters.insert(c.iso2.toUpper(),
                                    QPointF((c.minLon + c.maxLon) / 2.0, (c.minLat + c.maxLat) / 2.0));
    return b;
}

bool globeDetailFor(double globeZoom, bool previous) {
    if (globeZoom > 2.2)
        return true;
    if (globeZoom < 1.8)
        return false;
    return previous;
}

} // namespace quorvane::worldmap
