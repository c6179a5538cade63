// Reading the shipped country files (see scripts/world/make-world.mjs for how they are made).
#include "panels/world_map/WorldBasemap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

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
                // A null or missing coordinate would read as 0 (a sliver to the equator or the
                // prime meridian): such a point is refused, as is one off the sphere.
                if (p.size() < 2 || !p.at(0).isDouble() || !p.at(1).isDouble())
                    continue;
                const double lon = p.at(0).toDouble();
                const double lat = p.at(1).toDouble();
                if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lon) > 180 || std::fabs(lat) > 90)
                    continue;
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
    // The first row of a code is the country; a later one (a territory under the same code, as
    // Ashmore and Cartier Islands under "AU") never moves its centre.
    for (const Country& c : b.countries) {
        const QString code = c.iso2.toUpper();
        if (code.isEmpty() || b.countryCenters.contains(code))
            continue;
        if (const std::optional<QPointF> centre = countryCentre(c))
            b.countryCenters.insert(code, *centre);
    }
    // The middle of a row's box is no place for its name: the US's falls in the Bay of Biscay,
    // Russia's in the North Sea.
    b.labelPoints.reserve(b.countries.size());
    QHash<QString, bool> named;
    for (const Country& c : b.countries) {
        const QString code = c.iso2.toUpper();
        const bool first = !code.isEmpty() && !named.contains(code);
        if (first)
            named.insert(code, true);
        if (first && b.countryCenters.contains(code))
            b.labelPoints.push_back(b.countryCenters.value(code));
        else
            b.labelPoints.push_back(countryCentre(c));
    }
    return b;
}

namespace {

double ringArea(const std::vector<LonLat>& ring) {
    double twice = 0;
    for (size_t a = 0, b = ring.size() - 1; a < ring.size(); b = a++)
        twice += ring[b].first * ring[a].second - ring[a].first * ring[b].second;
    return std::fabs(twice) / 2;
}

} // namespace

// The middle of a bounding box falls in the sea for a country split at the antimeridian (the
// box spans the whole width) or shaped like a crescent. Instead: the latitude of the largest
// polygon's area centroid, and on that parallel the midpoint of the widest stretch inside the
// country by the same even-odd rule the hit test uses (so holes such as an enclave are outside).
std::optional<QPointF> countryCentre(const Country& c) {
    const std::vector<LonLat>* largest = nullptr;
    double largestArea = -1;
    for (const auto& ring : c.rings)
        if (ring.size() >= 3 && ringArea(ring) > largestArea) {
            largestArea = ringArea(ring);
            largest = &ring;
        }
    if (!largest)
        return std::nullopt;
    double twice = 0, sumLat = 0;
    for (size_t a = 0, b = largest->size() - 1; a < largest->size(); b = a++) {
        const auto& [x1, y1] = (*largest)[b];
        const auto& [x2, y2] = (*largest)[a];
        const double cross = x1 * y2 - x2 * y1;
        twice += cross;
        sumLat += (y1 + y2) * cross;
    }
    double minLat = 90, maxLat = -90;
    for (const auto& [lon, lat] : *largest) {
        minLat = std::min(minLat, lat);
        maxLat = std::max(maxLat, lat);
    }
    const double centroidLat = std::fabs(twice) > 1e-12 ? sumLat / (3 * twice) : (minLat + maxLat) / 2;
    // The centroid's parallel first, then others across the polygon, for a shape whose
    // centroid parallel only grazes it.
    for (int attempt = 0; attempt <= 16; ++attempt) {
        const double offset = (attempt + 1) / 2 * (maxLat - minLat) / 18 * (attempt % 2 ? 1 : -1);
        const double lat = std::clamp(centroidLat + offset, minLat, maxLat);
        std::vector<double> crossings;
        for (const auto& ring : c.rings)
            for (size_t a = 0, b = ring.size() - 1; a < ring.size(); b = a++) {
                const auto& [x1, y1] = ring[b];
                const auto& [x2, y2] = ring[a];
                if ((y1 > lat) != (y2 > lat))
                    crossings.push_back((x2 - x1) * (lat - y1) / (y2 - y1) + x1);
            }
        std::sort(crossings.begin(), crossings.end());
        double bestWidth = 0, bestLon = 0;
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            if (crossings[i + 1] - crossings[i] > bestWidth) {
                bestWidth = crossings[i + 1] - crossings[i];
                bestLon = (crossings[i] + crossings[i + 1]) / 2;
            }
        if (bestWidth > 0)
            return QPointF(bestLon, lat);
    }
    return std::nullopt;
}

bool globeDetailFor(double globeZoom, bool previous) {
    if (globeZoom > 2.2)
        return true;
    if (globeZoom < 1.8)
        return false;
    return previous;
}

} // namespace quorvane::worldmap
