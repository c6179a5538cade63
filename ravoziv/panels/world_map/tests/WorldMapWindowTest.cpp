// The world map window against a loopback service answering as the stand-in does: its
// persisted switches, the schedule of its feeds read from the service's request log, a failed
// feed asked again, the GPU guard, and the scene by pixels in both themes.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>
#include <QTimer>

#include <set>

#include "panels/world_map/tests/MapServiceKit.h"
#include "core/Theme.h"
#include "shell/SymbolBus.h"
#include "panels/world_map/WorldMapWindow.h"

using namespace quorvane;
using namespace quorvane::testkit;
using namespace quorvane::maptest;

TEST(WorldMapWindow, FreshInstallOpensAsTheDefaultGlobeAndRestoresTogglesAndClampedModes) {
    MapService net;
    {
        WorldMapWindow map(nullptr);
        EXPECT_TRUE(map.view().globeMode);
        EXPECT_EQ(map.view().globeCenterLat, 20.0);
        EXPECT_EQ(map.view().globeCenterLon, 0.0);
        const bool defaults[] = {true, true, false, true, false, true, true, false, false, false, false};
        for (int i = 0; i < WorldMapWindow::kFixedLayers; ++i)
            EXPECT_EQ(map.builtinLayerOn(i), defaults[i]) << i;
        for (const WorldMapWindow::GLayer& layer : map.layers())
            EXPECT_FALSE(layer.visible) << layer.label.toStdString();
        EXPECT_EQ(map.layers().size(), 16u);
        settled(map);
    }
    // Closing writes the group; a stored mode out of range comes back clamped.
    const struct { int stored, restored; } modes[] = {{7, 2}, {-3, 0}, {1, 1}};
    for (const auto& m : modes) {
        QSettings().setValue("worldmap/choro", m.stored);
        WorldMapWindow map(nullptr);
        EXPECT_EQ(map.choroplethMode(), m.restored) << m.stored;
        settled(map);
    }
    EXPECT_TRUE(QSettings().contains("worldmap/layer_10"));
    EXPECT_TRUE(QSettings().contains("worldmap/gl_CITIES"));
}

TEST(WorldMapWindow, LegendTogglesPersistAndAllLayersOffKeepsModeGlobeAndSignals) {
    MapService net;
    {
        WorldMapWindow map(nullptr);
        map.resize(900, 600);
        map.renderToImage();
        // Open the INFRA group (header band 3: ALL LAYERS, HAZARDS, INFRA).
        const auto bandY = [&](size_t i) { return (map.legendHits()[i].top + map.legendHits()[i].bottom) / 2; };
        ASSERT_GE(map.legendHits().size(), 5u);
        ASSERT_TRUE(map.clickLegendAt(20, bandY(2)));
        map.renderToImage();
        // INFRA's rows follow its header: SHIP LANES, FABS, ENERGY, AIRPORTS, VESSELS, then the
        // generic layers of the group, FLIGHTS first.
        ASSERT_TRUE(map.clickLegendAt(20, bandY(3 + 5)));
        EXPECT_TRUE(map.layers()[0].visible) << "FLIGHTS switched on";
        ASSERT_TRUE(QTest::qWaitFor([&] { return net.count("/api/panels/world-map/flights") == 1; }, 60000))
            << "an empty layer switched on is fetched at once";
        ASSERT_TRUE(settled(map));
        EXPECT_FALSE(map.layers()[0].points.empty());
        map.setChoroplethMode(1);
        map.renderToImage();
        // The first row offers ALL LAYERS OFF while any row is lit.
        ASSERT_TRUE(map.clickLegendAt(20, bandY(0)));
        for (int i = 0; i < WorldMapWindow::kFixedLayers; ++i)
            EXPECT_FALSE(map.builtinLayerOn(i)) << i;
        for (const WorldMapWindow::GLayer& layer : map.layers())
            EXPECT_FALSE(layer.visible);
        EXPECT_EQ(map.choroplethMode(), 1);
        EXPECT_TRUE(map.view().globeMode);
        map.saveState();
        EXPECT_TRUE(QSettings().value("worldmap/signals").toBool());
        // Back on for the reopening below.
        ASSERT_TRUE(map.clickLegendAt(20, bandY(3 + 5)));
        map.saveState();
        settled(map);
    }
    net.service.clearRequests();
    WorldMapWindow reopened(nullptr);
    EXPECT_TRUE(reopened.layers()[0].visible);
    EXPECT_FALSE(reopened.builtinLayerOn(0));
    EXPECT_EQ(reopened.choroplethMode(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return net.count("/api/panels/world-map/flights") >= 1; }, 60000))
        << "a layer restored visible without data is fetched at once";
    settled(reopened);
}

TEST(WorldMapWindow, FeedScheduleFromTheServiceLog) {
    MapService net;
    WorldMapWindow map(nullptr);
    ASSERT_TRUE(settled(map));
    // Hidden (never shown), the map still asked for everything once.
    for (const WorldMapWindow::Feed& feed : WorldMapWindow::feeds()) {
        const int expected = feed.schedule == WorldMapWindow::Schedule::Fx ? 0 : 1;
        EXPECT_EQ(net.count(feed.path), expected) << feed.path;
    }
    // The 60 s timer drives refresh: live feeds again, the once-feeds and FX not.
    bool minuteTimer = false;
    for (const QTimer* t : map.findChildren<QTimer*>())
        minuteTimer = minuteTimer || (t->interval() == 60000 && t->isActive());
    EXPECT_TRUE(minuteTimer);
    map.refresh();
    ASSERT_TRUE(settled(map));
    for (const WorldMapWindow::Feed& feed : WorldMapWindow::feeds()) {
        const int expected = feed.schedule == WorldMapWindow::Schedule::EveryMinute ? 2
                             : feed.schedule == WorldMapWindow::Schedule::Once      ? 1
                                                                                    : 0;
        EXPECT_EQ(net.count(feed.path), expected) << feed.path;
    }
    // FX only in the FX mode: at once on the switch, then with every refresh.
    map.setChoroplethMode(2);
    ASSERT_TRUE(settled(map));
    EXPECT_EQ(net.count("/api/panels/fx-matrix"), 1);
    EXPECT_TRUE(map.mapData().fxLoaded);
    map.refresh();
    ASSERT_TRUE(settled(map));
    EXPECT_EQ(net.count("/api/panels/fx-matrix"), 2);
    // The data reached the map.
    const auto& d = map.mapData();
    EXPECT_FALSE(d.quakes.empty());
    EXPECT_FALSE(d.vessels.empty());
    EXPECT_GT(d.sanctionedVesselCount, 0);
    EXPECT_FALSE(d.fabs.empty());
    EXPECT_FALSE(d.indexQuotes.empty());
    EXPECT_TRUE(d.ratesLoaded);
    EXPECT_FALSE(d.sancZones.empty());
    EXPECT_FALSE(d.tradeFlows.empty());
    map.setChoroplethMode(0);
    settled(map);
}

TEST(WorldMapWindow, AFailedOnceFeedIsAskedAgainEachRoundUntilItAnswers) {
    MapService net;
    net.failing = {QStringLiteral("/map-data/fabs.json"), QStringLiteral("/api/panels/world-map/earthquakes")};
    WorldMapWindow map(nullptr);
    shortRetries(map);
    ASSERT_TRUE(settled(map));
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.feedFailed("/map-data/fabs.json"); }, 60000));
    EXPECT_TRUE(map.feedFailed("/api/panels/world-map/earthquakes"));
    EXPECT_TRUE(map.mapData().fabs.empty());
    const int asked = net.count("/map-data/fabs.json");
    map.refresh();
    ASSERT_TRUE(settled(map));
    EXPECT_GT(net.count("/map-data/fabs.json"), asked) << "asked again at the next round";
    net.failing.clear();
    map.refresh();
    ASSERT_TRUE(settled(map));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !map.mapData().fabs.empty(); }, 60000));
    EXPECT_FALSE(map.feedFailed("/map-data/fabs.json"));
    EXPECT_FALSE(map.feedFailed("/api/panels/world-map/earthquakes"));
    const int answered = net.count("/map-data/fabs.json");
    map.refresh();
    ASSERT_TRUE(settled(map));
    EXPECT_EQ(net.count("/map-data/fabs.json"), answered) << "once answered, a once-feed is not asked again";
}

TEST(WorldMapWindow, GpuGuardKeepsTheCpuPathAfterACrashOrASilentCanvas) {
    MapService net;
    std::vector<bool> flagAtInit;
    WorldMapWindow::GpuTestSeam seam;
    seam.makeHost = [&](WorldMapWindow& w) {
        flagAtInit.push_back(QSettings().value("render/worldmap_gpu_init_crashed").toBool());
        return new QWidget(&w);
    };
    bool presents = false;
    seam.presented = [&](const QWidget*) { return presents; };
    WorldMapWindow::setGpuTestSeam(&seam);
    {
        // A crash flag left by an earlier run keeps the map on the CPU even with a passing probe.
        QSettings().setValue("render/worldmap_gpu_init_crashed", true);
        WorldMapWindow map(nullptr);
        map.resize(600, 400);
        map.show();
        EXPECT_FALSE(map.gpuActive());
        EXPECT_EQ(map.glHost(), nullptr);
        settled(map);
    }
    EXPECT_TRUE(flagAtInit.empty());
    QSettings().setValue("render/worldmap_gpu_init_crashed", false);
    {
        // A canvas that never presents falls back after 1.5 s and leaves the flag set.
        WorldMapWindow map(nullptr);
        map.resize(600, 400);
        map.show();
        ASSERT_TRUE(map.gpuActive());
        ASSERT_EQ(flagAtInit.size(), 1u);
        EXPECT_TRUE(flagAtInit[0]) << "the flag is written before the canvas is made";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !map.gpuActive(); }, 60000));
        EXPECT_EQ(map.glHost(), nullptr);
        EXPECT_TRUE(QSettings().value("render/worldmap_gpu_init_crashed").toBool());
        map.hide();
        map.show();
        EXPECT_FALSE(map.gpuActive()) << "the next show stays on the CPU";
        settled(map);
    }
    QSettings().setValue("render/worldmap_gpu_init_crashed", false);
    {
        // A canvas that presents in time clears the flag.
        presents = true;
        WorldMapWindow map(nullptr);
        map.resize(600, 400);
        map.show();
        ASSERT_TRUE(map.gpuActive());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !QSettings().value("render/worldmap_gpu_init_crashed").toBool(); }, 60000));
        EXPECT_TRUE(map.gpuActive());
        settled(map);
    }
    WorldMapWindow::setGpuTestSeam(nullptr);
}

TEST(WorldMapWindow, FlightsEndOnTheirCountryAndKeepTheFlatMapCovered) {
    MapService net;
    QSettings().setValue("worldmap/globe", false);
    SymbolBus bus;
    WorldMapWindow map(&bus);
    map.resize(1200, 600);
    ASSERT_TRUE(settled(map));
    map.renderToImage();
    const auto indexOf = [&](const char* iso) {
        for (size_t i = 0; i < map.countries().size(); ++i)
            if (map.countries()[i].iso2 == QLatin1String(iso))
                return int(i);
        return -1;
    };
    // Zoomed in, a flight to the map's eastern edge ends with the pan clamped to the edge.
    map.viewForTest().flatZoom = 2;
    const int fiji = indexOf("FJ");
    ASSERT_GE(fiji, 0);
    map.flyToLonLat(179, -17, fiji);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !map.flying(); }, 60000));
    EXPECT_DOUBLE_EQ(map.view().flatPanX, 1200 - 2.0 * 1200) << "the map still covers the widget";
    EXPECT_EQ(map.selectedCountry(), fiji);
    EXPECT_TRUE(bus.symbol().isEmpty()) << "a country without a fund publishes nothing";
    // A country with a fund puts it on the symbol bus when the flight ends.
    const int japan = indexOf("JP");
    ASSERT_GE(japan, 0);
    map.flyToLonLat(138, 36, japan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !map.flying(); }, 60000));
    EXPECT_EQ(map.selectedCountry(), japan);
    EXPECT_EQ(bus.symbol(), "EWJ");

    // On the globe a flight zooms in to at least 1.8 and keeps a closer zoom as it is.
    map.viewForTest().globeMode = true;
    const struct { double from, to; } zooms[] = {{1.2, 1.8}, {3.0, 3.0}};
    for (const auto& z : zooms) {
        map.viewForTest().globeZoom = z.from;
        map.flyToLonLat(10, 50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !map.flying(); }, 60000));
        EXPECT_DOUBLE_EQ(map.view().globeZoom, z.to) << z.from;
        EXPECT_NEAR(map.view().globeCenterLon, 10, 1e-9);
    }
}
