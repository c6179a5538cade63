// The parsers of the world map's feeds: each reads one reply into the map's data and says
// what the window must do next. A reply that is not a JSON object is refused and changes
// nothing; a missing or mistyped key reads as its default.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "panels/world_map/WorldMapRecords.h"

namespace quorvane::worldmap {

struct ParseResult {
    bool accepted = false;       // the reply was a JSON object and was read
    bool repaint = false;        // the map must be repainted
    bool alerts = false;         // the alert rules must run
    bool choropleth = false;     // the choropleth values must be rebuilt
    bool geographyDirty = false; // the cached flat basemap must be re-recorded
};

namespace feeds {

// An epoch-milliseconds reading that is a finite JSON number within the range a 64-bit
// integer can hold exactly as a double; anything else reads 0.
qint64 epochMs(double value);

ParseResult events(WorldMapData& d, const QByteArray& bytes);
ParseResult quakes(WorldMapData& d, const QByteArray& bytes);
ParseResult storms(WorldMapData& d, const QByteArray& bytes);
ParseResult fires(WorldMapData& d, const QByteArray& bytes);
ParseResult volcanoes(WorldMapData& d, const QByteArray& bytes);

ParseResult lanes(WorldMapData& d, const QByteArray& bytes);
// The vessel reply in two halves: reading it touches nothing of the map (so it may run off the
// GUI thread), applying it marks the sanctioned vessels against the map's current list.
struct VesselList {
    std::vector<Vessel> vessels;
    int chokepointCount = 0; // vessels within 200 km of one of the seven straits
};
bool readVessels(const QByteArray& bytes, VesselList& out);
ParseResult applyVessels(WorldMapData& d, VesselList list);
ParseResult vessels(WorldMapData& d, const QByteArray& bytes);
ParseResult sanctionedVessels(WorldMapData& d, const QByteArray& bytes);
ParseResult sanctionEvents(WorldMapData& d, const QByteArray& bytes);
ParseResult sanctions(WorldMapData& d, const QByteArray& bytes);

// Replaces `out` with the sites of the reply; false (and `out` unchanged) for a reply that is
// not a JSON object.
bool sites(const QByteArray& bytes, const QString& arrayKey, const QString& firstKey, const QString& secondKey,
           std::vector<Site>& out);
ParseResult fabs(WorldMapData& d, const QByteArray& bytes);
ParseResult refineries(WorldMapData& d, const QByteArray& bytes);
ParseResult lngTerminals(WorldMapData& d, const QByteArray& bytes);
ParseResult airports(WorldMapData& d, const QByteArray& bytes);
ParseResult tickers(WorldMapData& d, const QByteArray& bytes);

// `choroplethMode` decides whether the new quotes or strengths rebuild the choropleth.
ParseResult indices(WorldMapData& d, const QByteArray& bytes, int choroplethMode);
ParseResult fxMatrix(WorldMapData& d, const QByteArray& bytes, int choroplethMode);
ParseResult cot(WorldMapData& d, const QByteArray& bytes);
ParseResult tradeFlows(WorldMapData& d, const QByteArray& bytes);
ParseResult etfs(WorldMapData& d, const QByteArray& bytes);

ParseResult worldBank(WorldMapData& d, const QByteArray& bytes);
ParseResult rates(WorldMapData& d, const QByteArray& bytes);
ParseResult co2(WorldMapData& d, const QByteArray& bytes);
ParseResult spaceWeather(WorldMapData& d, const QByteArray& bytes);
ParseResult enso(WorldMapData& d, const QByteArray& bytes);
ParseResult gas(WorldMapData& d, const QByteArray& bytes);

// One generic layer's reply into its points, texts, values or shapes.
ParseResult generic(GLayer& layer, const QByteArray& bytes);

// Great-circle distance in km on the map's sphere (diameter 12 742 km).
double haversineKm(double lat1, double lon1, double lat2, double lon2);
// The first site of the list within `km` of the point, in list order; null for none.
const Site* siteWithin(const std::vector<Site>& sites, double lat, double lon, double km);
// The strongest quake of at least `minMagnitude` within 600 km of a fab (a later one must be
// strictly stronger), with the first such fab of the list; both null for none.
std::pair<const Quake*, const Site*> strongestQuakeNearFab(const WorldMapData& d, double minMagnitude);
// The first storm within 500 km of a refinery or an LNG terminal; null for none.
const Storm* stormNearEnergy(const WorldMapData& d);
// A site's label: its name, else its operator.
inline const QString& siteLabel(const Site& s) { return s.name.isEmpty() ? s.operatorName : s.name; }

} // namespace feeds

} // namespace quorvane::worldmap
