// The world map's projections: Robinson at its table nodes, round trips, the globe's far
// side and the pixels off its disc.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "panels/world_map/MapProjection.h"

using namespace quorvane::worldmap;

namespace {

// At the default width of 3600 the flat scale is 1, so a test can write its expected pixels
// directly in map frame units.
MapView flatView(int width = 3600, int height = 1800) {
    MapView v;
    v.globeMode = false;
    v.viewWidth = width;
    v.viewHeight = height;
    return v;
}

MapView globeView(double lat = 20, double lon = 0) {
    MapView v;
    v.globeMode = true;
    v.globeCenterLat = lat;
    v.globeCenterLon = lon;
    v.viewWidth = 800;
    v.viewHeight = 600;
    return v;
}

} // namespace

TEST(MapProjection, FlatPointsAtWidth3600) {
    // The expected values take R as 900 / 1.3523, about 665.5, which puts the poles exactly on y 0
    // and 1800. At 180 E on the equator x is 1800 + 665.5 * 0.8487 * pi, about 3574.5, so the
    // outline ends just inside the 3600 frame.
    const struct {
        double lon, lat, x, y;
    } cases[] = {
        {0, 0, 1800, 900},
        {0, 90, 1800, 0},
        {0, -90, 1800, 1800},
        {180, 0, 1800 + 900 / 1.3523 * 0.8487 * M_PI, 900},
        {-180, 0, 1800 - 900 / 1.3523 * 0.8487 * M_PI, 900},
        // At a table node the factors are the table's own: 45 degrees is row 9.
        {90, 45, 1800 + 900 / 1.3523 * 0.8487 * 0.8962 * M_PI / 2, 900 - 900 * 0.5571},
        {-90, -45, 1800 - 900 / 1.3523 * 0.8487 * 0.8962 * M_PI / 2, 900 + 900 * 0.5571},
        // Between nodes the table is interpolated linearly: 2.5 degrees is halfway to row 1.
        {0, 2.5, 1800, 900 - 900 * 0.0310},
        {std::numeric_limits<double>::quiet_NaN(), 10, 1800, 900},
        {10, std::numeric_limits<double>::infinity(), 1800, 900},
    };
    const MapView v = flatView();
    for (const auto& c : cases) {
        float x = 0, y = 0;
        // A flat view returns true for the non-finite rows as well and places them at the centre,
        // so the return value does not tell a caller that the input was bad. The globe answers
        // false for NaN.
        EXPECT_TRUE(project(v, c.lon, c.lat, x, y));
        EXPECT_NEAR(x, c.x, 0.01) << c.lon << "," << c.lat;
        EXPECT_NEAR(y, c.y, 0.01) << c.lon << "," << c.lat;
    }
}

TEST(MapProjection, FlatScaleAndPanApply) {
    MapView v = flatView(1200, 700);
    v.flatZoom = 2;
    v.flatPanX = -300;
    v.flatPanY = 40;
    float x = 0, y = 0;
    project(v, 0, 0, x, y);
    // The scale is zoom times width over 3600, here 2/3, and the height has no part in it. Pan is
    // added after scaling, in pixels: x is 1800 * 2/3 - 300 = 900 and y is 900 * 2/3 + 40 = 640.
    const double s = 2.0 * 1200 / 3600;
    EXPECT_NEAR(x, 1800 * s - 300, 1e-3);
    EXPECT_NEAR(y, 900 * s + 40, 1e-3);
    // A non-finite longitude lands on the scaled and panned centre.
    project(v, std::nan(""), 0, x, y);
    EXPECT_NEAR(x, 1800 * s - 300, 1e-3);
    // With no width yet the scale is 1.
    MapView empty = flatView(0, 0);
    project(empty, 0, 0, x, y);
    EXPECT_FLOAT_EQ(x, 1800);
}

TEST(MapProjection, FlatRoundTripsEveryOnMapPixel) {
    const MapView v = flatView(1000, 500);
    int checked = 0;
    for (int lat = -88; lat <= 88; lat += 4)
        for (int lon = -178; lon <= 178; lon += 7) {
            float x = 0, y = 0;
            project(v, lon, lat, x, y);
            double lon2 = 0, lat2 = 0;
            unproject(v, x, y, lon2, lat2);
            float x2 = 0, y2 = 0;
            // Longitude is checked through the pixel it projects back to, not in degrees, because
            // near the poles a degree of longitude covers fewer pixels.
            project(v, lon2, lat2, x2, y2);
            EXPECT_NEAR(x2, x, 0.05) << lon << "," << lat;
            EXPECT_NEAR(y2, y, 0.05) << lon << "," << lat;
            EXPECT_NEAR(lat2, lat, 0.05);
            ++checked;
        }
    // Guards against loop bounds edited so that nothing runs, which would otherwise pass.
    EXPECT_GT(checked, 0);
}

TEST(MapProjection, GlobeCentreFarSideAndDisc) {
    const MapView v = globeView(20, 0);
    float x = 0, y = 0;
    EXPECT_TRUE(project(v, 0, 20, x, y));
    EXPECT_FLOAT_EQ(x, 400);
    // The disc's centre sits 13 px below the middle of the 600 px view, at y 313.
    EXPECT_FLOAT_EQ(y, (600 + 26) / 2.0f);
    // The antipode is on the far side.
    EXPECT_FALSE(project(v, 180, -20, x, y));
    EXPECT_EQ(x, kFarSide);
    EXPECT_EQ(y, kFarSide);
    EXPECT_FALSE(project(v, std::nan(""), 0, x, y));
    EXPECT_EQ(x, kFarSide);
    double lon = 0, lat = 0;
    // This pixel is the disc's exact centre, at distance zero, where the textbook inverse
    // orthographic formula divides by zero. The view's own centre must come back.
    unproject(v, 400, 313, lon, lat);
    EXPECT_DOUBLE_EQ(lat, 20);
    EXPECT_DOUBLE_EQ(lon, 0);
    // Off the disc, both outputs carry the marker value, so callers must test for it before using
    // them as degrees.
    unproject(v, 2, 2, lon, lat);
    EXPECT_EQ(lon, kOffGlobe);
    EXPECT_EQ(lat, kOffGlobe);
}

TEST(MapProjection, GlobeRoundTripsAndMatchesOrthographic) {
    // The centre at 179 E puts the antimeridian in view, so a longitude may come back as 180 for
    // -180. The check below therefore compares modulo 360.
    const struct { double clat, clon; } centres[] = {{20, 0}, {-35, 150}, {60, -100}, {0, 179}};
    for (const auto& c : centres) {
        const MapView v = globeView(c.clat, c.clon);
        const double r = v.globeRadius();
        for (int lat = -80; lat <= 80; lat += 20)
            for (int lon = -180; lon < 180; lon += 30) {
                float x = 0, y = 0;
                if (!project(v, lon, lat, x, y))
                    continue;
                // Orthographic on a sphere of radius r: the point's distance from the centre
                // is r sin c, c the angular distance from the centre.
                const double d2r = M_PI / 180;
                const double cosc = std::sin(c.clat * d2r) * std::sin(lat * d2r) +
                                    std::cos(c.clat * d2r) * std::cos(lat * d2r) * std::cos((lon - c.clon) * d2r);
                const double dist = std::hypot(x - v.globeCenterX(), y - v.globeCenterY());
                // Rounding can push cosc just above 1 at the view's centre; without the clamp the
                // square root would be NaN.
                EXPECT_NEAR(dist, r * std::sqrt(std::max(0.0, 1 - cosc * cosc)), 0.05);
                double lon2 = 0, lat2 = 0;
                unproject(v, x, y, lon2, lat2);
                EXPECT_NEAR(lat2, lat, 0.01);
                if (std::abs(lat) < 89)
                    EXPECT_NEAR(std::remainder(lon2 - lon, 360.0), 0.0, 0.01) << c.clat << "," << c.clon;
            }
    }
}

TEST(MapProjection, WrapLongitudeByWholeTurns) {
    // The upper end stays positive: 540 less one turn is 180, not -180.
    const struct { double in, out; } cases[] = {{190, -170}, {-190, 170}, {540, 180}, {0, 0}, {-720, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(wrapLongitude(c.in), c.out) << c.in;
}
