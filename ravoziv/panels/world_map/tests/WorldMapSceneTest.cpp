// The world map's frame by pixels, flat and as a globe in both themes, against the stand-in's
// feeds with the country risk answered by the test: holes stay holes, countries that cross
// the antimeridian stay on their side, and the pictures are written for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/Theme.h"
#include "panels/world_map/MapProjection.h"
#include "panels/world_map/tests/MapInputKit.h"
#include "panels/world_map/tests/MapServiceKit.h"
#include "render/canvas/SkCanvas.h"
#include "KeptPictures.h"

using namespace quorvane;
using namespace quorvane::maptest;

namespace {

const QByteArray kRisk =
    R"({"countries":[{"iso2":"ZA","severity":1.0},{"iso2":"RU","severity":1.0},{"iso2":"FJ","severity":1.0},
        {"iso2":"US","severity":0.4,"top_headline":"Rates in focus"}],"as_of_ms":0})";

// Kept for a look in QUORVANE_TEST_PNG_DIR when it is set, else not saved.
QString shotPath(const QString& name) { return testkit::keptPicturePath(name); }

struct Pixel {
    int r, g, b;
};

Pixel pixelAt(const WorldMapWindow& map, const QImage& image, double lon, double lat) {
    float x = 0, y = 0;
    EXPECT_TRUE(map.project(lon, lat, x, y)) << lon << "," << lat;
    const QRgb c = image.pixel(int(x), int(y));
    return {qRed(c), qGreen(c), qBlue(c)};
}

bool red(const Pixel& p) { return p.r > 200 && p.g < 110 && p.b < 110; }

class WorldMapScene : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { applyTheme(Theme::Dark); }
};

} // namespace

TEST_P(WorldMapScene, FlatAndGlobeByPixels) {
    const bool light = GetParam();
    applyTheme(light ? Theme::Light : Theme::Dark);
    MapService net;
    net.answers.insert(QStringLiteral("/api/panels/world-map/events"), kRisk);
    QSettings().setValue("worldmap/globe", false);
    // The panels and the night shading would sit over the places the fills are read at.
    for (const char* key : {"daynight", "brief", "signals", "sessions", "alerts", "ribbon", "indexboard", "newspins"})
        QSettings().setValue(QStringLiteral("worldmap/") + QLatin1String(key), false);
    WorldMapWindow map(nullptr);
    map.resize(1800, 1000);
    ASSERT_TRUE(settled(map));
    ASSERT_TRUE(map.mapData().eventsLoaded);
    const QImage flat = map.renderToImage();
    ASSERT_FALSE(flat.isNull());
    flat.save(shotPath(light ? "flat-light.png" : "flat-dark.png"));

    EXPECT_TRUE(red(pixelAt(map, flat, 24, -30))) << "South Africa at full risk";
    EXPECT_FALSE(red(pixelAt(map, flat, 28.25, -29.55))) << "Lesotho is a hole in South Africa, not filled with it";
    EXPECT_TRUE(red(pixelAt(map, flat, 150, 65))) << "Russia east of Siberia";
    EXPECT_TRUE(red(pixelAt(map, flat, 174, 66.5))) << "Chukotka, beside the antimeridian";
    // A ring drawn across the antimeridian would streak the whole map at its latitude.
    EXPECT_FALSE(red(pixelAt(map, flat, -20, 62)));
    EXPECT_FALSE(red(pixelAt(map, flat, -30, 66.5)));
    EXPECT_FALSE(red(pixelAt(map, flat, 0, -17)));
    EXPECT_FALSE(red(pixelAt(map, flat, -150, -17)));
    // Antarctica closes over the pole: land down there, ocean above it.
    const Pixel pole = pixelAt(map, flat, 0, -86);
    const Pixel ocean = pixelAt(map, flat, 0, -55);
    EXPECT_NE(pole.r, ocean.r);
    // The 0.4 severity is halfway along the first ramp, darker than the full-risk red.
    const Pixel us = pixelAt(map, flat, -100, 40);
    EXPECT_GT(us.r, us.g);
    EXPECT_LT(us.r, 200);

    // The globe: centred on 20 N 0 E, the same fills, and the background outside the disc.
    map.saveState();
    QSettings().setValue("worldmap/globe", true);
    WorldMapWindow globe(nullptr);
    globe.resize(1200, 900);
    ASSERT_TRUE(settled(globe));
    const QImage round = globe.renderToImage();
    round.save(shotPath(light ? "globe-light.png" : "globe-dark.png"));
    EXPECT_TRUE(red(pixelAt(globe, round, 24, -30)));
    EXPECT_FALSE(red(pixelAt(globe, round, 28.25, -29.55)));
    const QRgb corner = round.pixel(1195, 895);
    EXPECT_EQ(qRed(corner), light ? 255 : 2);
    // The ocean disc is lightest at its centre.
    const float cx = 600, cy = (900 + 26) / 2.0f;
    double lon = 0, lat = 0;
    globe.unproject(cx, cy, lon, lat);
    EXPECT_NEAR(lat, 20, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, WorldMapScene, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Light" : "Dark");
                         });

namespace {

const WorldMapWindow::GLayer* layerNamed(const WorldMapWindow& map, const char* label) {
    for (const WorldMapWindow::GLayer& layer : map.layers())
        if (layer.label == QLatin1String(label))
            return &layer;
    return nullptr;
}

// How many pixels of a square around a point differ between two frames.
int changedAround(const QImage& a, const QImage& b, float x, float y, int half) {
    int changed = 0;
    for (int j = int(y) - half; j <= int(y) + half; ++j)
        for (int i = int(x) - half; i <= int(x) + half; ++i)
            if (a.rect().contains(i, j) && a.pixel(i, j) != b.pixel(i, j))
                ++changed;
    return changed;
}

} // namespace

// The shipped state and province lines and rivers load from the resources and draw once the map
// is zoomed in far enough; below 1.8 they are left out.
TEST(WorldMapScene, AdminLinesAndRiversLoadAndDrawWhenZoomedIn) {
    MapService net;
    QSettings().setValue("worldmap/globe", false);
    WorldMapWindow bare(nullptr);
    const WorldMapWindow::GLayer* admin = layerNamed(bare, "ADMIN-1");
    const WorldMapWindow::GLayer* rivers = layerNamed(bare, "RIVERS");
    ASSERT_TRUE(admin && rivers);
    EXPECT_GT(admin->shapes.size(), 150u);
    EXPECT_GT(rivers->shapes.size(), 800u);
    for (const auto* layer : {admin, rivers}) {
        EXPECT_TRUE(layer->isLine && layer->isStatic && layer->zoomGated && !layer->fetcher);
        // Lines are chains of short steps: a decoding that strayed would jump across the map.
        size_t steps = 0, jumps = 0;
        for (const auto& line : layer->shapes)
            for (size_t i = 0; i < line.size(); ++i) {
                const auto& [lon, lat] = line[i];
                ASSERT_TRUE(std::fabs(lat) <= 90 && std::fabs(lon) <= 180) << layer->label.toStdString();
                if (i == 0 || std::fabs(lon - line[i - 1].first) > 180)
                    continue;
                ++steps;
                jumps += std::hypot(lon - line[i - 1].first, lat - line[i - 1].second) > 1.0 ? 1 : 0;
            }
        EXPECT_LT(jumps * 200, steps) << layer->label.toStdString() << ": " << jumps << " of " << steps;
    }
    settled(bare);
    bare.saveState();

    // The same view with and without the two layers: Colorado's border with New Mexico runs
    // along 37 N at 105 W, the Mississippi passes 35 N near 90.1 W.
    const auto frame = [&](bool on, double zoom) {
        QSettings().setValue("worldmap/gl_ADMIN-1", on);
        QSettings().setValue("worldmap/gl_RIVERS", on);
        auto map = std::make_unique<WorldMapWindow>(nullptr);
        map->resize(1200, 800);
        settled(*map);
        // The night shade follows the wall clock: in the evening hours its twilight edge crosses
        // these places between two frames taken seconds apart. The layers are what is compared.
        map->setOverlayForTest("daynight", false);
        map->viewForTest().flatZoom = zoom;
        map->renderToImage(); // fits the pan for the zoom
        double mx = 0, my = 0;
        worldmap::robinsonFrame(-98, 37, mx, my);
        const double s = map->view().flatScale();
        map->viewForTest().flatPanX = std::round(600 - mx * s);
        map->viewForTest().flatPanY = std::round(400 - my * s);
        return std::pair(map->renderToImage(), std::move(map));
    };
    auto [off, offMap] = frame(false, 4);
    auto [on, onMap] = frame(true, 4);
    on.save(shotPath("admin1-rivers-on.png"));
    float x = 0, y = 0;
    ASSERT_TRUE(onMap->project(-105, 37, x, y));
    EXPECT_GT(changedAround(off, on, x, y, 2), 2) << "the Colorado line";
    ASSERT_TRUE(onMap->project(-90.1, 35.0, x, y));
    EXPECT_GT(changedAround(off, on, x, y, 6), 2) << "the Mississippi";
    auto [lowOn, lowMap] = frame(true, 1.7);
    auto [lowOff, lowOffMap] = frame(false, 1.7);
    ASSERT_TRUE(lowMap->project(-105, 37, x, y));
    EXPECT_EQ(changedAround(lowOff, lowOn, x, y, 2), 0) << "below zoom 1.8 neither layer is drawn";
    ASSERT_TRUE(lowMap->project(-90.1, 35.0, x, y));
    EXPECT_EQ(changedAround(lowOff, lowOn, x, y, 6), 0);
}

// The basemap is painted into a layer image once per view, theme and fills: frames that only
// animate, and drags by whole pixels within its margin, blit it; the blitted frame is the frame
// a fresh paint gives.
TEST(WorldMapScene, BasemapLayerImageIsReusedUntilViewThemeOrFillsChange) {
    MapService net;
    QSettings().setValue("worldmap/globe", false);
    WorldMapWindow map(nullptr);
    map.resize(1200, 800);
    ASSERT_TRUE(settled(map));
    // The night shade follows the wall clock: on a busy machine the frames compared here lie
    // seconds apart, and its twilight edge moves between them.
    map.pinClockForTest(1767225600000);
    map.viewForTest().flatZoom = 2;
    map.renderToImage();
    const int first = map.baseLayerRenders();
    map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first) << "an animation frame blits the basemap";

    map.viewForTest().flatPanX -= 37;
    map.viewForTest().flatPanY -= 12;
    const QImage dragged = map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first) << "a whole-pixel drag within the margin blits it moved";
    map.invalidateGeography();
    const QImage fresh = map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first + 1);
    int differing = 0;
    for (int j = 0; j < fresh.height(); ++j)
        for (int i = 0; i < fresh.width(); ++i)
            differing += dragged.pixel(i, j) != fresh.pixel(i, j) ? 1 : 0;
    EXPECT_LT(differing, fresh.width() * fresh.height() / 1000) << "the moved layer is the freshly painted one";

    map.viewForTest().flatPanX -= 0.5;
    map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first + 2) << "half a pixel cannot be blitted";
    map.viewForTest().flatZoom = 3;
    map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first + 3) << "a zoom paints it afresh";
    applyTheme(Theme::Light);
    map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first + 4) << "a theme switch paints it in the new ink";
    applyTheme(Theme::Dark);

    map.viewForTest().globeMode = true;
    map.renderToImage();
    map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first + 5);
    map.viewForTest().globeCenterLon += 5;
    map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first + 6) << "a turned globe is painted afresh";
}

// The wheel over the flat map as a hand turns it: each step shows the last basemap scaled to the
// new zoom (stroking every border afresh at each scale took several frames a step on a large
// screen), the whole map as fitted under a step that zooms out past it, and once the wheel rests
// the basemap is painted whole, the very picture a fresh paint of that view gives.
TEST(WorldMapScene, TheFlatWheelScalesTheLastPictureAndPaintsItWholeAtRest) {
    MapService net;
    QSettings().setValue("worldmap/globe", false);
    WorldMapWindow map(nullptr);
    map.resize(1200, 800);
    ASSERT_TRUE(settled(map));
    map.pinClockForTest(1767225600000);
    const auto background = [](const QImage& image) {
        int n = 0;
        for (int j = 0; j < image.height(); j += 2)
            for (int i = 0; i < image.width(); i += 2)
                n += (image.pixel(i, j) & 0xFFFFFF) == 0x020202 ? 1 : 0;
        return n;
    };
    const auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int j = 0; j < a.height(); ++j)
            for (int i = 0; i < a.width(); ++i)
                n += a.pixel(i, j) != b.pixel(i, j) ? 1 : 0;
        return n;
    };
    const auto restAndPaint = [&map] {
        EXPECT_TRUE(QTest::qWaitFor([&map] { return !map.wheelTurning(); }, 10000)) << "the wheel rests";
        return map.renderToImage();
    };
    const auto freshPaint = [&map] {
        map.invalidateGeography();
        return map.renderToImage();
    };
    map.renderToImage();
    const int first = map.baseLayerRenders();

    // In by two notches: the steps are the fitted map scaled; at rest it is painted whole.
    wheelAt(map, 500, 380, 1);
    wheelAt(map, 500, 380, 1);
    ASSERT_TRUE(map.wheelTurning());
    ASSERT_GT(map.viewForTest().flatZoom, 1.4);
    const QImage turningIn = map.renderToImage();
    EXPECT_EQ(map.baseLayerRenders(), first) << "a step scales the last picture";
    const QImage restedIn = restAndPaint();
    EXPECT_EQ(map.baseLayerRenders(), first + 1) << "the rest paints the basemap whole";
    EXPECT_LT(differing(turningIn, restedIn), turningIn.width() * turningIn.height() / 5)
        << "the step showed the same map, only softer";
    EXPECT_TRUE(restedIn == freshPaint()) << "at rest, the picture a fresh paint gives";

    // Out past the last picture: the whole map as fitted fills what it does not reach.
    wheelAt(map, 500, 380, -4);
    ASSERT_EQ(map.viewForTest().flatZoom, 1.0);
    const QImage turningOut = map.renderToImage();
    const int renders = map.baseLayerRenders();
    const QImage restedOut = restAndPaint();
    EXPECT_EQ(map.baseLayerRenders(), renders + 1);
    EXPECT_NEAR(background(turningOut), background(restedOut), restedOut.width() * restedOut.height() / 4 / 50)
        << "no blank band where the zoomed picture ends";
    EXPECT_TRUE(restedOut == freshPaint());
}

// What lies on the globe is cut to its disc on the CPU raster by putting back the base off the
// disc: quake rings at the limb, which reach past it, end as the canvas's smooth clip ends them
// (the same frame painted on a canvas the fast cut cannot take), all but on the rim's pixels.
TEST(WorldMapScene, GlobeDiscCutsTheLayersAsTheSmoothClipDoes) {
    MapService net;
    QSettings().setValue("worldmap/globe", true);
    for (const char* key : {"daynight", "brief", "signals", "sessions", "alerts", "ribbon", "indexboard", "newspins"})
        QSettings().setValue(QStringLiteral("worldmap/") + QLatin1String(key), false);
    WorldMapWindow map(nullptr);
    map.resize(900, 700);
    ASSERT_TRUE(settled(map));
    map.pinClockForTest(1766000000000);
    map.setBuiltinLayerForTest(0, true);
    auto& quakes = map.dataForTest().quakes;
    quakes.clear();
    // About 88 degrees from the centre at 20 N 0 E: each ring straddles the limb.
    for (const auto& [lon, lat] : {std::pair(88.0, 20.0), std::pair(-88.0, 20.0), std::pair(0.0, -68.0),
                                   std::pair(60.0, -50.0), std::pair(-120.0, 70.0)})
        quakes.push_back(WorldMapWindow::Quake{lat, lon, 8.0, 0});
    const QImage fast = map.renderToImage();
    fast.save(shotPath("globe-disc-cut.png"));
    QImage smooth(900, 700, QImage::Format_ARGB32);
    smooth.fill(Qt::black);
    {
        SkCanvas canvas(&smooth);
        map.renderScene(&canvas);
    }
    const worldmap::MapView& view = map.view();
    const double r = view.globeRadius();
    int compared = 0, spilled = 0;
    for (int y = 0; y < fast.height(); ++y)
        for (int x = 0; x < fast.width(); ++x) {
            const double d = std::hypot(x + 0.5 - view.globeCenterX(), y + 0.5 - view.globeCenterY());
            if (std::fabs(d - r) <= 2.5)
                continue;
            const QRgb a = fast.pixel(x, y), b = smooth.pixel(x, y);
            ++compared;
            const int diff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))});
            spilled += diff > 3 ? 1 : 0;
        }
    EXPECT_GT(compared, 500000);
    EXPECT_EQ(spilled, 0) << "pixels off the rim that differ from the smooth clip's frame";
}
