// The world map with every pass on (night, flows, badges, board, sessions, HUD, brief, signals,
// ribbon, time machine, toasts) at 1920x1080 and 2560x1440, flat and as a globe zoomed past the
// switch to the detailed outlines, where whole countries are culled by their boxes; and the
// pieces that run per frame or per mouse move: the 57 exchange statuses against the same with a
// zone built per call, the country under the pointer against a plain even-odd test of every
// ring without the boxes, and the signal and brief rules' distance loops.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>

#include <memory>

#include "HttpService.h"
#include "WorldMapBenchKit.h"
#include "market/WorldExchanges.h"
#include "panels/world_map/WorldBasemap.h"
#include "panels/world_map/WorldMapBrief.h"
#include "panels/world_map/WorldMapSearch.h"
#include "panels/world_map/WorldMapSignals.h"
#include "panels/world_map/WorldMapWindow.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkSurface.h"
#include "services/AuthToken.h"

using namespace quorvane;
using namespace quorvane::worldmapbench;

namespace {

// The one instant the file's clocks hang on: the map's pinned time, the newest a quake can be and
// the first minute of both exchange benches, so results don't change with the day of the run.
constexpr qint64 kThursdayAfternoon = 1749736800000; // 2025-06-12 14:00 UTC

// A busy desk: every switch on, the feeds' lists filled the way a live day fills them.
void fillDesk(worldmap::WorldMapData& d) {
    Lcg rng;
    // Mixing the seed gives this data a different sequence from the other makers. Every value
    // below is drawn from it in turn, so an added or removed draw shifts all that follow.
    rng.state ^= 0x2545F491u;
    // Quake times fall within the 86,400,000 ms (24 hours) before the pinned instant.
    for (int i = 0; i < 60; ++i)
        d.quakes.push_back({rng.between(-50, 60), rng.between(-180, 180), rng.between(4, 7),
                            kThursdayAfternoon - qint64(rng.between(0, 86400000))});
    // The modulo makes names repeat: 80 fabs share nine names, the refineries seven and the LNG
    // terminals five.
    for (int i = 0; i < 80; ++i) {
        d.fabs.push_back({rng.between(20, 50), rng.between(100, 140), QStringLiteral("Fab %1").arg(i % 9), QString()});
        d.refineries.push_back({rng.between(10, 45), rng.between(-100, 60), QStringLiteral("Oil %1").arg(i % 7), {}});
        d.lngTerminals.push_back({rng.between(0, 60), rng.between(-100, 150), QStringLiteral("Gas %1").arg(i % 5), {}});
    }
    d.storms = {{25, -80, 3, 100, QStringLiteral("ALBA"), {}, {}}, {15, 130, 4, 120, QStringLiteral("BETO"), {}, {}}};
    static const char* kCodes[] = {"US", "RU", "CN", "IR", "UA", "IL", "TW", "KP", "SD", "VE", "DE", "FR", "GB", "JP"};
    for (const char* code : kCodes)
        d.eventSeverity.insert(code, rng.between(0.2, 0.95));
    for (const char* code : kCodes)
        d.eventHeadline.insert(code, QStringLiteral("Headline for %1").arg(code));
    // The badges already exist in the data, so they are filled in place rather than appended.
    for (auto& badge : d.cotBadges) {
        badge.hasData = true;
        badge.netRatio = rng.between(-0.4, 0.4);
    }
    static const char* kSymbols[] = {"SPX", "NDX",  "DAX", "N225", "US10Y", "DXY",    "GOLD",  "WTI",  "BTC",
                                     "VIX", "FTSE", "CAC", "SMI",  "HSI",   "SHCOMP", "KOSPI", "NIFTY"};
    for (const char* s : kSymbols)
        d.indexQuotes.push_back({s, s, "EQUITY", "", rng.between(10, 20000), rng.between(-0.03, 0.03), true});
    d.indicesLoaded = true;
    // Each end is given longitude first, the reverse of the quakes and sites above.
    for (int i = 0; i < 40; ++i)
        d.tradeFlows.push_back({rng.between(-120, 140), rng.between(-30, 60), rng.between(-120, 140),
                                rng.between(-30, 60), rng.between(1e9, 5e11)});
    // The yields and the spread are separate fields and have to agree: 4.3 - 4.0 is 0.30 points,
    // the 30 bps set below.
    d.ratesLoaded = true;
    d.us10yPct = 4.3;
    d.us10y5dChangeBps = 14;
    d.us2yPct = 4.0;
    d.us2s10sBps = 30;
    d.vix = 17;
    d.dxy = 104;
    d.co2Loaded = true;
    d.co2Ppm = 424;
    d.spaceWxLoaded = true;
    d.kpIndex = 5.3;
    d.gasLoaded = true;
    d.euGasFullPct = 40;
    d.henryHubUsd = 2.9;
    d.chokepointVesselCount = 700;
}

// Holds the service and the map drawn from it. Members are destroyed in reverse order, so the map
// goes before the service it was pointed at.
struct DeskRig {
    testkit::HttpService service;
    std::unique_ptr<WorldMapWindow> map;

    DeskRig() {
        testkit::Sandbox& sandbox = benchApp();
        service.setRecording(false);
        // Every request gets an empty JSON object, so the lists on the map come from fillDesk and
        // not from a feed.
        service.setDefaultHandler([](const testkit::HttpRequestRecord&) { return testkit::HttpReply::json("{}"); });
        // A service that fails to start leaves the map null, which the frame bench must test
        // before use.
        if (!service.start())
            return;
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        setCurrentAuthToken({});
        // The switches are stored before the window is constructed, so they are in place for
        // whatever it reads while being built. The sandbox made above keeps them out of the user's
        // own settings.
        QSettings settings;
        settings.setValue("worldmap/globe", false);
        for (const char* key : {"daynight", "brief", "cot", "signals", "sessions", "indexboard", "ribbon", "alerts",
                                "tradeflows", "newspins"})
            settings.setValue(QStringLiteral("worldmap/") + QLatin1String(key), true);
        for (int i = 0; i < WorldMapWindow::kFixedLayers; ++i)
            settings.setValue(QStringLiteral("worldmap/layer_%1").arg(i), true);
        map = std::make_unique<WorldMapWindow>(nullptr);
        map->pinClockForTest(kThursdayAfternoon);
        fillDesk(map->dataForTest());
        // Three hours back is 10,800,000 ms, which puts the time machine at 11:00 UTC against a
        // clock pinned at 14:00.
        map->setTimeMachineForTest(true, kThursdayAfternoon - 3 * 3600000LL);
    }
};

// Built on the first call and shared by all four frame runs, so size and view carry over from one
// run to the next. Each run therefore sets again every view field it depends on, the zoom of the
// flat case included.
DeskRig& deskRig() {
    static DeskRig r;
    return r;
}

void BM_FrameEveryPass(benchmark::State& state) {
    DeskRig& r = deskRig();
    if (!r.map) {
        state.SkipWithError("no map");
        return;
    }
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool globe = state.range(2) != 0;
    r.map->resize(w, h);
    worldmap::MapView& view = r.map->viewForTest();
    view.globeMode = globe;
    view.globeZoom = globe ? 2.6 : 1.0;
    view.globeCenterLat = 30;
    view.globeCenterLon = 30;
    // One untimed frame at the new size and view, so that first-use work stays out of the measured
    // loop.
    r.map->renderToImage();
    // The surface is allocated once at the frame's size, so the loop times painting and not
    // allocation.
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(w, h));
    for (auto _ : state) {
        r.map->renderScene(surface->getCanvas());
        surface->endPainting();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(globe ? "globe zoom 2.6, detailed outlines culled" : "flat");
}
// The arguments are width, height and 0 for flat or 1 for the globe.
BENCHMARK(BM_FrameEveryPass)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({2560, 1440, 0})
    ->Args({2560, 1440, 1})
    ->Unit(benchmark::kMillisecond);

// The sessions pass's statuses, the zones made once.
void BM_ExchangeStatuses(benchmark::State& state) {
    const auto& table = market::worldExchanges();
    QDateTime at = QDateTime::fromMSecsSinceEpoch(kThursdayAfternoon, QTimeZone::utc());
    for (auto _ : state) {
        int open = 0;
        for (const market::ExchangeDef& e : table)
            open += market::exchangeStatus(e, at).open ? 1 : 0;
        benchmark::DoNotOptimize(open);
        // Moving on a minute per pass gives each pass a new instant; 1,440 passes cover a day of
        // openings and closings. The peer below steps the same way from the same start.
        at = at.addSecs(60);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(table.size()));
}
BENCHMARK(BM_ExchangeStatuses)->Unit(benchmark::kMicrosecond);

// The peer: a zone built from its name for every status.
void BM_ExchangeStatusesZonePerCall(benchmark::State& state) {
    const auto& table = market::worldExchanges();
    QDateTime at = QDateTime::fromMSecsSinceEpoch(kThursdayAfternoon, QTimeZone::utc());
    for (auto _ : state) {
        int open = 0;
        // Only the zone argument differs from the bench above, so the gap between the two is the
        // cost of constructing it.
        for (const market::ExchangeDef& e : table)
            open += market::exchangeStatus(e, QTimeZone(QByteArray(e.zone)), at).open ? 1 : 0;
        benchmark::DoNotOptimize(open);
        at = at.addSecs(60);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(table.size()));
}
BENCHMARK(BM_ExchangeStatusesZonePerCall)->Unit(benchmark::kMicrosecond);

// Pointer positions over land and sea, one lookup per mouse move.
std::vector<std::pair<double, double>> pointerTrail() {
    // Drawn ahead of the timed loops and used by both lookup benches, so neither pays for the
    // generator and both walk the same positions.
    Lcg rng;
    std::vector<std::pair<double, double>> trail;
    for (int i = 0; i < 256; ++i)
        trail.emplace_back(rng.between(-180, 180), rng.between(-60, 75));
    return trail;
}

void BM_CountryAt(benchmark::State& state) {
    benchApp();
    const worldmap::Basemap b = worldmap::loadBasemap();
    const auto trail = pointerTrail();
    size_t i = 0;
    for (auto _ : state) {
        const auto& [lon, lat] = trail[i++ % trail.size()];
        benchmark::DoNotOptimize(worldmap::countryAt(b.countries, lon, lat));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("50m countries, boxes first");
}
BENCHMARK(BM_CountryAt)->Unit(benchmark::kMicrosecond);

// The peer: every ring of every country tested, no boxes.
void BM_CountryAtEveryRing(benchmark::State& state) {
    benchApp();
    const worldmap::Basemap b = worldmap::loadBasemap();
    const auto trail = pointerTrail();
    size_t i = 0;
    for (auto _ : state) {
        const auto& [lon, lat] = trail[i++ % trail.size()];
        int found = -1;
        // Stops at the first country that contains the point, so a hit late in the list costs more
        // and open sea, which leaves -1, costs the most.
        for (size_t c = 0; c < b.countries.size() && found < 0; ++c) {
            // Parity runs across all rings of a country: a point in a hole crosses the outer ring
            // and the hole's ring an odd number of times each, which adds up to even, so it is
            // outside.
            bool odd = false;
            for (const auto& ring : b.countries[c].rings)
                for (size_t a = 0, z = ring.size() - 1; a < ring.size(); z = a++) {
                    const auto& [x1, y1] = ring[z];
                    const auto& [x2, y2] = ring[a];
                    // Counts edges crossed to the east of the point. For an edge from (0,0) to
                    // (10,10) at latitude 4 the crossing is at 4, so longitude 2 flips the parity
                    // and 6 doesn't. A level edge fails the first test, which keeps the division
                    // from a zero divisor.
                    if ((y1 > lat) != (y2 > lat) && lon < (x2 - x1) * (lat - y1) / (y2 - y1) + x1)
                        odd = !odd;
                }
            if (odd)
                found = int(c);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("50m countries, every ring");
}
BENCHMARK(BM_CountryAtEveryRing)->Unit(benchmark::kMicrosecond);

// The signals and the brief on a busy desk: quakes against fabs, storms against energy sites.
void BM_SignalsAndBrief(benchmark::State& state) {
    benchApp();
    worldmap::WorldMapData d;
    // The rules take the data alone, so this bench needs neither the map window nor the service.
    fillDesk(d);
    for (auto _ : state) {
        benchmark::DoNotOptimize(worldmap::rankedSignals(d).size());
        benchmark::DoNotOptimize(worldmap::macroBrief(d).rows.size());
    }
    // One item is a signals pass plus a brief pass, not a single distance test.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("60 quakes x 80 fabs, 2 storms x 160 energy sites");
}
BENCHMARK(BM_SignalsAndBrief)->Unit(benchmark::kMicrosecond);

} // namespace
