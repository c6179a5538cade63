// The world map's CPU frame with the 50m basemap, 10 000 flights and 5 000 vessels loaded
// through the map's own fetchers from a loopback service, flat and as a globe zoomed in far
// enough for the detailed outlines; its peer is the cheapest frame a cached design could paint,
// the same picture blitted from an image. Also what a theme switch, a drag, a wheel step and a
// spin cost a frame, a minute of zooming and spinning in memory, and the shipped outlines parsed
// again. The spin, the wheel and the minute run at the size the map's dock opens at in the
// main window (its width, and the map's least height) and at 1920x1080.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "HttpService.h"
#include "WorldMapBenchKit.h"
#include "panels/world_map/WorldBasemap.h"
#include "panels/world_map/WorldGeography.h"
#include "panels/world_map/WorldMapWindow.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"
#include "core/Theme.h"
#include "render/canvas/SkSurface.h"
#include "services/AuthToken.h"

#if QUORVANE_BENCH_MIMALLOC
#include <mimalloc.h>
#endif

using namespace quorvane;
using namespace quorvane::worldmapbench;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The map's dock in the 1400 x 900 main window as it first opens: a tab of the centre area,
// the map held at its least height of 320 inside the dock's scroll area.
constexpr int kDockWidth = 1395;
constexpr int kDockHeight = 320;
constexpr int kFlights = 10000;
constexpr int kVessels = 5000;

size_t flightCount(const WorldMapWindow& map) {
    for (const auto& layer : map.layers())
        if (layer.label == QLatin1String("FLIGHTS"))
            return layer.points.size();
    return 0;
}

// One map for the whole run, its feeds answered once: the vessels and flights by the bench's
// replies, everything else empty.
struct MapRig {
    testkit::HttpService service;
    std::unique_ptr<WorldMapWindow> map;
    bool ready = false;

    MapRig() {
        testkit::Sandbox& sandbox = benchApp();
        const QByteArray vessels = vesselsReply(kVessels);
        const QByteArray flights = flightsReply(kFlights);
        service.setRecording(false);
        service.setDefaultHandler([vessels, flights](const testkit::HttpRequestRecord& r) {
            if (r.path == QLatin1String("/api/panels/world-map/vessels"))
                return testkit::HttpReply::json(vessels);
            if (r.path == QLatin1String("/api/panels/world-map/flights"))
                return testkit::HttpReply::json(flights);
            return testkit::HttpReply::json("{}");
        });
        if (!service.start())
            return;
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
        QSettings settings;
        settings.setValue("worldmap/globe", false);
        settings.setValue("worldmap/layer_8", true); // vessels
        settings.setValue("worldmap/gl_FLIGHTS", true);
        map = std::make_unique<WorldMapWindow>(nullptr);
        map->resize(kWidth, kHeight);
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() &&
               (map->mapData().vessels.size() < size_t(kVessels) || flightCount(*map) < size_t(kFlights)))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ready = map->mapData().vessels.size() == size_t(kVessels) && flightCount(*map) == size_t(kFlights);
        if (ready)
            ready = !map->renderToImage().isNull(); // fits the view to the frame
    }
};

MapRig& rig() {
    static MapRig r;
    return r;
}

bool prepare(benchmark::State& state, bool globe, int width = kWidth, int height = kHeight) {
    MapRig& r = rig();
    if (!r.ready) {
        state.SkipWithError("the map did not load the bench's vessels and flights");
        return false;
    }
    if (r.map->width() != width || r.map->height() != height)
        r.map->resize(width, height);
    worldmap::MapView& view = r.map->viewForTest();
    view.globeMode = globe;
    if (globe)
        view.globeZoom = 2.5; // above the switch to the detailed outlines
    view.flatZoom = 1;
    view.flatPanX = 0;
    view.flatPanY = (height - width / 2) / 2.0;
    r.map->renderToImage();
    return true;
}

// The size of a run: 0 the dock's, 1 full HD.
int widthOf(int64_t size) { return size == 0 ? kDockWidth : kWidth; }
int heightOf(int64_t size) { return size == 0 ? kDockHeight : kHeight; }
const char* sizeName(int64_t size) { return size == 0 ? "dock 1395x320" : "1920x1080"; }

// The median and the 95th percentile of the frames timed, as counters beside the mean.
void reportFrames(benchmark::State& state, std::vector<double>& frameMs) {
    if (frameMs.empty())
        return;
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p95_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the whole process in ms (the frame is painted on a pool thread). On a
// machine whose cores are all busy a frame's wall time includes the waits for a turn on the core;
// this does not.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One frame timed both ways.
struct FrameClock {
    std::vector<double> wallMs, cpuMs;
    template <typename Paint>
    void frame(Paint&& paint) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = processCpuMs();
        paint();
        cpuMs.push_back(processCpuMs() - cpu);
        wallMs.push_back(msSince(start));
    }
    void report(benchmark::State& state) {
        reportFrames(state, wallMs);
        if (cpuMs.empty())
            return;
        std::sort(cpuMs.begin(), cpuMs.end());
        state.counters["cpu_median_ms"] = cpuMs[cpuMs.size() / 2];
        state.counters["cpu_p95_ms"] = cpuMs[std::min(cpuMs.size() - 1, cpuMs.size() * 95 / 100)];
    }
};

void BM_CpuFrame(benchmark::State& state) {
    const bool globe = state.range(0) != 0;
    if (!prepare(state, globe))
        return;
    WorldMapWindow& map = *rig().map;
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(kWidth, kHeight));
    for (auto _ : state) {
        map.renderScene(surface->getCanvas());
        surface->endPainting();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(globe ? "globe zoom 2.5 (50m), 10k flights, 5k vessels" : "flat (50m), 10k flights, 5k vessels");
}
BENCHMARK(BM_CpuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: the same frame painted once, then only blitted from its image.
void BM_CachedImageBlit(benchmark::State& state) {
    const bool globe = state.range(0) != 0;
    if (!prepare(state, globe))
        return;
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(kWidth, kHeight));
    rig().map->renderScene(surface->getCanvas());
    surface->endPainting();
    const sk_sp<SkImage> cached = surface->makeImageSnapshot();
    sk_sp<SkSurface> target = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(kWidth, kHeight));
    for (auto _ : state) {
        target->getCanvas()->drawImage(cached, 0, 0);
        target->endPainting();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(globe ? "globe" : "flat");
}
BENCHMARK(BM_CachedImageBlit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a theme switch costs the trader: the basemap taken in the other ink and the frame that
// follows it, both themes in turn.
void BM_ThemeSwitchFrame(benchmark::State& state) {
    if (!prepare(state, false))
        return;
    WorldMapWindow& map = *rig().map;
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(kWidth, kHeight));
    bool light = false;
    for (auto _ : state) {
        light = !light;
        applyTheme(light ? Theme::Light : Theme::Dark);
        map.invalidateGeography();
        map.renderScene(surface->getCanvas());
        surface->endPainting();
    }
    applyTheme(Theme::Dark);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThemeSwitchFrame)->Unit(benchmark::kMillisecond);

// A drag on the zoomed-in flat map: each frame the map moves by a few whole pixels, back and
// forth, as a hand moves it.
void BM_DragFrame(benchmark::State& state) {
    if (!prepare(state, false))
        return;
    WorldMapWindow& map = *rig().map;
    worldmap::MapView& view = map.viewForTest();
    view.flatZoom = 3;
    view.flatPanX = -1500;
    view.flatPanY = -600;
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(kWidth, kHeight));
    // The press: the first frame at this zoom, not timed.
    map.renderScene(surface->getCanvas());
    surface->endPainting();
    int step = 0;
    for (auto _ : state) {
        view.flatPanX += (step++ / 40) % 2 ? -3 : 3;
        map.renderScene(surface->getCanvas());
        surface->endPainting();
    }
    view.flatZoom = 1;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

// A wheel step on the flat map: each frame a new zoom between 2 and 4, so the basemap is
// painted afresh every time.
void BM_ZoomFrame(benchmark::State& state) {
    if (!prepare(state, false))
        return;
    WorldMapWindow& map = *rig().map;
    worldmap::MapView& view = map.viewForTest();
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(kWidth, kHeight));
    int step = 0;
    for (auto _ : state) {
        view.flatZoom = 2 + (step++ % 10) * 0.2;
        view.flatPanX = kWidth / 2.0 - view.flatZoom * kWidth / 2.0;
        view.flatPanY = kHeight / 2.0 - view.flatZoom * kWidth / 4.0;
        map.renderScene(surface->getCanvas());
        surface->endPainting();
    }
    view.flatZoom = 1;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMillisecond);

// A geography rebuild: every vertex of the 50m outlines projected into the flat frame again
// (what a new basemap costs), then the fills of the current choropleth taken.
void BM_GeographyRebuild(benchmark::State& state) {
    if (!prepare(state, false))
        return;
    WorldMapWindow& map = *rig().map;
    worldmap::FlatGeography geography;
    for (auto _ : state) {
        geography.build(map.countries());
        map.rebuildGeographyLayer();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(map.countries().size()));
}
BENCHMARK(BM_GeographyRebuild)->Unit(benchmark::kMillisecond);

// The resident memory of this process in MB, from the kernel's own count.
double residentMb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? double(resident) * 4096.0 / (1024.0 * 1024.0) : 0;
}

// The memory the heap has committed in MB (what the process's allocator holds, freed blocks
// it keeps included), beside the resident count: growth there is the program's own, growth
// outside it is mapped by the libraries. 0 without the allocator's own count.
double heapMb() {
#if QUORVANE_BENCH_MIMALLOC
    size_t elapsed = 0, user = 0, system = 0, rss = 0, peakRss = 0, commit = 0, peakCommit = 0, faults = 0;
    mi_process_info(&elapsed, &user, &system, &rss, &peakRss, &commit, &peakCommit, &faults);
    return double(commit) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

// The globe spun by a hand: each frame the centre moves by a degree and a half, so no frame can
// reuse the last one's basemap. Reports each frame's median and p95 beside the mean (the budget
// is p95), wall and processor. Arguments: the globe zoom times ten, the size.
void BM_GlobeSpinFrame(benchmark::State& state) {
    const int w = widthOf(state.range(1)), h = heightOf(state.range(1));
    if (!prepare(state, true, w, h))
        return;
    WorldMapWindow& map = *rig().map;
    worldmap::MapView& view = map.viewForTest();
    view.globeZoom = double(state.range(0)) / 10.0;
    view.globeCenterLat = 25;
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(w, h));
    FrameClock clock;
    for (auto _ : state) {
        clock.frame([&] {
            view.globeCenterLon = std::fmod(view.globeCenterLon + 1.5 + 180.0, 360.0) - 180.0;
            map.renderScene(surface->getCanvas());
            surface->endPainting();
        });
    }
    clock.report(state);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(view.globeZoom > 2.2 ? "globe spin, detailed outlines, " : "globe spin, coarse outlines, ") +
                   sizeName(state.range(1)));
}
BENCHMARK(BM_GlobeSpinFrame)
    ->Args({10, 0})
    ->Args({25, 0})
    ->Args({10, 1})
    ->Args({25, 1})
    ->Unit(benchmark::kMillisecond);

// The wheel over the globe, as a hand turns it: a notch a frame (the wheel's factor of 1.2),
// in from the whole globe to deep into the detailed outlines and out again, so every frame is
// a new radius. Reports the median and p95 of the frames. Argument: the size.
void BM_GlobeWheelZoomFrame(benchmark::State& state) {
    const int w = widthOf(state.range(0)), h = heightOf(state.range(0));
    if (!prepare(state, true, w, h))
        return;
    WorldMapWindow& map = *rig().map;
    worldmap::MapView& view = map.viewForTest();
    view.globeCenterLat = 25;
    view.globeCenterLon = 10;
    view.globeZoom = 1;
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(w, h));
    FrameClock clock;
    double factor = 1.2;
    for (auto _ : state) {
        clock.frame([&] {
            view.globeZoom *= factor;
            if (view.globeZoom > 6 || view.globeZoom < 1)
                factor = 1 / factor;
            map.renderScene(surface->getCanvas());
            surface->endPainting();
        });
    }
    clock.report(state);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string("globe wheel 1 .. 6, ") + sizeName(state.range(0)));
}
BENCHMARK(BM_GlobeWheelZoomFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The wheel over the flat map as a hand turns it, through the map's own wheel handler: a notch a
// frame at a point off the centre, in from the whole map to the deepest zoom and out again, each
// frame at its new scale (the basemap the last one scaled while the wheel turns; it is painted
// whole once the wheel rests, which a notch a frame never lets it). The peer is the globe's wheel
// above at the same sizes; the budget is a frame (16.7 ms) at p95. Argument: the size.
void BM_FlatWheelZoomFrame(benchmark::State& state) {
    const int w = widthOf(state.range(0)), h = heightOf(state.range(0));
    if (!prepare(state, false, w, h))
        return;
    WorldMapWindow& map = *rig().map;
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(w, h));
    const QPointF at(w * 0.4, h * 0.45); // over Europe and Africa
    FrameClock clock;
    int notch = 120;
    for (auto _ : state) {
        clock.frame([&] {
            const double zoom = map.viewForTest().flatZoom;
            if ((notch > 0 && zoom >= 8.0) || (notch < 0 && zoom <= 1.0))
                notch = -notch;
            QWheelEvent wheel(at, map.mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&map, &wheel);
            map.renderScene(surface->getCanvas());
            surface->endPainting();
        });
    }
    clock.report(state);
    map.viewForTest().flatZoom = 1;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string("flat wheel 1 .. 8, ") + sizeName(state.range(0)));
}
BENCHMARK(BM_FlatWheelZoomFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A minute of a trader's hand at 60 frames a second: the wheel in and out over the globe's
// range while it spins, then the flat map zoomed step by step. The process's resident memory
// before, at its peak and after (the budget: flat, under 150 MB), and the second half's growth
// over the first (flat: a minute that keeps growing would show it), and each phase's last half's
// growth, resident and in the heap. Argument: the size.
void BM_MinuteOfZoomAndSpin(benchmark::State& state) {
    const int w = widthOf(state.range(0)), h = heightOf(state.range(0));
    if (!prepare(state, true, w, h))
        return;
    WorldMapWindow& map = *rig().map;
    worldmap::MapView& view = map.viewForTest();
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(w, h));
    const double before = residentMb();
    double peak = before, halfway = before;
    // Each phase's last half against its middle, once its buffers are in use: the second half
    // of the minute above also holds the flat map's first (larger) base layer.
    double globeMiddle = before, globeEnd = before, flatMiddle = before;
    double heapGlobeMiddle = 0, heapGlobeEnd = 0, heapFlatMiddle = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < 3600; ++frame) {
            const bool globe = frame < 2400;
            view.globeMode = globe;
            if (globe) {
                view.globeCenterLon = std::fmod(view.globeCenterLon + 1.0 + 180.0, 360.0) - 180.0;
                view.globeZoom = 1.0 + 3.0 * std::fabs(std::sin(frame * 0.01));
            } else {
                view.flatZoom = 1.0 + 7.0 * std::fabs(std::sin(frame * 0.013));
                view.flatPanX = w / 2.0 - view.flatZoom * w / 2.0;
                view.flatPanY = h / 2.0 - view.flatZoom * w / 4.0;
            }
            map.renderScene(surface->getCanvas());
            surface->endPainting();
            if (frame % 100 == 0)
                peak = std::max(peak, residentMb());
            if (frame == 1800)
                halfway = residentMb();
            if (frame == 1200) {
                globeMiddle = residentMb();
                heapGlobeMiddle = heapMb();
            }
            if (frame == 2399) {
                globeEnd = residentMb();
                heapGlobeEnd = heapMb();
            }
            if (frame == 3000) {
                flatMiddle = residentMb();
                heapFlatMiddle = heapMb();
            }
        }
    }
    view.globeMode = false;
    view.flatZoom = 1;
    const double after = residentMb();
    state.counters["rss_before_mb"] = before;
    state.counters["rss_peak_mb"] = peak;
    state.counters["rss_after_mb"] = after;
    state.counters["rss_second_half_mb"] = after - halfway;
    state.counters["rss_globe_last_half_mb"] = globeEnd - globeMiddle;
    state.counters["rss_flat_last_half_mb"] = after - flatMiddle;
    state.counters["heap_globe_last_half_mb"] = heapGlobeEnd - heapGlobeMiddle;
    state.counters["heap_flat_last_half_mb"] = heapMb() - heapFlatMiddle;
    state.SetLabel(sizeName(state.range(0)));
}
BENCHMARK(BM_MinuteOfZoomAndSpin)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The shipped outlines read again from the resources (50m with the 110m coarse list).
void BM_BasemapLoad(benchmark::State& state) {
    benchApp();
    size_t countries = 0;
    for (auto _ : state) {
        const worldmap::Basemap basemap = worldmap::loadBasemap();
        countries = basemap.countries.size();
        benchmark::DoNotOptimize(countries);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(countries));
}
BENCHMARK(BM_BasemapLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
