// The world map's live feeds, generated around the stand-in's clock: quakes and storms with
// recent times, vessels and flights moving along lanes and routes, drifting risk, rates and
// gauges. Its "/map-data/" reference files are fixtures.
#include "StandinDocuments.h"
#include "StandinJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace quorvane::standin {

namespace {

// A live document carries the time it was made, as the service's feeds do.
QByteArray stamped(QJsonObject o, const DocumentClock& clock) {
    // The object is taken by value, so the insert works on this function's own copy; it would
    // replace an as_of_ms already there. JSON numbers are doubles, which hold a millisecond time
    // exactly.
    o.insert(QStringLiteral("as_of_ms"), double(clock.nowMs));
    return compactJson(o);
}

// A named point whose fields serve more than one purpose: the volcano table keeps a colour in
// code, and the risk table keeps a severity from 0 to 1 in lat and leaves lon at 0. Only the
// airport and volcano tables hold real positions.
struct Place {
    const char* name;
    const char* code; // operator, IATA code or country
    double lat, lon;
};

// The order and the number of rows matter: scatter places its points by index into this table, and
// worldMapFlightsJson pairs airports by index, so adding or moving a row shifts both.
constexpr Place kAirports[] = {{"Heathrow", "LHR", 51.47, -0.45},      {"John F. Kennedy", "JFK", 40.64, -73.78},
                               {"Haneda", "HND", 35.55, 139.78},       {"Changi", "SIN", 1.36, 103.99},
                               {"Dubai", "DXB", 25.25, 55.36},         {"Frankfurt", "FRA", 50.03, 8.57},
                               {"Los Angeles", "LAX", 33.94, -118.41}, {"Sao Paulo", "GRU", -23.43, -46.47},
                               {"Sydney", "SYD", -33.94, 151.18},      {"Johannesburg", "JNB", -26.13, 28.24},
                               {"Hong Kong", "HKG", 22.31, 113.91},    {"Chicago O'Hare", "ORD", 41.97, -87.91}};
constexpr Place kVolcanoes[] = {{"Etna", "ORANGE", 37.75, 14.99},           {"Kilauea", "YELLOW", 19.42, -155.29},
                                {"Sakurajima", "RED", 31.58, 130.66},       {"Popocatepetl", "YELLOW", 19.02, -98.62},
                                {"Fagradalsfjall", "ORANGE", 63.9, -22.27}, {"Merapi", "", -7.54, 110.45}};
// The third number is the base severity that worldMapEventsJson reads through lat, not a latitude.
constexpr Place kRisk[] = {{"Ukraine", "UA", 0.92, 0},   {"Russia", "RU", 0.78, 0}, {"Israel", "IL", 0.74, 0},
                           {"Iran", "IR", 0.7, 0},       {"Taiwan", "TW", 0.46, 0}, {"China", "CN", 0.41, 0},
                           {"Venezuela", "VE", 0.38, 0}, {"Sudan", "SD", 0.66, 0},  {"United States", "US", 0.12, 0},
                           {"Germany", "DE", 0.08, 0},   {"Japan", "JP", 0.1, 0},   {"Brazil", "BR", 0.22, 0}};

// Lanes as [lat, lon] waypoints; vessels sail them and flights fly the routes between airports.
const std::vector<std::vector<std::array<double, 2>>>& lanes() {
    // Built once, on the first call, and shared from then on, so callers may hold the returned
    // reference. A lane needs at least two waypoints, since along takes the segment between a
    // waypoint and the next.
    static const std::vector<std::vector<std::array<double, 2>>> list = {
        {{1.3, 103.8}, {6.0, 80.0}, {12.6, 43.4}, {27.5, 34.0}, {31.5, 32.3}, {36.0, -5.6}, {49.5, -3.0}, {51.9, 4.0}},
        {{26.5, 56.3}, {22.0, 60.0}, {10.0, 75.0}, {5.5, 95.0}, {1.3, 103.8}, {22.0, 114.5}, {31.2, 122.5}},
        {{31.2, 122.5}, {35.0, 140.0}, {45.0, 180.0}, {48.0, -150.0}, {33.7, -118.3}},
        {{9.1, -79.7}, {25.0, -75.0}, {40.5, -73.9}, {48.0, -30.0}, {51.9, 4.0}},
        {{-33.9, 18.4}, {-20.0, 0.0}, {5.0, -10.0}, {36.0, -5.6}},
        {{29.7, -93.9}, {25.0, -85.0}, {22.0, -80.0}, {30.0, -40.0}, {36.0, -5.6}},
    };
    return list;
}

// A point a fraction of the way along a polyline of [lat, lon] waypoints (straight in degrees).
std::array<double, 2> along(const std::vector<std::array<double, 2>>& line, double t) {
    // Whole turns are dropped, so a t that keeps growing with the clock starts the line again, and
    // a negative t counts as 0. On a line of five waypoints, t = 1.25 becomes 0.25 * 4 = 1, which
    // is exactly the second waypoint. The line must have two points or more, because size() - 2 is
    // unsigned.
    const double pos = std::fmod(std::max(t, 0.0), 1.0) * double(line.size() - 1);
    const size_t i = std::min(size_t(pos), line.size() - 2);
    const double f = pos - double(i);
    double lon0 = line[i][1], lon1 = line[i + 1][1];
    // Where two longitudes are more than 180 degrees apart, the shorter way crosses the date line,
    // so the end is moved by a full turn before mixing. From 180 to -150 the end becomes 210;
    // halfway is 195, which the steps below bring back to -165. Without this the point would run
    // the long way round the globe.
    if (lon1 - lon0 > 180)
        lon1 -= 360;
    if (lon0 - lon1 > 180)
        lon1 += 360;
    double lon = lon0 + (lon1 - lon0) * f;
    if (lon > 180)
        lon -= 360;
    if (lon < -180)
        lon += 360;
    return {line[i][0] + (line[i + 1][0] - line[i][0]) * f, lon};
}

// A scatter of points about the airports, for the generic point layers.
QJsonArray scatter(const DocumentClock& clock, const char* layer, int count, double spread,
                   const std::function<void(QJsonObject&, int)>& fill) {
    QJsonArray items;
    // The layer's name picks its noise, so two layers of the same size do not fall on the same
    // points. The time of day plays no part: for a given seed the points stay where they are.
    const uint64_t key = docnoise::keyOf(layer);
    for (int i = 0; i < count; ++i) {
        // Points are dealt out to the airports in turn, so 40 points over 12 airports put four
        // around each of the first four and three around the others.
        const Place& a = kAirports[size_t(i) % std::size(kAirports)];
        const double lat =
            std::clamp(a.lat + (docnoise::unit(clock.seed, key, uint64_t(2 * i)) - 0.5) * spread, -89.0, 89.0);
        // Latitude takes the even draws and longitude the odd ones, so the two offsets of a point
        // are independent. Longitude is then wrapped by one turn, which is enough for a spread of
        // a few degrees, while latitude is clamped short of the poles.
        double lon = a.lon + (docnoise::unit(clock.seed, key, uint64_t(2 * i + 1)) - 0.5) * spread;
        lon = lon > 180 ? lon - 360 : lon < -180 ? lon + 360 : lon;
        QJsonObject o{{QStringLiteral("lat"), docnoise::rounded(lat, 3)},
                      {QStringLiteral("lon"), docnoise::rounded(lon, 3)}};
        // The layer's own fields are added after the position, and fill gets the point's index to
        // number or vary them.
        fill(o, i);
        items.append(o);
    }
    return items;
}

} // namespace

QByteArray worldMapWorldBankJson(const DocumentClock& clock) {
    QJsonArray rows;
    const struct {
        const char* iso;
        double gdp, perCap, pop, cpi, unemp, debt;
    } table[] = {{"US", 2.7e13, 80000, 3.35e8, 3.1, 4.1, 122}, {"CN", 1.8e13, 12600, 1.41e9, 0.4, 5.0, 84},
                 {"DE", 4.5e12, 53000, 8.4e7, 2.4, 3.0, 63},   {"JP", 4.2e12, 34000, 1.24e8, 2.7, 2.5, 255},
                 {"IN", 3.9e12, 2700, 1.43e9, 4.9, 7.8, 82},   {"BR", 2.2e12, 10300, 2.16e8, 4.5, 7.4, 87}};
    // Each seed's world is a little richer or poorer.
    const double scale = 1.0 + 0.04 * (docnoise::unit(clock.seed, 31) - 0.5);
    // Each indicator is an object with a single "value" member rather than a bare number.
    const auto value = [](double v) { return QJsonObject{{"value", v}}; };
    for (const auto& r : table)
        rows.append(QJsonObject{{"iso2", r.iso},
                                {"indicators", QJsonObject{{"gdp_usd", value(r.gdp * scale)},
                                                           {"gdp_per_cap", value(r.perCap)},
                                                           {"population", value(r.pop)},
                                                           {"cpi_yoy", value(r.cpi)},
                                                           {"unemp_pct", value(r.unemp)},
                                                           {"debt_gdp", value(r.debt)}}}});
    return stamped({{QStringLiteral("rows"), rows}}, clock);
}

QByteArray worldMapEventsJson(const DocumentClock& clock) {
    QJsonArray countries;
    for (const Place& p : kRisk) {
        // The country code picks the noise, so each country's severity drifts on its own; the
        // clamp keeps one near either end of the scale inside 0 to 1.
        const double drift = 0.06 * docnoise::drift(clock.seed, docnoise::keyOf(p.code), clock.nowMs);
        countries.append(QJsonObject{{"iso2", p.code},
                                     {"severity", docnoise::rounded(std::clamp(p.lat + drift, 0.0, 1.0), 3)},
                                     {"top_headline", QStringLiteral("%1: tensions in focus").arg(p.name)}});
    }
    return compactJson({{"countries", countries}, {"as_of_ms", double(clock.nowMs)}});
}

QByteArray worldMapQuakesJson(const DocumentClock& clock) {
    // Along the Pacific rim and the Alpide belt; times within the last day.
    static constexpr double kZones[][2] = {{35.7, 139.7}, {-33.4, -70.6}, {61.2, -149.9}, {-6.2, 106.8},
                                           {38.3, 142.4}, {36.2, 37.1},   {-41.3, 174.8}, {14.6, 121.0},
                                           {19.4, -99.1}, {28.2, 84.7},   {40.8, 29.9},   {-15.5, -72.0}};
    QJsonArray quakes;
    // The hour number picks the draws, so places and magnitudes hold for an hour and then change
    // together, while the times below go on moving with the clock.
    const uint64_t hour = uint64_t(clock.nowMs / 3600000);
    for (size_t i = 0; i < std::size(kZones); ++i) {
        // One draw sets the latitude offset, the magnitude and the time, so a stronger quake here
        // also lies further north in its zone and is a little older. The longitude uses index i +
        // 50 to stay clear of the draws for the 12 zones.
        const double u = docnoise::unit(clock.seed, hour, i);
        // Quake i is i times two hours old plus up to one hour more. The last one, at index 11, is
        // thus 22 to 23 hours old, which keeps all of them within the day.
        quakes.append(QJsonObject{
            {"lat", docnoise::rounded(kZones[i][0] + (u - 0.5) * 3, 3)},
            {"lon", docnoise::rounded(kZones[i][1] + (docnoise::unit(clock.seed, hour, i + 50) - 0.5) * 3, 3)},
            {"magnitude", docnoise::rounded(2.5 + 3.3 * u, 1)},
            {"time_ms", double(clock.nowMs - int64_t(i) * 7200000 - int64_t(u * 3600000))}});
    }
    return compactJson({{"earthquakes", quakes}, {"as_of_ms", double(clock.nowMs)}});
}

QByteArray worldMapStormsJson(const DocumentClock& clock) {
    // The part of the UTC day that has passed, from 0 up to 1. Storms move with it, so they are
    // back at their starting points when a new day begins.
    const double t = double(clock.nowMs % 86400000) / 86400000.0;
    // Builds one storm from its place at the start of the UTC day and its movement in degrees a
    // day. Its name picks the seed's shift, so two storms are not shifted alike.
    const auto storm = [&](const char* name, int category, double lat, double lon, double dlat, double dlon) {
        // Each seed's season puts its storms somewhere else.
        const double la = lat + dlat * t + 4 * (docnoise::unit(clock.seed, docnoise::keyOf(name)) - 0.5);
        const double lo = lon + dlon * t + 6 * (docnoise::unit(clock.seed, docnoise::keyOf(name), 1) - 0.5);
        QJsonArray forecast, cone;
        // Six points from the present position onward, each 0.4 of a day's movement further. For
        // ALBA, at 2 north and 4 west a day, the last lies 4 degrees north and 8 degrees west of
        // the first.
        for (int k = 0; k <= 5; ++k)
            forecast.append(
                QJsonArray{docnoise::rounded(la + dlat * k * 0.4, 2), docnoise::rounded(lo + dlon * k * 0.4, 2)});
        // The cone is a single outline: this loop goes out along one side, and the next comes back
        // along the other with k running down. With both loops running upward the outline would
        // cross itself. The sides start together at the storm and move 0.3 degrees further from
        // the track at each step, reaching 1.5 at the end.
        for (int k = 0; k <= 5; ++k)
            cone.append(QJsonArray{docnoise::rounded(la + dlat * k * 0.4 + 0.3 * k, 2),
                                   docnoise::rounded(lo + dlon * k * 0.4 - 0.3 * k, 2)});
        for (int k = 5; k >= 0; --k)
            cone.append(QJsonArray{docnoise::rounded(la + dlat * k * 0.4 - 0.3 * k, 2),
                                   docnoise::rounded(lo + dlon * k * 0.4 + 0.3 * k, 2)});
        // The wind follows from the category, so the two agree: category 3 gives 100 knots and
        // category 1 gives 60.
        return QJsonObject{{"name", name},
                           {"category", category},
                           {"lat", docnoise::rounded(la, 2)},
                           {"lon", docnoise::rounded(lo, 2)},
                           {"wind_kt", 40 + 20 * category},
                           {"forecast", forecast},
                           {"cone", cone}};
    };
    return stamped(
        {{"storms", QJsonArray{storm("ALBA", 3, 18.0, -60.0, 2.0, -4.0), storm("KOJI", 1, 15.0, 135.0, 2.5, -3.0)}}},
        clock);
}

QByteArray worldMapFiresJson(const DocumentClock& clock) {
    static constexpr double kRegions[][2] = {
        {-10.0, -55.0}, {-33.0, 148.0}, {38.0, -121.0}, {60.0, 120.0}, {5.0, 20.0}};
    QJsonArray fires;
    // The UTC day number picks the draws, so the fires stay in place through a day and are all
    // drawn again at the next.
    const uint64_t day = uint64_t(clock.nowMs / 86400000);
    for (int i = 0; i < 300; ++i) {
        // The 300 fires are dealt out to the five regions in turn, 60 to each. Each fire uses
        // three draws in a row, 3i to 3i + 2, for latitude, longitude and power, so no two values
        // share a draw.
        const auto& r = kRegions[size_t(i) % std::size(kRegions)];
        fires.append(QJsonObject{
            {"lat", docnoise::rounded(r[0] + (docnoise::unit(clock.seed, day, uint64_t(3 * i)) - 0.5) * 8, 3)},
            {"lon", docnoise::rounded(r[1] + (docnoise::unit(clock.seed, day, uint64_t(3 * i + 1)) - 0.5) * 10, 3)},
            {"frp", docnoise::rounded(5 + 200 * docnoise::unit(clock.seed, day, uint64_t(3 * i + 2)), 1)}});
    }
    return stamped({{"wildfires", fires}}, clock);
}

QByteArray worldMapVolcanoesJson(const DocumentClock& clock) {
    QJsonArray items;
    // Used as the index of a draw, so the chance is taken once a day for each volcano and its
    // outcome holds until the next UTC day.
    const uint64_t day = uint64_t(clock.nowMs / 86400000);
    for (const Place& p : kVolcanoes) {
        // Now and then a volcano is raised to ORANGE for a day.
        const bool raised = docnoise::unit(clock.seed, docnoise::keyOf(p.name), day) < 0.25;
        items.append(QJsonObject{
            {"name", p.name},
            {"lat", p.lat},
            {"lon", p.lon},
            {"color_code", raised ? "ORANGE" : p.code},
            {"alert_level", "WATCH"},
            // Sulphur dioxide output, tonnes a day, as the observatories report it.
            {"so2_t_per_day",
             docnoise::rounded(800 * (1.2 + docnoise::drift(clock.seed, docnoise::keyOf(p.name), clock.nowMs)), 0)}});
    }
    return stamped({{"volcanoes", items}}, clock);
}

QByteArray worldMapVesselsJson(const DocumentClock& clock) {
    QJsonArray vessels;
    const auto& all = lanes();
    // The number of ships and the IMO numbers counted up from 9100000 are repeated in
    // worldMapSanctionedVesselsJson, which has to name ships that are on the map; change them in
    // both places.
    for (int i = 0; i < 420; ++i) {
        const auto& lane = all[size_t(i) % all.size()];
        // Each ship takes twenty days over its lane and starts at its own point of it.
        const double t = docnoise::unit(clock.seed, 77, uint64_t(i)) + double(clock.nowMs) / (20.0 * 86400000.0);
        const auto p = along(lane, t);
        // A point slightly further along the lane, needed only to get the direction of travel.
        const auto q = along(lane, t + 0.001);
        // With the longitude step as the first argument, the angle runs clockwise from north as a
        // compass does. Adding 360 before the remainder removes negative angles: due west comes
        // out of atan2 as -90 and is sent as 270.
        const double heading = std::fmod(std::atan2(q[1] - p[1], q[0] - p[0]) * 180.0 / M_PI + 360.0, 360.0);
        // The speed is a fixed draw for each ship and does not set its pace along the lane. Every
        // seventh ship is an LNG carrier, in both the flag and the type.
        vessels.append(
            QJsonObject{{"latitude", docnoise::rounded(p[0], 4)},
                        {"longitude", docnoise::rounded(p[1], 4)},
                        {"is_lng", i % 7 == 0},
                        {"ship_name", QStringLiteral("VESSEL %1").arg(i + 1)},
                        {"ship_type", i % 7 == 0 ? "LNG carrier" : "Container"},
                        {"heading_deg", docnoise::rounded(heading, 1)},
                        {"velocity_kn", docnoise::rounded(12 + 8 * docnoise::unit(clock.seed, 78, uint64_t(i)), 1)},
                        {"imo", QString::number(9100000 + i)}});
    }
    return compactJson({{"vessels", vessels}});
}

QByteArray worldMapSanctionedVesselsJson(const DocumentClock& clock) {
    QJsonObject index;
    // Five of the stand-in's vessels are listed, which five depending on the seed.
    for (uint64_t k = 0; k < 5; ++k) {
        // Picks one of the 420 ships of worldMapVesselsJson, and the key below is built just as
        // that ship's IMO number is: a draw of 0.5 gives vessel 210 and IMO 9100210. The panel can
        // join the two documents only while both use the same numbers.
        const int vessel = int(docnoise::unit(clock.seed, 500, k) * 420);
        index.insert(QString::number(9100000 + vessel),
                     QJsonObject{{"programs", QJsonArray{"RUSSIA-EO14024", "IRAN"}}});
    }
    return stamped({{"imo_index", index}}, clock);
}

QByteArray worldMapSanctionEventsJson(const DocumentClock& clock) {
    QJsonArray countries;
    const struct {
        const char* iso;
        int count;
    } rows[] = {{"RU", 420}, {"IR", 180}, {"KP", 90}, {"VE", 40}, {"SY", 25}, {"CN", 60}};
    // Each country's count is its table figure plus 0 to 4, drawn again each UTC day, so Russia
    // shows 420 to 424. The program list is the same for every row.
    for (const auto& r : rows)
        countries.append(QJsonObject{
            {"country", r.iso},
            {"entity_count",
             r.count + int(5 * docnoise::unit(clock.seed, docnoise::keyOf(r.iso), uint64_t(clock.nowMs / 86400000)))},
            {"programs", QJsonArray{"SDN", "SSI", "EO14024", "CAATSA"}},
            {"samples", QJsonArray{QStringLiteral("%1 TRADING LLC").arg(r.iso)}}});
    return stamped({{"countries", countries}}, clock);
}

QByteArray worldMapRatesJson(const DocumentClock& clock) {
    // The name given here picks the series, so each rate drifts on its own; giving two rates the
    // same name would make them move in step.
    const auto d = [&](const char* k) { return docnoise::drift(clock.seed, docnoise::keyOf(k), clock.nowMs); };
    const double ten = 4.2 + 0.3 * d("us10y");
    const double two = 4.5 + 0.3 * d("us2y");
    // The spread is taken from the unrounded yields and turned from percent into basis points, so
    // 4.2 against 4.5 is -30. It can differ in the last digit from one worked out from the rounded
    // yields beside it.
    return compactJson({{"us", QJsonObject{{"yld_10y_pct", docnoise::rounded(ten, 3)},
                                           {"yld_10y_5d_change_bps", docnoise::rounded(8 * d("us10y5d"), 1)},
                                           {"yld_2y_pct", docnoise::rounded(two, 3)},
                                           {"spread_2s10s_bps", docnoise::rounded((ten - two) * 100, 1)},
                                           {"vix", docnoise::rounded(16 + 4 * d("vix"), 2)},
                                           {"dxy", docnoise::rounded(104 + 2 * d("dxy"), 2)}}}});
}

QByteArray worldMapCo2Json(const DocumentClock& clock) {
    // The gauges from here on use small fixed noise keys: 5 here, 6 for space weather, 7 and 8 for
    // gas and 9 for El Nino. A new gauge needs a key of its own, or it will move in step with
    // another.
    return compactJson(
        {{"state", QJsonObject{{"ppm", docnoise::rounded(424 + 0.5 * docnoise::drift(clock.seed, 5, clock.nowMs), 2)},
                               {"yoy_delta", 2.4}}}});
}

QByteArray worldMapSpaceWeatherJson(const DocumentClock& clock) {
    return compactJson({{"current_kp", docnoise::rounded(3 + 2 * docnoise::drift(clock.seed, 6, clock.nowMs), 1)}});
}

QByteArray worldMapEnsoJson(const DocumentClock& clock) {
    const double oni = docnoise::rounded(1.2 * docnoise::drift(clock.seed, 9, clock.nowMs), 2);
    // The label is chosen from the rounded index, so it always fits the number shown beside it:
    // 0.496 is sent as 0.5 and labelled El Nino. Both limits belong to the named phases, not to
    // Neutral.
    const char* label = oni >= 0.5 ? "El Nino" : oni <= -0.5 ? "La Nina" : "Neutral";
    return stamped({{"state", QJsonObject{{"label", label}, {"oni", oni}}}}, clock);
}

QByteArray worldMapGasJson(const DocumentClock& clock) {
    return compactJson(
        {{"us", QJsonObject{{"ng_henryhub_usd_mmbtu",
                             docnoise::rounded(3 + 0.4 * docnoise::drift(clock.seed, 7, clock.nowMs), 3)}}},
         {"eu_agsi",
          QJsonObject{{"eu_full_pct", docnoise::rounded(70 + 10 * docnoise::drift(clock.seed, 8, clock.nowMs), 1)}}}});
}

QByteArray worldMapCotJson(const DocumentClock& clock) {
    QJsonArray entries;
    // The net position can be negative, as the drift swings to both sides of zero; the open
    // interest is fixed.
    for (const char* root : {"CL", "NG", "GC", "SI", "HG", "ZC", "ZS", "ZW"})
        entries.append(QJsonObject{
            {"symbol", root},
            {"net", docnoise::rounded(150000 * docnoise::drift(clock.seed, docnoise::keyOf(root), clock.nowMs), 0)},
            {"open_interest", 1500000}});
    return compactJson({{"entries", entries}});
}

QByteArray worldMapFlightsJson(const DocumentClock& clock) {
    QJsonArray flights;
    constexpr int kCount = 360;
    for (int i = 0; i < kCount; ++i) {
        const Place& a = kAirports[size_t(i) % std::size(kAirports)];
        // With 12 airports, i * 5 + 3 never meets i, since 4i + 3 is never a multiple of 12;
        // flight 0 goes from Heathrow to Changi. The check below matters once the airport table
        // changes size, when a route could start and end at the same place.
        const Place& b = kAirports[size_t(i * 5 + 3) % std::size(kAirports)];
        if (&a == &b)
            continue;
        // Each flight covers its route in twelve hours, whatever the distance, from a starting
        // point of its own, and then begins again at the departure airport.
        const double t =
            std::fmod(docnoise::unit(clock.seed, 91, uint64_t(i)) + double(clock.nowMs) / (12.0 * 3600000.0), 1.0);
        // Scaling by 0.999 leaves room for the look-ahead point on the next line. Without it, that
        // point could pass the end of the route, wrap to its start and turn the heading around
        // near arrival.
        const auto p = along({{a.lat, a.lon}, {b.lat, b.lon}}, t * 0.999);
        const auto q = along({{a.lat, a.lon}, {b.lat, b.lon}}, t * 0.999 + 0.001);
        const double heading = std::fmod(std::atan2(q[1] - p[1], q[0] - p[0]) * 180.0 / M_PI + 360.0, 360.0);
        flights.append(QJsonObject{{"callsign", QStringLiteral("QV%1").arg(100 + i)},
                                   {"origin_country", "Standin"},
                                   {"lat", docnoise::rounded(p[0], 3)},
                                   {"lon", docnoise::rounded(p[1], 3)},
                                   {"altitude_m", 10000},
                                   {"velocity_mps", 240},
                                   {"heading_deg", docnoise::rounded(heading, 1)}});
    }
    return compactJson({{"flights", flights}});
}

QByteArray worldMapBuoysJson(const DocumentClock& clock) {
    return stamped({{"buoys", scatter(clock, "buoys", 40, 12,
                                      [](QJsonObject& o, int i) {
                                          // The extra fields come from the index alone, so a buoy
                                          // keeps its waves and wind at any seed or time; only the
                                          // positions depend on the seed.
                                          o.insert("station", QStringLiteral("B%1").arg(41000 + i));
                                          o.insert("wave_h_m", 1 + i % 4);
                                          o.insert("wind_kt", 10 + i % 20);
                                      })}},
                   clock);
}

QByteArray worldMapStormReportsJson(const DocumentClock& clock) {
    // Reports are bare positions, so fill does nothing here. It still has to be a real function,
    // because scatter calls it for each point and an empty std::function would throw.
    return stamped({{"reports", scatter(clock, "reports", 30, 6, [](QJsonObject&, int) {})}}, clock);
}

QByteArray worldMapMetarJson(const DocumentClock& clock) {
    return stamped({{"metars", scatter(clock, "metar", 60, 2,
                                       [](QJsonObject& o, int i) {
                                           o.insert("name", QStringLiteral("STATION %1").arg(i));
                                           // Runs from 5 to 29 degrees and repeats after 25
                                           // stations.
                                           o.insert("temp_c", 5 + i % 25);
                                       })}},
                   clock);
}

QByteArray worldMapRiverGaugesJson(const DocumentClock& clock) {
    return stamped({{"gauges", scatter(clock, "gauges", 30, 4,
                                       [](QJsonObject& o, int i) {
                                           o.insert("name", QStringLiteral("GAUGE %1").arg(i));
                                           // Stages run from 2 to 7 by index.
                                           o.insert("stage", 2 + i % 6);
                                       })}},
                   clock);
}

QByteArray worldMapTideStationsJson(const DocumentClock& clock) {
    return stamped({{"stations", scatter(clock, "tides", 30, 3,
                                         [](QJsonObject& o, int i) {
                                             o.insert("name", QStringLiteral("TIDE %1").arg(i));
                                             o.insert("level_m", 1 + i % 3);
                                         })}},
                   clock);
}

QByteArray worldMapEonetJson(const DocumentClock& clock) {
    return stamped({{"events", scatter(clock, "eonet", 20, 20,
                                       [](QJsonObject& o, int i) {
                                           o.insert("title", QStringLiteral("Event %1").arg(i));
                                           // Odd events are wildfires and even ones severe storms,
                                           // so both categories are present.
                                           o.insert("category", i % 2 ? "Wildfires" : "Severe Storms");
                                       })}},
                   clock);
}

QByteArray worldMapTsunamisJson(const DocumentClock& clock) {
    return stamped({{"events", scatter(clock, "tsunami", 3, 10,
                                       [](QJsonObject& o, int i) {
                                           // Titles count from 1 while the index counts from 0.
                                           // With three events, they lie around the first three
                                           // airports of the table.
                                           o.insert("title", QStringLiteral("Tsunami watch %1").arg(i + 1));
                                           o.insert("magnitude", 7.1);
                                       })}},
                   clock);
}

QByteArray worldMapDroughtJson(const DocumentClock& clock) {
    // Twelve points 30 degrees apart around a centre, stretched to 1.5 times the radius in
    // longitude. The first point is not repeated at the end. For the first polygon, at 36, -100
    // with radius 4, it spans latitudes 32 to 40 and longitudes -106 to -94.
    const auto ring = [](double lat, double lon, double r) {
        QJsonArray out;
        for (int k = 0; k < 12; ++k)
            out.append(QJsonArray{lat + r * std::sin(k * M_PI / 6), lon + 1.5 * r * std::cos(k * M_PI / 6)});
        return out;
    };
    // Gives a whole number from 1 to 4. The argument is the polygon's own draw, so the three
    // differ independently, and a seed's values do not change with time.
    const auto intensity = [&](int k) { return 1 + int(4 * docnoise::unit(clock.seed, 600, uint64_t(k))); };
    return stamped({{"polygons", QJsonArray{QJsonObject{{"ring", ring(36, -100, 4)}, {"intensity", intensity(0)}},
                                            QJsonObject{{"ring", ring(-25, 135, 6)}, {"intensity", intensity(1)}},
                                            QJsonObject{{"ring", ring(40, -4, 3)}, {"intensity", intensity(2)}}}}},
                   clock);
}

QByteArray worldMapWxAlertsJson(const DocumentClock& clock) {
    // The given point is the south-west corner of a box 2 degrees high and 3 wide. The corners are
    // listed in order around it, so they form an outline, and the first is not repeated.
    const auto box = [](double lat, double lon) {
        return QJsonArray{QJsonArray{lat, lon}, QJsonArray{lat + 2, lon}, QJsonArray{lat + 2, lon + 3},
                          QJsonArray{lat, lon + 3}};
    };
    static const char* const kWords[] = {"Minor", "Moderate", "Severe", "Extreme"};
    // The draw times four, cut to a whole number, is the index of a word. This stays inside the
    // table only while the draw is below 1, and the 4 has to follow the number of words.
    const auto word = [&](int k) { return kWords[size_t(4 * docnoise::unit(clock.seed, 700, uint64_t(k)))]; };
    return stamped({{"alerts", QJsonArray{QJsonObject{{"polygon", box(33, -97)}, {"severity", word(0)}},
                                          QJsonObject{{"polygon", box(40, -90)}, {"severity", word(1)}},
                                          QJsonObject{{"polygon", box(27, -82)}, {"severity", word(2)}}}}},
                   clock);
}

} // namespace quorvane::standin
