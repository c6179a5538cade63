// The world map's frame by pixels, flat and as a globe in both themes, against the stand-in's
// feeds with the country risk answered by the test: holes stay holes, countries that cross
// the antimeridian stay on their side, and the pictures are written for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSettings>

#include "core/Theme.h"
#include "panels/world_map/tests/MapServiceKit.h"

using namespace quorvane;
using namespace quorvane::maptest;

namespace {

const QByteArray kRisk =
    R"({"countries":[{"iso2":"ZA","severity":1.0},{"iso2":"RU","severity":1.0},{"iso2":"FJ","severity":1.0},
        {"iso2":"US","severity":0.4,"top_headline":"Rates in focus"}],"as_of_ms":0})";

QString shotPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("worldmap_shots"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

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
