// Shared by the world map's reply fuzz targets: every parser of a family is handed the same
// bytes in turn, on one map's data, and the data must stay within what the parsers promise
// (coordinates on the globe, counts that match their lists, ratios from positive interest).
#pragma once

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "panels/world_map/WorldMapParsers.h"

namespace worldmap_fuzz {

inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "worldmap replies: %s\n", what);
        std::abort();
    }
}

inline bool onGlobe(double lat, double lon) { return std::fabs(lat) <= 90 && std::fabs(lon) <= 180; }

// A map with the centres the country feeds place countries at.
inline quorvane::worldmap::WorldMapData seededData() {
    quorvane::worldmap::WorldMapData d;
    d.countryCenters.insert("IR", QPointF(53, 32));
    d.countryCenters.insert("US", QPointF(-98, 39));
    d.countryCenters.insert("CN", QPointF(104, 35));
    return d;
}

// Hands the same reply to each parser in turn, on one map's data.
template <typename... Parsers>
void parseAll(quorvane::worldmap::WorldMapData& d, const QByteArray& bytes, Parsers... parsers) {
    (parsers(d, bytes), ...);
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace worldmap_fuzz
