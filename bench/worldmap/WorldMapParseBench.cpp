// The map's projection and its heaviest feed parses, each beside a peer on the same input:
// PROJ's batch transform on the same points, and simdjson reading the same fields of the same
// bytes into plain records (names as strings, no display text formatted).
#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "WorldMapBenchKit.h"
#include "panels/world_map/MapProjection.h"
#include "panels/world_map/WorldMapParsers.h"

#ifdef QUORVANE_HAVE_PROJ
#include <proj.h>
#endif

using namespace quorvane;
using namespace quorvane::worldmap;
using namespace quorvane::worldmapbench;

namespace {

// Each benchmark builds its input before its timing loop, so generating points or replies is never
// part of the measured time. The projection pair reads one shared set of random points, and an
// argument of 0 or 1 picks the flat or the globe view. The parse benchmarks go through timeParse,
// which runs a lambda once per iteration and derives the item and byte rates. A simdjson peer
// calls the same reply builder with the same count as its counterpart, so the two registrations
// have to change together for their rates to stay comparable.
constexpr int kPoints = 1 << 16;

struct Points {
    std::vector<double> lon, lat;
    // Fills both arrays to kPoints entries, 1 << 16 = 65536, with longitudes drawn from -180 to
    // 180 and latitudes from -90 to 90. The loops index up to kPoints without checking sizes, so
    // the two arrays must keep this length.
    Points() {
        Lcg rng;
        lon.resize(kPoints);
        lat.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            lon[size_t(i)] = rng.between(-180, 180);
            lat[size_t(i)] = rng.between(-90, 90);
        }
    }
};

const Points& points() {
    // Built on the first call and shared from then on. Callers fetch it before their timing loop,
    // which keeps the filling out of the measurement.
    static const Points p;
    return p;
}

MapView benchView(bool globe) {
    MapView v;
    v.globeMode = globe;
    v.viewWidth = 1920;
    v.viewHeight = 1080;
    return v;
}

void BM_Project(benchmark::State& state) {
    const MapView view = benchView(state.range(0) != 0);
    const Points& p = points();
    std::vector<float> xs(kPoints), ys(kPoints);
    for (auto _ : state) {
        // Summing the results and handing the sum to DoNotOptimize keeps the compiler from
        // dropping the projection calls as unused work.
        int visible = 0;
        for (size_t i = 0; i < size_t(kPoints); ++i)
            visible += project(view, p.lon[i], p.lat[i], xs[i], ys[i]) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
        benchmark::DoNotOptimize(xs.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(state.range(0) ? "globe" : "flat");
}
BENCHMARK(BM_Project)->Arg(0)->Arg(1);

#ifdef QUORVANE_HAVE_PROJ
// PROJ from geographic degrees to the unit sphere, in one batch call over the same points.
void BM_ProjPeer(benchmark::State& state) {
    const bool globe = state.range(0) != 0;
    PJ_CONTEXT* ctx = proj_context_create();
    // Both sides use a sphere of radius 1, so no datum shift enters and the results are in units
    // of that radius. The orthographic case is centred on 20 degrees north and shows one
    // hemisphere; PROJ marks points it cannot project with HUGE_VAL instead of stopping the batch.
    PJ* pj = proj_create_crs_to_crs(
        ctx, "+proj=longlat +R=1 +type=crs",
        globe ? "+proj=ortho +lat_0=20 +lon_0=0 +R=1 +type=crs" : "+proj=robin +R=1 +type=crs", nullptr);
    if (!pj) {
        // Returning before the loop reports the benchmark as failed without timing anything, and
        // the context has to be released on this path too.
        state.SkipWithError("PROJ could not make the transformation");
        proj_context_destroy(ctx);
        return;
    }
    const Points& p = points();
    std::vector<double> xs(kPoints), ys(kPoints);
    for (auto _ : state) {
        // The transform overwrites its input arrays, so each iteration needs fresh degrees;
        // without the copy the second pass would project already projected values. The copy is
        // left out of the timing.
        state.PauseTiming();
        xs = p.lon;
        ys = p.lat;
        state.ResumeTiming();
        // The stride of sizeof(double) walks two separate packed arrays, and the null pointers
        // with zero counts leave out height and time.
        proj_trans_generic(pj, PJ_FWD, xs.data(), sizeof(double), size_t(kPoints), ys.data(), sizeof(double),
                           size_t(kPoints), nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(xs.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(globe ? "ortho" : "robin");
    // The transformation was created in this context, so it goes first.
    proj_destroy(pj);
    proj_context_destroy(ctx);
}
BENCHMARK(BM_ProjPeer)->Arg(0)->Arg(1);
#endif

// ---- parses ----

// Times one parse of the same reply per iteration; `parse` returns how many items it kept.
template <typename Parse>
void timeParse(benchmark::State& state, const QByteArray& bytes, Parse&& parse) {
    for (auto _ : state)
        benchmark::DoNotOptimize(parse());
    // The rate counts the items asked for, not those the parse kept: with an argument of 5000, ten
    // iterations report 50000 items even if some were skipped.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ParseVessels(benchmark::State& state) {
    benchApp();
    const QByteArray bytes = vesselsReply(int(state.range(0)));
    // Lives outside the loop, so from the second iteration on the parse works on an object that an
    // earlier one has already used.
    WorldMapData data;
    timeParse(state, bytes, [&] {
        feeds::vessels(data, bytes);
        return data.vessels.size();
    });
}
BENCHMARK(BM_ParseVessels)->Arg(5000);

// The keys named here are the ones the simdjson flight peer reads besides the position;
// heading_deg serves both as a detail field and as the heading.
GLayer flightsLayer() {
    GLayer layer;
    layer.label = QStringLiteral("FLIGHTS");
    layer.arrayKey = QStringLiteral("flights");
    layer.nameKey = QStringLiteral("callsign");
    layer.detailFields = {{QString(), QStringLiteral("origin_country")},
                          {QStringLiteral("alt "), QStringLiteral("altitude_m")},
                          {QStringLiteral("spd "), QStringLiteral("velocity_mps")},
                          {QStringLiteral("hdg "), QStringLiteral("heading_deg")}};
    layer.headingKey = QStringLiteral("heading_deg");
    return layer;
}

void BM_ParseFlights(benchmark::State& state) {
    benchApp();
    const QByteArray bytes = flightsReply(int(state.range(0)));
    GLayer layer = flightsLayer();
    timeParse(state, bytes, [&] {
        feeds::generic(layer, bytes);
        return layer.points.size();
    });
}
BENCHMARK(BM_ParseFlights)->Arg(10000);

void BM_ParsePlaces(benchmark::State& state) {
    benchApp();
    const QByteArray bytes = placesReply(int(state.range(0)));
    GLayer layer;
    layer.label = QStringLiteral("CITIES");
    layer.arrayKey = QStringLiteral("features");
    layer.geoJsonFeatures = true;
    timeParse(state, bytes, [&] {
        feeds::generic(layer, bytes);
        return layer.points.size();
    });
}
BENCHMARK(BM_ParsePlaces)->Arg(1250);

// simdjson peers: the padded copy of the reply is made inside the loop, as a reader of
// network bytes must.
double numberOr(simdjson::ondemand::object& o, std::string_view key, double fallback) {
    double v = fallback;
    if (o.find_field_unordered(key).get_double().get(v) != simdjson::SUCCESS)
        return fallback;
    return v;
}

std::string textOr(simdjson::ondemand::object& o, std::string_view key) {
    std::string_view v;
    if (o.find_field_unordered(key).get_string().get(v) != simdjson::SUCCESS)
        return {};
    // The view points into the parser's own buffer, which the next document reuses, so the text is
    // copied out. A missing or non-string field becomes an empty string.
    return std::string(v);
}

// Heading and speed hold -1 when the reply has no number for them, while a missing coordinate
// becomes 0 and the vessel is still kept.
struct PeerVessel {
    double lat, lon;
    bool lng;
    std::string name, type, imo;
    double heading, speed;
};

void BM_ParseVesselsSimdjson(benchmark::State& state) {
    benchApp();
    const QByteArray bytes = vesselsReply(int(state.range(0)));
    // Rows are latitude, then longitude, the order in which haversineKm receives the vessel's
    // position below.
    static constexpr double kStraits[7][2] = {{26.57, 56.25}, {30, 32.55}, {1.43, 102.5}, {9.08, -79.68},
                                              {12.6, 43.42},  {41, 29},    {36, -5.6}};
    // Parser and output vector are reused across iterations, so their main buffers are not
    // allocated anew for each parse.
    simdjson::ondemand::parser parser;
    std::vector<PeerVessel> out;
    timeParse(state, bytes, [&] {
        // The document reads from this copy while it is walked, so the copy is declared first and
        // outlives it.
        simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
        simdjson::ondemand::document doc = parser.iterate(padded);
        out.clear();
        int nearStraits = 0;
        for (auto item : doc["vessels"].get_array()) {
            simdjson::ondemand::object o = item.get_object();
            PeerVessel v;
            v.lat = numberOr(o, "latitude", 0);
            v.lon = numberOr(o, "longitude", 0);
            bool lng = false;
            // The flag is true only when the field exists, is a boolean and is true.
            v.lng = o.find_field_unordered("is_lng").get_bool().get(lng) == simdjson::SUCCESS && lng;
            v.name = textOr(o, "ship_name");
            v.type = textOr(o, "ship_type");
            v.heading = numberOr(o, "heading_deg", -1);
            v.speed = numberOr(o, "velocity_kn", -1);
            v.imo = textOr(o, "imo");
            for (const auto& s : kStraits)
                if (feeds::haversineKm(v.lat, v.lon, s[0], s[1]) < 200.0) {
                    ++nearStraits;
                    // Stopping at the first match counts a vessel once even if it lies within 200
                    // km of two points.
                    break;
                }
            out.push_back(std::move(v));
        }
        benchmark::DoNotOptimize(nearStraits);
        return out.size();
    });
}
BENCHMARK(BM_ParseVesselsSimdjson)->Arg(5000);

// A missing altitude or speed becomes 0, but a missing heading becomes -1, since 0 is a valid
// heading.
struct PeerFlight {
    double lat, lon;
    std::string callsign, country;
    double altitude, speed, heading;
};

void BM_ParseFlightsSimdjson(benchmark::State& state) {
    benchApp();
    const QByteArray bytes = flightsReply(int(state.range(0)));
    simdjson::ondemand::parser parser;
    std::vector<PeerFlight> out;
    timeParse(state, bytes, [&] {
        simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
        simdjson::ondemand::document doc = parser.iterate(padded);
        out.clear();
        for (auto item : doc["flights"].get_array()) {
            simdjson::ondemand::object o = item.get_object();
            PeerFlight f;
            f.callsign = textOr(o, "callsign");
            f.lat = numberOr(o, "lat", 0);
            f.lon = numberOr(o, "lon", 0);
            f.country = textOr(o, "origin_country");
            f.altitude = numberOr(o, "altitude_m", 0);
            f.speed = numberOr(o, "velocity_mps", 0);
            f.heading = numberOr(o, "heading_deg", -1);
            out.push_back(std::move(f));
        }
        return out.size();
    });
}
BENCHMARK(BM_ParseFlightsSimdjson)->Arg(10000);

void BM_ParsePlacesSimdjson(benchmark::State& state) {
    benchApp();
    const QByteArray bytes = placesReply(int(state.range(0)));
    simdjson::ondemand::parser parser;
    std::vector<std::pair<double, double>> out;
    timeParse(state, bytes, [&] {
        simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
        simdjson::ondemand::document doc = parser.iterate(padded);
        out.clear();
        for (auto item : doc["features"].get_array()) {
            simdjson::ondemand::object o = item.get_object();
            simdjson::ondemand::array c;
            // An error in either lookup carries through the chain, so this single check skips a
            // feature that lacks geometry, coordinates or an array there.
            if (o.find_field_unordered("geometry").find_field_unordered("coordinates").get_array().get(c) !=
                simdjson::SUCCESS)
                continue;
            double xy[2] = {0, 0};
            int n = 0;
            for (auto v : c) {
                // Only the first two elements are converted, a non-number among them becoming 0,
                // yet n counts them all. [12.5, 41.9, 30] ends with n = 3 and keeps (12.5, 41.9);
                // [12.5] ends with n = 1 and is dropped.
                if (n < 2 && v.get_double().get(xy[n]) != simdjson::SUCCESS)
                    xy[n] = 0;
                ++n;
            }
            if (n >= 2)
                out.emplace_back(xy[0], xy[1]);
        }
        return out.size();
    });
}
BENCHMARK(BM_ParsePlacesSimdjson)->Arg(1250);

} // namespace
