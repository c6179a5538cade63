// The records the world map's feeds fill and its passes draw. World-map coordinates are
// (longitude, latitude) in degrees everywhere in memory.
#pragma once

#include <QHash>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace quorvane {
class PanelDataFetcher;
}

namespace quorvane::worldmap {

using LonLat = std::pair<double, double>;

// How long the map waits for any of its feeds or layers to answer before it calls the ask failed.
inline constexpr int kMapFetchTimeoutMs = 9000;

struct Country {
    QString iso2;
    QString name;
    std::vector<std::vector<LonLat>> rings;
    double minLon = 180, maxLon = -180, minLat = 90, maxLat = -90;
};

struct Quake {
    double lat = 0, lon = 0, mag = 0;
    qint64 timeMs = 0;
};

struct Storm {
    double lat = 0, lon = 0;
    int category = 0;
    double windKt = 0;
    QString name;
    std::vector<LonLat> forecast;
    std::vector<LonLat> cone;
};

struct Fire {
    double lat = 0, lon = 0, frp = 0;
};

struct Volcano {
    double lat = 0, lon = 0;
    QString name;
    QString colorCode;
};

struct Lane {
    QString name;
    int tier = 0;
    std::vector<LonLat> waypoints;
};

struct Vessel {
    double lat = 0, lon = 0;
    bool isLng = false;
    QString shipName, shipType;
    double speedKn = -1, headingDeg = -1;
    QString imo;
    bool sanctioned = false;
    QString sanctionPrograms;
};

struct SancZone {
    QString country;
    int entityCount = 0;
    QString programs;
    QString sample;
    LonLat center{0, 0};
};

struct Sanction {
    QString tier, jurisdictions, summary;
};

struct Site {
    double lat = 0, lon = 0;
    QString operatorName;
    QString name;
};

struct IndexQuote {
    QString symbol, displayName, category, region;
    double last = 0;
    double changePct = 0;
    bool valid = false;
};

struct TradeFlow {
    double fromLon = 0, fromLat = 0, toLon = 0, toLat = 0;
    double exportsUsd = 0;
};

struct CotBadge {
    QString root;
    double lat = 0, lon = 0;
    double netRatio = 0;
    bool hasData = false;
};

struct Macro {
    bool valid = false;
    double gdpUsd = 0, gdpPerCap = 0, population = 0;
    // A rate can be a measured 0.0 %; NaN where the reply gave none.
    double cpiYoy = std::numeric_limits<double>::quiet_NaN(), unempPct = std::numeric_limits<double>::quiet_NaN(),
           debtGdp = std::numeric_limits<double>::quiet_NaN();
};

// One generic data layer of the registry.
struct GLayer {
    struct PointMeta {
        QString name;
        QString detail;
    };
    QString label;
    QString url;
    QString arrayKey;
    uint32_t color = 0xFFFFFFFF;
    float size = 1.6f;
    bool isStatic = false;
    bool visible = false;
    bool geoJsonFeatures = false;
    std::vector<LonLat> points;
    bool isPolygon = false;
    bool isLine = false;
    bool zoomGated = false;
    bool valuesNormalized = false;
    bool severityWords = false;
    QString ringKey;
    QString valueKey;
    std::vector<std::vector<LonLat>> shapes;
    std::vector<float> shapeValues;
    PanelDataFetcher* fetcher = nullptr;
    std::vector<PointMeta> pointMeta;
    QString nameKey;
    std::vector<std::pair<QString, QString>> detailFields;
    std::vector<float> pointHeadings;
    QString headingKey;
};

// Everything the feeds fill, kept apart from the window so each parser can be driven alone.
struct WorldMapData {
    // Basemap centres the sanctions-events and trade-flow feeds place countries at.
    QHash<QString, QPointF> countryCenters;

    QHash<QString, double> eventSeverity;
    QHash<QString, QString> eventHeadline;
    qint64 eventsAsOfMs = 0;
    bool eventsLoaded = false;
    std::vector<Quake> quakes;
    qint64 quakesAsOfMs = 0;
    bool quakesLoaded = false;
    std::vector<Storm> storms;
    bool stormsLoaded = false;
    std::vector<Fire> fires;
    bool firesLoaded = false;
    std::vector<Volcano> volcanoes;
    bool volcanoesLoaded = false;

    std::vector<Lane> lanes;
    std::vector<Vessel> vessels;
    int sanctionedVesselCount = 0;
    int chokepointVesselCount = 0;
    QHash<QString, QString> sanctionedImo;
    std::vector<SancZone> sancZones;
    QHash<QString, Sanction> sanctionsByCountry;

    std::vector<Site> fabs, refineries, lngTerminals, airports;
    QHash<QString, QString> operatorTicker;

    std::vector<IndexQuote> indexQuotes;
    bool indicesLoaded = false;
    qint64 indicesAsOfMs = 0;
    QHash<QString, double> fxStrength;
    bool fxLoaded = false;
    std::vector<TradeFlow> tradeFlows;
    QHash<QString, QString> countryEtf;
    std::vector<CotBadge> cotBadges;

    QHash<QString, Macro> macroByCountry;
    // Not a number until a rates reply gives them, so nothing reads a yield of 0 meanwhile.
    double us10yPct = std::numeric_limits<double>::quiet_NaN();
    double us10y5dChangeBps = std::numeric_limits<double>::quiet_NaN();
    double us2yPct = std::numeric_limits<double>::quiet_NaN();
    double us2s10sBps = std::numeric_limits<double>::quiet_NaN();
    double vix = std::numeric_limits<double>::quiet_NaN();
    double dxy = std::numeric_limits<double>::quiet_NaN();
    bool ratesLoaded = false;
    // Not a number until a reply gives them either: the brief and the strip write the missing
    // mark for them, never a reading of 0.
    double co2Ppm = std::numeric_limits<double>::quiet_NaN();
    double co2YoyDelta = std::numeric_limits<double>::quiet_NaN();
    bool co2Loaded = false;
    double kpIndex = std::numeric_limits<double>::quiet_NaN();
    bool spaceWxLoaded = false;
    QString ensoLabel;
    double ensoOni = 0;
    bool ensoLoaded = false;
    double henryHubUsd = std::numeric_limits<double>::quiet_NaN();
    double euGasFullPct = std::numeric_limits<double>::quiet_NaN();
    bool gasLoaded = false;

    WorldMapData();
};

} // namespace quorvane::worldmap
