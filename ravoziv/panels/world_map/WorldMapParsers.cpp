// The world map's feed parsers. Each clears its member and fills it in feed order; items
// with coordinates off the globe are dropped one by one and never stop a parse.
#include "panels/world_map/WorldMapParsers.h"
#include "core/jsonnum.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/IndexFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace quorvane::worldmap {

WorldMapData::WorldMapData() {
    // The positioning roots and where their badges stand (latitude, longitude).
    const struct {
        const char* root;
        double lat, lon;
    } roots[] = {{"CL", 27, 50},   {"NG", 31, -95},   {"GC", 39, -117}, {"SI", 23.6, -102.5},
                 {"HG", -24, -69}, {"ZC", 41.5, -93}, {"ZS", -15, -56}, {"ZW", 39, -98}};
    for (const auto& r : roots)
        cotBadges.push_back(CotBadge{QString::fromLatin1(r.root), r.lat, r.lon, 0.0, false});
}

namespace feeds {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool readObject(const QByteArray& bytes, QJsonObject& root) {
    QJsonParseError error{};
    const QJsonDocument doc = PanelDataFetcher::replyDocument(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    root = doc.object();
    return true;
}

double num(const QJsonObject& o, const char* key, double fallback = 0.0) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

// The number under the first key, else under the second, else 0.
double num2(const QJsonObject& o, const char* first, const char* second, double fallback = 0.0) {
    const QJsonValue v = o.value(QLatin1String(first));
    if (v.isDouble())
        return v.toDouble();
    return num(o, second, fallback);
}

QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

QString textOf(const QJsonObject& o, const QString& key) { return o.value(key).toString(); }

// A whole JSON number, else 0.
int whole(const QJsonObject& o, const char* key) { return jsonnum::whole(o.value(QLatin1String(key))).value_or(0); }

bool validCoords(double lat, double lon) { return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0; }

// [lat, lon] pairs into (lon, lat); entries with fewer than two elements are skipped.
std::vector<LonLat> latLonPairs(const QJsonArray& array) {
    std::vector<LonLat> out;
    out.reserve(size_t(array.size()));
    for (const QJsonValue& entry : array) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() < 2)
            continue;
        out.emplace_back(pair.at(1).toDouble(), pair.at(0).toDouble());
    }
    return out;
}

QStringList texts(const QJsonArray& array) {
    QStringList out;
    for (const QJsonValue& v : array)
        out.append(v.toString());
    return out;
}

ParseResult drawn() {
    ParseResult r;
    r.accepted = true;
    r.repaint = true;
    return r;
}

ParseResult drawnWithAlerts() {
    ParseResult r = drawn();
    r.alerts = true;
    return r;
}

void markSanctioned(WorldMapData& d, Vessel& v) {
    v.sanctioned = false;
    v.sanctionPrograms.clear();
    if (!v.imo.isEmpty()) {
        const auto it = d.sanctionedImo.constFind(v.imo);
        if (it != d.sanctionedImo.constEnd()) {
            v.sanctioned = true;
            v.sanctionPrograms = it.value();
        }
    }
}

// Every vessel marked against the sanctioned IMO numbers, and the count of those that are.
void markSanctionedVessels(WorldMapData& d) {
    d.sanctionedVesselCount = 0;
    for (Vessel& v : d.vessels) {
        markSanctioned(d, v);
        if (v.sanctioned)
            ++d.sanctionedVesselCount;
    }
}

ParseResult siteFeed(std::vector<Site>& out, const QByteArray& bytes, const char* arrayKey, const char* firstKey) {
    ParseResult r;
    r.accepted = sites(bytes, QLatin1String(arrayKey), QLatin1String(firstKey), QStringLiteral("name"), out);
    // The facility parsers repaint even after a refused reply.
    r.repaint = true;
    return r;
}

} // namespace

qint64 epochMs(double value) {
    // 2^53: beyond it a double no longer names every millisecond, and far beyond it the
    // conversion to a 64-bit integer is undefined.
    constexpr double kLimit = 9007199254740992.0;
    if (!std::isfinite(value) || std::fabs(value) >= kLimit)
        return 0;
    return qint64(std::trunc(value));
}

double haversineKm(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kDeg = std::numbers::pi / 180.0;
    const double p1 = lat1 * kDeg, p2 = lat2 * kDeg;
    const double a = std::pow(std::sin((p2 - p1) / 2), 2) +
                     std::cos(p1) * std::cos(p2) * std::pow(std::sin((lon2 - lon1) * kDeg / 2), 2);
    return 12742.0 * std::asin(std::min(std::sqrt(a), 1.0));
}

const Site* siteWithin(const std::vector<Site>& sites, double lat, double lon, double km) {
    for (const Site& s : sites)
        if (haversineKm(lat, lon, s.lat, s.lon) <= km)
            return &s;
    return nullptr;
}

std::pair<const Quake*, const Site*> strongestQuakeNearFab(const WorldMapData& d, double minMagnitude) {
    std::pair<const Quake*, const Site*> best{nullptr, nullptr};
    for (const Quake& q : d.quakes) {
        if (q.mag < minMagnitude)
            continue;
        const Site* fab = siteWithin(d.fabs, q.lat, q.lon, 600.0);
        if (fab && (!best.first || q.mag > best.first->mag))
            best = {&q, fab};
    }
    return best;
}

const Storm* stormNearEnergy(const WorldMapData& d) {
    for (const Storm& s : d.storms)
        if (siteWithin(d.refineries, s.lat, s.lon, 500.0) || siteWithin(d.lngTerminals, s.lat, s.lon, 500.0))
            return &s;
    return nullptr;
}

ParseResult events(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.eventSeverity.clear();
    d.eventHeadline.clear();
    for (const QJsonValue& v : root.value(QLatin1String("countries")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString code = text(o, "iso2").toUpper();
        if (code.isEmpty())
            continue;
        d.eventSeverity.insert(code, num(o, "severity"));
        const QString headline = text(o, "top_headline");
        if (!headline.isEmpty())
            d.eventHeadline.insert(code, headline);
    }
    d.eventsAsOfMs = epochMs(num(root, "as_of_ms"));
    d.eventsLoaded = !d.eventSeverity.isEmpty();
    ParseResult r = drawnWithAlerts();
    r.geographyDirty = true;
    return r;
}

ParseResult quakes(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    QJsonArray items = root.value(QLatin1String("earthquakes")).toArray();
    if (items.isEmpty())
        items = root.value(QLatin1String("quakes")).toArray();
    if (items.isEmpty())
        items = root.value(QLatin1String("events")).toArray();
    d.quakes.clear();
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        Quake q;
        q.lat = num2(o, "lat", "latitude");
        q.lon = num2(o, "lon", "longitude");
        q.mag = num2(o, "magnitude", "mag");
        q.timeMs = epochMs(num2(o, "time_ms", "time"));
        if (!validCoords(q.lat, q.lon) || !(q.mag > 0))
            continue;
        d.quakes.push_back(q);
    }
    d.quakesAsOfMs = epochMs(num(root, "as_of_ms"));
    d.quakesLoaded = true;
    return drawnWithAlerts();
}

ParseResult storms(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.storms.clear();
    for (const QJsonValue& v : root.value(QLatin1String("storms")).toArray()) {
        const QJsonObject o = v.toObject();
        Storm s;
        s.lat = num(o, "lat");
        s.lon = num(o, "lon");
        s.category = whole(o, "category");
        s.windKt = num(o, "wind_kt");
        s.name = text(o, "name");
        s.forecast = latLonPairs(o.value(QLatin1String("forecast")).toArray());
        s.cone = latLonPairs(o.value(QLatin1String("cone")).toArray());
        if (validCoords(s.lat, s.lon))
            d.storms.push_back(std::move(s));
    }
    d.stormsLoaded = true;
    return drawnWithAlerts();
}

ParseResult fires(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    const QJsonArray items = root.value(QLatin1String("wildfires")).toArray();
    d.fires.clear();
    d.fires.reserve(size_t(items.size()));
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        const Fire f{num(o, "lat"), num(o, "lon"), num(o, "frp")};
        if (validCoords(f.lat, f.lon))
            d.fires.push_back(f);
    }
    d.firesLoaded = true;
    return drawn();
}

ParseResult volcanoes(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.volcanoes.clear();
    for (const QJsonValue& v : root.value(QLatin1String("volcanoes")).toArray()) {
        const QJsonObject o = v.toObject();
        Volcano vo;
        vo.lat = num(o, "lat");
        vo.lon = num(o, "lon");
        vo.name = text(o, "name");
        vo.colorCode = text(o, "color_code");
        if (vo.colorCode.isEmpty())
            vo.colorCode = text(o, "alert_level");
        if (validCoords(vo.lat, vo.lon))
            d.volcanoes.push_back(std::move(vo));
    }
    d.volcanoesLoaded = true;
    return drawn();
}

ParseResult lanes(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.lanes.clear();
    for (const QJsonValue& v : root.value(QLatin1String("lanes")).toArray()) {
        const QJsonObject o = v.toObject();
        Lane lane;
        lane.name = text(o, "name");
        lane.tier = whole(o, "tier");
        lane.waypoints = latLonPairs(o.value(QLatin1String("waypoints")).toArray());
        if (lane.waypoints.size() >= 2)
            d.lanes.push_back(std::move(lane));
    }
    return drawn();
}

bool readVessels(const QByteArray& bytes, VesselList& out) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return false;
    static constexpr double kStraits[7][2] = {{26.57, 56.25}, {30, 32.55}, {1.43, 102.5}, {9.08, -79.68},
                                              {12.6, 43.42},  {41, 29},    {36, -5.6}};
    const QJsonArray items = root.value(QLatin1String("vessels")).toArray();
    out.vessels.clear();
    out.vessels.reserve(size_t(items.size()));
    out.chokepointCount = 0;
    for (const QJsonValue& item : items) {
        const QJsonObject o = item.toObject();
        Vessel v;
        v.lat = num(o, "latitude");
        v.lon = num(o, "longitude");
        if (!validCoords(v.lat, v.lon))
            continue;
        v.isLng = o.value(QLatin1String("is_lng")).toBool(false);
        v.shipName = text(o, "ship_name").trimmed();
        v.shipType = text(o, "ship_type").trimmed();
        v.headingDeg = num(o, "heading_deg", -1.0);
        v.speedKn = num(o, "velocity_kn", -1.0);
        v.imo = text(o, "imo");
        for (const auto& s : kStraits)
            if (haversineKm(v.lat, v.lon, s[0], s[1]) < 200.0) {
                ++out.chokepointCount;
                break;
            }
        out.vessels.push_back(std::move(v));
    }
    return true;
}

ParseResult applyVessels(WorldMapData& d, VesselList list) {
    d.vessels = std::move(list.vessels);
    d.chokepointVesselCount = list.chokepointCount;
    markSanctionedVessels(d);
    return drawn();
}

ParseResult vessels(WorldMapData& d, const QByteArray& bytes) {
    VesselList list;
    if (!readVessels(bytes, list))
        return {};
    return applyVessels(d, std::move(list));
}

ParseResult sanctionedVessels(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.sanctionedImo.clear();
    const QJsonObject index = root.value(QLatin1String("imo_index")).toObject();
    for (auto it = index.begin(); it != index.end(); ++it) {
        const QStringList programs = texts(it.value().toObject().value(QLatin1String("programs")).toArray());
        d.sanctionedImo.insert(it.key(), programs.isEmpty() ? QStringLiteral("SANCTIONED")
                                                            : programs.join(QStringLiteral(" \u00B7 ")));
    }
    markSanctionedVessels(d);
    return drawn();
}

ParseResult sanctionEvents(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.sancZones.clear();
    for (const QJsonValue& v : root.value(QLatin1String("countries")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString code = text(o, "country").toUpper();
        if (code.size() != 2 || !d.countryCenters.contains(code))
            continue;
        SancZone z;
        z.country = code;
        z.entityCount = whole(o, "entity_count");
        z.programs = texts(o.value(QLatin1String("programs")).toArray()).mid(0, 3).join(QStringLiteral(" \u00B7 "));
        const QJsonArray samples = o.value(QLatin1String("samples")).toArray();
        z.sample = samples.isEmpty() ? QString() : samples.at(0).toString();
        const QPointF c = d.countryCenters.value(code);
        z.center = {c.x(), c.y()};
        d.sancZones.push_back(std::move(z));
    }
    return drawn();
}

ParseResult sanctions(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.sanctionsByCountry.clear();
    for (const QJsonValue& v : root.value(QLatin1String("entries")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString code = text(o, "iso2").toUpper();
        if (code.isEmpty())
            continue;
        Sanction s;
        s.tier = text(o, "tier");
        s.summary = text(o, "summary");
        s.jurisdictions = texts(o.value(QLatin1String("jurisdictions")).toArray()).join(QLatin1Char('/'));
        d.sanctionsByCountry.insert(code, s);
    }
    return drawn();
}

bool sites(const QByteArray& bytes, const QString& arrayKey, const QString& firstKey, const QString& secondKey,
           std::vector<Site>& out) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return false;
    const QJsonArray items = root.value(arrayKey).toArray();
    out.clear();
    out.reserve(size_t(items.size()));
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        Site s{num(o, "lat"), num(o, "lon"), textOf(o, firstKey), textOf(o, secondKey)};
        if (validCoords(s.lat, s.lon))
            out.push_back(std::move(s));
    }
    return true;
}

ParseResult fabs(WorldMapData& d, const QByteArray& bytes) { return siteFeed(d.fabs, bytes, "fabs", "operator"); }

ParseResult refineries(WorldMapData& d, const QByteArray& bytes) {
    return siteFeed(d.refineries, bytes, "refineries", "operator");
}

ParseResult lngTerminals(WorldMapData& d, const QByteArray& bytes) {
    return siteFeed(d.lngTerminals, bytes, "terminals", "operator");
}

ParseResult airports(WorldMapData& d, const QByteArray& bytes) {
    return siteFeed(d.airports, bytes, "airports", "iata");
}

ParseResult tickers(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.operatorTicker.clear();
    const QJsonObject operators = root.value(QLatin1String("operators")).toObject();
    for (auto it = operators.begin(); it != operators.end(); ++it) {
        const QString ticker = it.value().toString().trimmed();
        if (!ticker.isEmpty())
            d.operatorTicker.insert(it.key(), ticker);
    }
    ParseResult r;
    r.accepted = true;
    return r;
}

ParseResult indices(WorldMapData& d, const QByteArray& bytes, int choroplethMode) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    const QJsonArray items = root.value(QLatin1String("indices")).toArray();
    std::vector<IndexQuote> quotes;
    quotes.reserve(size_t(items.size()));
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        // A quote without a price or a measured change is none: an unchanged 0.00 % on the board
        // and a flat tint over its country would be a day nobody measured.
        const std::optional<feed::IndexElement> e = feed::indexElementOf(o);
        if (!e || !e->hasChange)
            continue;
        IndexQuote q;
        q.symbol = e->symbol;
        q.displayName = text(o, "display_name");
        q.category = text(o, "category");
        q.region = text(o, "region");
        q.last = e->last;
        q.changePct = e->change;
        q.valid = true;
        quotes.push_back(std::move(q));
    }
    ParseResult r = drawnWithAlerts();
    if (!quotes.empty()) {
        d.indexQuotes = std::move(quotes);
        d.indicesLoaded = true;
        d.indicesAsOfMs = epochMs(num(root, "as_of_ms"));
        r.choropleth = choroplethMode == 1;
    }
    return r;
}

ParseResult fxMatrix(WorldMapData& d, const QByteArray& bytes, int choroplethMode) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    QHash<QString, double> strengths;
    for (const QJsonValue& v : root.value(QLatin1String("strengths")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString currency = text(o, "currency");
        if (!currency.isEmpty())
            strengths.insert(currency, num(o, "strength"));
    }
    ParseResult r = drawn();
    if (!strengths.isEmpty()) {
        d.fxStrength = std::move(strengths);
        d.fxLoaded = true;
        r.choropleth = choroplethMode == 2;
    }
    return r;
}

ParseResult cot(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    QHash<QString, double> ratios;
    for (const QJsonValue& v : root.value(QLatin1String("entries")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString key = text(o, "symbol").toUpper();
        const double oi = num(o, "open_interest");
        // A net position is at most the whole open interest either way; a ratio past that (or no
        // number at all, 1e308 over 1e-300) is no positioning the badges can write.
        const double ratio = oi > 0 ? num(o, "net") / oi : 0.0;
        if (oi > 0 && !key.isEmpty() && std::isfinite(ratio))
            ratios.insert(key, std::clamp(ratio, -1.0, 1.0));
    }
    for (CotBadge& b : d.cotBadges) {
        const auto it = ratios.constFind(b.root);
        if (it != ratios.constEnd()) {
            b.netRatio = it.value();
            b.hasData = true;
        }
    }
    return drawn();
}

ParseResult tradeFlows(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.tradeFlows.clear();
    for (const QJsonValue& v : root.value(QLatin1String("pairs")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString from = text(o, "from").toUpper();
        const QString to = text(o, "to").toUpper();
        if (!d.countryCenters.contains(from) || !d.countryCenters.contains(to))
            continue;
        const QPointF a = d.countryCenters.value(from);
        const QPointF b = d.countryCenters.value(to);
        d.tradeFlows.push_back(TradeFlow{a.x(), a.y(), b.x(), b.y(), num(o, "exports_usd")});
    }
    return drawn();
}

ParseResult etfs(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.countryEtf.clear();
    const QJsonObject map = root.value(QLatin1String("etfs")).toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString ticker = it.value().toString().trimmed();
        if (!ticker.isEmpty())
            d.countryEtf.insert(it.key().toUpper(), ticker);
    }
    return drawn();
}

ParseResult worldBank(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.macroByCountry.clear();
    for (const QJsonValue& v : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString code = text(o, "iso2").toUpper();
        if (code.isEmpty())
            continue;
        const QJsonObject ind = o.value(QLatin1String("indicators")).toObject();
        const auto indicator = [&ind](const char* key, double none = 0.0) {
            return num(ind.value(QLatin1String(key)).toObject(), "value", none);
        };
        Macro m;
        m.valid = true;
        m.gdpUsd = indicator("gdp_usd");
        m.gdpPerCap = indicator("gdp_per_cap");
        m.population = indicator("population");
        m.cpiYoy = indicator("cpi_yoy", kNaN);
        m.unempPct = indicator("unemp_pct", kNaN);
        m.debtGdp = indicator("debt_gdp", kNaN);
        d.macroByCountry.insert(code, m);
    }
    return drawn();
}

ParseResult rates(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    const QJsonObject us = root.value(QLatin1String("us")).toObject();
    d.us10yPct = num(us, "yld_10y_pct", kNaN);
    d.us10y5dChangeBps = num(us, "yld_10y_5d_change_bps", kNaN);
    d.us2yPct = num(us, "yld_2y_pct", kNaN);
    d.us2s10sBps = num(us, "spread_2s10s_bps", kNaN);
    d.vix = num(us, "vix", kNaN);
    d.dxy = num(us, "dxy", kNaN);
    d.ratesLoaded = !std::isnan(d.us10yPct) || !std::isnan(d.vix);
    return drawnWithAlerts();
}

ParseResult co2(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    const QJsonObject state = root.value(QLatin1String("state")).toObject();
    d.co2Ppm = num(state, "ppm", kNaN);
    d.co2YoyDelta = num(state, "yoy_delta", kNaN);
    d.co2Loaded = d.co2Ppm > 0;
    return drawn();
}

ParseResult spaceWeather(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.kpIndex = num2(root, "current_kp", "kp", kNaN);
    d.spaceWxLoaded = d.kpIndex > 0;
    return drawn();
}

ParseResult enso(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    const QJsonObject state = root.value(QLatin1String("state")).toObject();
    d.ensoLabel = text(state, "label");
    d.ensoOni = num(state, "oni");
    d.ensoLoaded = !d.ensoLabel.isEmpty();
    return drawn();
}

ParseResult gas(WorldMapData& d, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    d.henryHubUsd = num(root.value(QLatin1String("us")).toObject(), "ng_henryhub_usd_mmbtu", kNaN);
    d.euGasFullPct = num(root.value(QLatin1String("eu_agsi")).toObject(), "eu_full_pct", kNaN);
    d.gasLoaded = d.henryHubUsd > 0 || d.euGasFullPct > 0;
    return drawn();
}

ParseResult generic(GLayer& layer, const QByteArray& bytes) {
    QJsonObject root;
    if (!readObject(bytes, root))
        return {};
    const QJsonArray items = root.value(layer.arrayKey).toArray();
    if (layer.isPolygon || layer.isLine) {
        const size_t minimum = layer.isPolygon && !layer.isLine ? 3 : 2;
        layer.shapes.clear();
        std::vector<double> raw;
        double largest = 0;
        for (const QJsonValue& v : items) {
            const QJsonObject o = v.toObject();
            const QJsonArray ring = o.value(layer.ringKey).toArray();
            if (size_t(ring.size()) < minimum)
                continue;
            std::vector<LonLat> vertices = latLonPairs(ring);
            if (vertices.size() < minimum)
                continue;
            if (layer.isPolygon) {
                double w = 0;
                if (layer.severityWords) {
                    const QString word = textOf(o, layer.valueKey).toLower();
                    w = word.contains(QLatin1String("extreme"))    ? 1.0
                        : word.contains(QLatin1String("severe"))   ? 0.8
                        : word.contains(QLatin1String("moderate")) ? 0.55
                        : word.contains(QLatin1String("minor"))    ? 0.3
                                                                   : 0.45;
                } else {
                    const QJsonValue value = o.value(layer.valueKey);
                    w = value.isDouble() ? value.toDouble() : 0.0;
                }
                largest = std::max(largest, w);
                raw.push_back(w);
            }
            layer.shapes.push_back(std::move(vertices));
        }
        layer.shapeValues.clear();
        if (layer.isPolygon)
            for (double w : raw)
                layer.shapeValues.push_back(layer.severityWords ? float(std::clamp(w, 0.0, 1.0))
                                            : largest > 0       ? float(w / largest)
                                                                : 0.5f);
        return drawn();
    }
    layer.points.clear();
    layer.pointMeta.clear();
    layer.pointHeadings.clear();
    layer.points.reserve(size_t(items.size()));
    const QString headingKey = layer.headingKey.isEmpty() ? layer.valueKey : layer.headingKey;
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        double lat = 0, lon = 0;
        if (layer.geoJsonFeatures) {
            const QJsonArray c =
                o.value(QLatin1String("geometry")).toObject().value(QLatin1String("coordinates")).toArray();
            if (c.size() < 2)
                continue;
            lon = c.at(0).toDouble();
            lat = c.at(1).toDouble();
        } else {
            lat = o.contains(QLatin1String("lat")) ? o.value(QLatin1String("lat")).toDouble()
                                                   : o.value(QLatin1String("latitude")).toDouble();
            lon = o.contains(QLatin1String("lon"))   ? o.value(QLatin1String("lon")).toDouble()
                  : o.contains(QLatin1String("lng")) ? o.value(QLatin1String("lng")).toDouble()
                                                     : o.value(QLatin1String("longitude")).toDouble();
        }
        if (!validCoords(lat, lon) || (lat == 0 && lon == 0))
            continue;
        layer.points.emplace_back(lon, lat);
        if (!layer.nameKey.isEmpty()) {
            QString title = textOf(o, layer.nameKey).trimmed();
            if (title.isEmpty())
                title = layer.label;
            QStringList parts;
            for (const auto& [prefix, key] : layer.detailFields) {
                const QJsonValue f = o.value(key);
                QString value;
                if (f.isDouble())
                    value = numtext::number(f.toDouble(), 'f', 0);
                else if (f.isString())
                    value = f.toString();
                if (!value.isEmpty())
                    parts.append(prefix + value);
            }
            layer.pointMeta.push_back({title, parts.join(QStringLiteral("  \u00B7  "))});
        }
        if (!headingKey.isEmpty()) {
            const QJsonValue h = o.value(headingKey);
            layer.pointHeadings.push_back(h.isDouble() ? float(h.toDouble()) : -1.0f);
        }
    }
    return drawn();
}

} // namespace feeds

} // namespace quorvane::worldmap
