// What the world map benches share: one offscreen application in a sandboxed home, and the
// feed replies a busy day brings (vessels, flights and places spread over the world), made
// from a fixed seed so every run measures the same bytes.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstdint>

#include "BenchApp.h"
#include "Sandbox.h"

namespace quorvane::worldmapbench {

inline testkit::Sandbox& benchApp() {
    // The sandbox comes first: it moves HOME and the XDG folders before anything reads settings.
    static testkit::Sandbox sandbox;
    testkit::ensureBenchApplication("bench_worldmap");
    return sandbox;
}

// A small fixed-seed generator; the same sequence on every machine.
struct Lcg {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    double unit() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

inline QByteArray compactJson(const QJsonObject& root) { return QJsonDocument(root).toJson(QJsonDocument::Compact); }

inline QByteArray vesselsReply(int count) {
    Lcg rng;
    static const char* kTypes[] = {"Tanker", "Cargo", "Container", "LNG Carrier", "Bulk Carrier"};
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const int type = i % 5;
        items.append(QJsonObject{{"latitude", rng.between(-60, 70)},
                                 {"longitude", rng.between(-180, 180)},
                                 {"is_lng", type == 3},
                                 {"ship_name", QStringLiteral("BENCH VESSEL %1").arg(i)},
                                 {"ship_type", QLatin1String(kTypes[type])},
                                 {"heading_deg", rng.between(0, 360)},
                                 {"velocity_kn", rng.between(0, 22)},
                                 {"imo", QString::number(9000000 + i)}});
    }
    return compactJson({{"vessels", items}, {"as_of_ms", 1766000000000.0}});
}

inline QByteArray flightsReply(int count) {
    Lcg rng;
    rng.state ^= 0x5bd1e995u;
    static const char* kCountries[] = {"United States", "Germany", "China", "Brazil", "India", "Japan"};
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"callsign", QStringLiteral("QV%1").arg(1000 + i)},
                                 {"lat", rng.between(-55, 70)},
                                 {"lon", rng.between(-180, 180)},
                                 {"origin_country", QLatin1String(kCountries[i % 6])},
                                 {"altitude_m", rng.between(300, 12500)},
                                 {"velocity_mps", rng.between(60, 260)},
                                 {"heading_deg", rng.between(0, 360)}});
    return compactJson({{"flights", items}, {"as_of_ms", 1766000000000.0}});
}

// Natural Earth's 50m populated places are about 1 250 features.
inline QByteArray placesReply(int count) {
    Lcg rng;
    rng.state ^= 0x27d4eb2fu;
    QJsonArray features;
    for (int i = 0; i < count; ++i)
        features.append(QJsonObject{
            {"type", "Feature"},
            {"geometry",
             QJsonObject{{"type", "Point"}, {"coordinates", QJsonArray{rng.between(-180, 180), rng.between(-56, 72)}}}},
            {"properties", QJsonObject{{"name", QStringLiteral("Place %1").arg(i)},
                                       {"pop_max", double(int(rng.between(1e4, 3e7)))}}}});
    return compactJson({{"features", features}});
}

} // namespace quorvane::worldmapbench
