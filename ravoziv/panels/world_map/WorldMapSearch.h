// Finding a place on the map by name, the country under a point, and the way the camera flies:
// the pure rules the search overlay, the drawer and the input handling share.
#pragma once

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

#include "panels/world_map/WorldMapRecords.h"

namespace quorvane::worldmap {

struct SearchResult {
    QString title;
    QString detail;
    int countryIndex = -1; // -1 for an exchange
    double lon = 0, lat = 0;
};

inline constexpr size_t kMaxSearchResults = 8;

// Countries whose name, in English or as the current locale writes it, holds the trimmed query
// (any case) first, in list order, then the exchanges whose city or name holds it; at most
// eight. A result keeps the country's English name.
std::vector<SearchResult> searchPlaces(const QString& query, const std::vector<Country>& countries,
                                       const QHash<QString, QPointF>& centers);

// The index of the first country whose rings hold the point by the even-odd rule over all of
// its rings together (so holes and the pieces cut at the antimeridian count), -1 for none.
int countryAt(const std::vector<Country>& countries, double lon, double lat);

// The smoothstep the camera flies with, at progress p in 0 .. 1.
double flyEase(double p);
// A target longitude moved by whole turns to within 180 degrees of the start (the short way).
double flyTargetLongitude(double startLon, double lon);

// The instruments the drawer lists for a country code, in order.
QStringList countryInstruments(const QString& iso);

} // namespace quorvane::worldmap
